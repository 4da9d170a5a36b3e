#include "PortalDesktop.h"

#include <QKeySequence>

#include "PortalShortcut.h"

PortalDesktop::PortalDesktop() = default;
PortalDesktop::~PortalDesktop() = default;

void PortalDesktop::SetShortcut(const QString& keys) {
  // A portal that comes to the bus later gets the key then.
  if (!portal_) {
    portal_ = std::make_unique<PortalShortcut>();
    connect(portal_.get(), &PortalShortcut::activated, this,
            [this](const QByteArray& token) { Q_EMIT shortcutPressed(0, token); });
  }
  portal_->Bind(QKeySequence(keys, QKeySequence::PortableText));
}

void PortalDesktop::BringForward(QWidget&, const SummonRequest& request) {
  // Qt's Wayland platform takes the token from the environment when it activates a window.
  if (!request.activation_token.isEmpty())
    qputenv("XDG_ACTIVATION_TOKEN", request.activation_token);
}
