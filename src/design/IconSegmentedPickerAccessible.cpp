#include "design/IconSegmentedPickerAccessible.h"

#include "design/IconSegmentedPicker.h"

#include <QPointer>
#include <QWindow>

namespace pennafor {

namespace {

/// One segment as a radio button: it reads the picker each time, so a new
/// selection reads right at once.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(IconSegmentedPicker* picker, int index)
        : m_picker(picker)
        , m_index(index)
    { }

    bool isValid() const override { return m_picker && m_index < m_picker->segments().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_picker ? m_picker->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_picker.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid() || kind != QAccessible::Name)
            return {};
        return m_picker->segments().at(m_index).title;
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_picker->segmentRect(m_index);
        return QRect(m_picker->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool selected = m_picker->selectedIndex() == m_index;
        state.checkable = true;
        state.checked = selected;
        state.focusable = true;
        state.focused = selected && m_picker->hasFocus();
        state.disabled = !m_picker->isEnabled();
        state.invisible = !m_picker->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return { toggleAction(), pressAction() }; }
    void doAction(const QString& name) override
    {
        if (isValid() && m_picker->isEnabled() && (name == toggleAction() || name == pressAction()))
            m_picker->pickSegment(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<IconSegmentedPicker> m_picker;
    int m_index;
};

QAccessibleInterface* pickerFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("pennafor::IconSegmentedPicker"))
        return nullptr;
    auto* picker = qobject_cast<IconSegmentedPicker*>(object);
    return picker ? new IconSegmentedPickerAccessible(picker) : nullptr;
}

} // namespace

IconSegmentedPickerAccessible::IconSegmentedPickerAccessible(IconSegmentedPicker* picker)
    : QAccessibleWidget(picker, QAccessible::Grouping)
{ }

IconSegmentedPickerAccessible::~IconSegmentedPickerAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_segments)) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

void IconSegmentedPickerAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(pickerFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

IconSegmentedPicker* IconSegmentedPickerAccessible::picker() const
{
    return static_cast<IconSegmentedPicker*>(widget());
}

int IconSegmentedPickerAccessible::childCount() const
{
    return int(picker()->segments().size());
}

QAccessibleInterface* IconSegmentedPickerAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (m_segments.size() < childCount())
        m_segments.resize(childCount(), 0);
    if (m_segments[index])
        return QAccessible::accessibleInterface(m_segments[index]);
    auto* segment = new SegmentAccessible(picker(), index);
    m_segments[index] = QAccessible::registerAccessibleInterface(segment);
    return segment;
}

int IconSegmentedPickerAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i] && QAccessible::accessibleInterface(m_segments[i]) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface* IconSegmentedPickerAccessible::childAt(int x, int y) const
{
    const QPoint at = picker()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i) {
        if (picker()->segmentRect(i).contains(at))
            return child(i);
    }
    return nullptr;
}

QAccessibleInterface* IconSegmentedPickerAccessible::focusChild() const
{
    return picker()->hasFocus() ? child(picker()->selectedIndex()) : nullptr;
}

} // namespace pennafor
