#pragma once

class QWidget;

namespace pennafor::AboutPanel {

/// The credits line under `parent`: the terms-of-use link, a dimmed "   ·   ",
/// the privacy link; one centred line of 11-pixel text whose links are two
/// controls of their own, built anew on every call.
QWidget* credits(QWidget* parent);

/// Shows the About panel (name, icon, version and the credits) and brings the app forward.
void show(QWidget* parent = nullptr);

} // namespace pennafor::AboutPanel
