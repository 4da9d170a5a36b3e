/*
 * Paints a list row in two layers when the row's part role holds a start and a length. The style
 * first draws the row's background, selection and focus with its text removed. The text is then
 * laid out on one line, with that span in bold, and drawn clipped to the style's text rectangle.
 * The pen uses the palette colour that matches the row's enabled, active and selected state.
 */
#include "BoldPartDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QVariantList>

BoldPartDelegate::BoldPartDelegate(int part_role, QObject* parent)
    : QStyledItemDelegate(parent), part_role_(part_role) {}

void BoldPartDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const QVariantList part = index.data(part_role_).toList();
  // Anything other than exactly two values means there is no bold part, so the row is painted as
  // the plain delegate paints it.
  if (part.size() != 2) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem row = option;
  initStyleOption(&row, index);
  const QString text = row.text;
  QStyle* style = row.widget ? row.widget->style() : QApplication::style();
  // The row's background, selection and focus as the style paints them, without its text.
  row.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &row, painter, row.widget);

  // The text where the style puts it, with the margin it leaves on each side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, row.widget) + 1;
  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &row, row.widget)
                         .adjusted(margin, 0, -margin, 0);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QTextLayout layout(text, row.font);
  // The first value is the start and the second the length, in characters: {4, 3} over "Fix the
  // bug" bolds "the".
  layout.setFormats(
      {{static_cast<int>(part[0].toLongLong()), static_cast<int>(part[1].toLongLong()), bold}});
  QTextOption one_line;
  one_line.setWrapMode(QTextOption::NoWrap);
  one_line.setTextDirection(row.direction);
  one_line.setAlignment(QStyle::visualAlignment(row.direction, row.displayAlignment));
  layout.setTextOption(one_line);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // The line gets the text area's width without wrapping, so text that is too long runs on and the
  // clip rectangle cuts it off.
  if (line.isValid()) line.setLineWidth(area.width());
  layout.endLayout();
  if (!line.isValid()) return;

  // Disabled wins over the rest; otherwise the group depends on whether the row's window is
  // active.
  const QPalette::ColorGroup group = !(row.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (row.state & QStyle::State_Active) ? QPalette::Normal
                                                                          : QPalette::Inactive;
  const QPalette::ColorRole role =
      row.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
  painter->save();
  painter->setClipRect(area);
  painter->setPen(row.palette.color(group, role));
  const qreal top = area.top() + (area.height() - line.height()) / 2;
  layout.draw(painter, QPointF(area.left(), top));
  painter->restore();
}
