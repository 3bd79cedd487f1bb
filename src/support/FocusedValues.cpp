/*
 * Keeps at most one entry per top-level window, filled by a screen inside it and read back by
 * window. Publishing, withdrawing and a screen's destruction change the table first and signal
 * afterwards, so listeners read the new state.
 */
#include "support/FocusedValues.h"

namespace pennafor {

FocusedValues& FocusedValues::instance()
{
    // Created on first use and never deleted, so it has no destruction order to respect at exit.
    static FocusedValues* values = new FocusedValues;
    return *values;
}

void FocusedValues::publishEventsActions(QWidget* screen, std::optional<EventsActions> actions, QWidget* shortcutScope)
{
    QWidget* window = screen->window();
    if (actions) {
        const bool known = m_entries.contains(window);
        m_entries.insert(window, Entry { std::move(*actions), shortcutScope, screen });
        if (!known) {
            // A screen that goes away withdraws what it published.
            connect(screen, &QObject::destroyed, this, [this, window, screen] {
                // The QPointer is already null when destroyed arrives, so null counts as this
                // screen; an entry published since by another living screen stays.
                auto it = m_entries.find(window);
                if (it != m_entries.end() && (!it->screen || it->screen == screen)) {
                    m_entries.erase(it);
                    Q_EMIT eventsActionsChanged(const_cast<QWidget*>(window));
                }
            });
        }
    } else {
        m_entries.remove(window);
    }
    Q_EMIT eventsActionsChanged(window);
}

void FocusedValues::withdrawEventsActions(const QWidget* screen)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->screen == screen) {
            // The key is read before the erase, which invalidates the iterator.
            auto* window = const_cast<QWidget*>(it.key());
            m_entries.erase(it);
            Q_EMIT eventsActionsChanged(window);
            return;
        }
    }
}

std::optional<EventsActions> FocusedValues::eventsActions(const QWidget* window) const
{
    auto it = m_entries.find(window);
    if (it == m_entries.end() || !it->screen)
        return std::nullopt;
    return it->actions;
}

QWidget* FocusedValues::shortcutScope(const QWidget* window) const
{
    auto it = m_entries.find(window);
    return it == m_entries.end() ? nullptr : it->scope.data();
}

} // namespace pennafor
