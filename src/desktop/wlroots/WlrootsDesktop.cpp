#include "WlrootsDesktop.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

// Milliseconds a window just shown has to appear in the compositor's list.
constexpr qint64 ListWait = 2000;

}  // namespace

WlrootsDesktop::WlrootsDesktop(std::unique_ptr<WlrootsConnection> connection)
    : connection_(std::move(connection)), notifier_(connection_->Fd(), QSocketNotifier::Read) {
  connection_->changed = [this] { ForwardWaiting(); };
  connect(&notifier_, &QSocketNotifier::activated, this, [this] {
    if (!connection_->Dispatch()) notifier_.setEnabled(false);
  });
}

WlrootsDesktop::~WlrootsDesktop() {
  connection_->changed = nullptr;
}

Desktop::WindowId WlrootsDesktop::ActiveWindow() const {
  // What the compositor has told by now, not what the event loop has read of it: the summon
  // asks right as the key comes.
  connection_->Sync();
  return connection_->Active();
}

bool WlrootsDesktop::Ours(WindowId window) const {
  // The compositor tells programs apart by their app id alone, which Qt takes from the
  // desktop file's name.
  const auto toplevel = connection_->Toplevels().find(window);
  return toplevel != connection_->Toplevels().end() &&
         toplevel->second.app_id == QGuiApplication::desktopFileName().toStdString();
}

WlrootsConnection::Id WlrootsDesktop::ToplevelOf(const QWidget& window) const {
  // Qt's Wayland platform names a window without a title after the program, and adds the
  // program's display name to a title.
  const QString title = window.windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName()
                                                       : window.windowTitle();
  const std::string exact = title.toStdString();
  const std::string decorated = (title + QStringLiteral(" \u2014 ")).toStdString();
  WlrootsConnection::Id only = 0;
  int ours = 0;
  for (const auto& [id, toplevel] : connection_->Toplevels()) {
    if (!Ours(id)) continue;
    if (toplevel.title == exact || toplevel.title.starts_with(decorated)) return id;
    only = id;
    ++ours;
  }
  return ours == 1 ? only : 0;
}

void WlrootsDesktop::BringForward(QWidget& window, const SummonRequest& request) {
  waiting_.clear();
  // A launcher's token is the compositor's own word that the user asked: Qt activates the
  // window with it. Without one the window is activated as a task bar does it.
  if (!request.activation_token.isEmpty()) {
    PortalDesktop::BringForward(window, request);
    return;
  }
  connection_->Sync();
  if (const WlrootsConnection::Id toplevel = ToplevelOf(window)) {
    connection_->Activate(toplevel);
    return;
  }
  // A window just shown (from the tray, say) is listed once the compositor maps it.
  waiting_ = &window;
  waiting_since_.start();
}

void WlrootsDesktop::ForwardWaiting() {
  if (!waiting_) return;
  if (waiting_since_.elapsed() > ListWait) {
    waiting_.clear();
    return;
  }
  if (const WlrootsConnection::Id toplevel = ToplevelOf(*waiting_)) {
    waiting_.clear();
    connection_->Activate(toplevel);
  }
}

void WlrootsDesktop::Activate(WindowId window) {
  connection_->Activate(window);
}

bool WlrootsDesktop::SendPaste() {
  return connection_->SendShiftInsert();
}
