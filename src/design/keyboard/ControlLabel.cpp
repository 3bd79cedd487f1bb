#include "design/keyboard/ControlLabel.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace pennafor::ControlLabel {

namespace {

/// A hidden label that follows its control from parent to parent, so it
/// always stands beside it where assistive technology looks for it.
class HiddenControlLabel : public QLabel {
public:
    explicit HiddenControlLabel(QWidget* control)
        : m_control(control)
    {
        setObjectName(QStringLiteral("hiddenControlLabel"));
        setTextFormat(Qt::PlainText);
        follow();
        setBuddy(control);
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_control && event->type() == QEvent::ParentChange)
            follow();
        return false;
    }

private:
    void follow()
    {
        // Until the control has a parent, the label waits inside it.
        QWidget* parent = m_control->parentWidget() ? m_control->parentWidget() : m_control.data();
        if (parentWidget() != parent)
            setParent(parent);
        hide();
    }

    QPointer<QWidget> m_control;
};

} // namespace

void attach(QLabel* title, QWidget* control)
{
    Q_ASSERT(title->parentWidget() == control->parentWidget());
    title->setBuddy(control);
}

QLabel* attachHidden(QWidget* control, const QString& text)
{
    auto* label = new HiddenControlLabel(control);
    setHiddenText(label, text);
    return label;
}

void setHiddenText(QLabel* label, const QString& text)
{
    // Beside a buddy, "&" would mark the next letter as a shortcut key.
    label->setText(QString(text).replace(u'&', QStringLiteral("&&")));
}

} // namespace pennafor::ControlLabel
