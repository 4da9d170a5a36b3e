#pragma once

#include <QStyledItemDelegate>

// Paints each row of a list as the plain delegate does, but with the part of its text that
// the row's data of role part_role names (a QVariantList of its start and length, in
// characters) in bold.
class BoldPartDelegate : public QStyledItemDelegate {
 public:
  BoldPartDelegate(int part_role, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  int part_role_;
};
