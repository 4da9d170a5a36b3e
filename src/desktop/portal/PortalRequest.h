#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Calls method of the desktop portal's interface with arguments and then options, as a
// request whose Response signal goes to receiver's slot (a SLOT(...) of (uint, QVariantMap)).
// The request's object path is made from token before the call, so its answer cannot be missed.
void CallPortalRequest(const QString& interface, const QString& method, QVariantList arguments,
                       QVariantMap options, const QString& token, QObject* receiver,
                       const char* slot);
