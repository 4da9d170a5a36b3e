#include "PortalDesktop.h"

#include <QKeySequence>

#include "PortalPaste.h"
#include "PortalShortcut.h"

PortalDesktop::PortalDesktop() : paste_(std::make_unique<PortalPaste>()) {
  connect(paste_.get(), &PortalPaste::restoreTokenChanged, this, &Desktop::pasteGrantChanged);
}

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

bool PortalDesktop::CanPaste() const {
  return paste_->Offered();
}

bool PortalDesktop::SendPaste() {
  return paste_->SendShiftInsert();
}

void PortalDesktop::SetPasteGrant(const QString& grant) {
  paste_->SetRestoreToken(grant);
}
