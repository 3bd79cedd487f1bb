/*
 * Builds the small widgets that settings panes share: wrapped captions, switches with a caption
 * beneath, and a small progress indicator. Each function creates its widget under the parent it is
 * given, so Qt's parent ownership applies and the returned pointer is for layout and later access.
 */
#include "features/Settings/SettingsForm.h"

#include "design/kit/BusySpinner.h"
#include "design/kit/ToggleSwitch.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace pennafor::SettingsForm {

QLabel* caption(const QString& text, qreal size, QWidget* parent)
{
    auto* label = new TokenLabel(text, Theme::tertiaryLabel(), Typography::systemFont(size), parent);
    // Markup in a caption is shown as typed instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWrapped();
    return label;
}

QWidget* settingToggle(const QString& title, const QString& text, QCheckBox*& box, QWidget* parent)
{
    auto* stack = new QWidget(parent);
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    box = new ToggleSwitch(title, stack);
    column->addWidget(box);
    column->addWidget(caption(text, 10.5, stack));
    return stack;
}

QWidget* spinner(QWidget* parent)
{
    return new BusySpinner(BusySpinner::Size::Small, parent);
}

} // namespace pennafor::SettingsForm
