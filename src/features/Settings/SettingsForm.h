#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QWidget;

namespace pennafor::SettingsForm {

/// An explanatory caption in the tertiary label colour, wrapped.
QLabel* caption(const QString& text, qreal size, QWidget* parent);
/// A switch titled `title` over its caption, 2 pixels apart; the switch goes to `box`.
QWidget* settingToggle(const QString& title, const QString& caption, QCheckBox*& box, QWidget* parent);
/// A small indeterminate progress indicator.
QWidget* spinner(QWidget* parent);

} // namespace pennafor::SettingsForm
