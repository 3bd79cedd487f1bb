#pragma once

#include <QString>

class QWidget;

namespace pennafor::AboutPanel {

/// The credits line: the terms-of-use link, a dimmed "   ·   ", the privacy link;
/// one centred line of 11-pixel text, built anew on every call.
QString credits(const QWidget* context = nullptr);

/// Shows the About panel (name, icon, version and the credits) and brings the app forward.
void show(QWidget* parent = nullptr);

} // namespace pennafor::AboutPanel
