#pragma once

#include "support/EventsActions.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace pennafor {

/// Values a screen publishes for the window it is in, read by that window's
/// menus: today the events screen's actions.
class FocusedValues : public QObject {
    Q_OBJECT
public:
    static FocusedValues& instance();

    /// Publishes (or with none withdraws) the events actions for the window of
    /// `screen`. Actions whose shortcuts would clash with typing (Return,
    /// Delete) act only while focus is inside `shortcutScope`, when given.
    void publishEventsActions(QWidget* screen, std::optional<EventsActions> actions, QWidget* shortcutScope = nullptr);
    /// Withdraws what `screen` published, on its way out (let go of, not
    /// deleted yet); what another screen has published since stays.
    void withdrawEventsActions(const QWidget* screen);

    /// The events actions of a top-level window; none when it shows no events screen.
    std::optional<EventsActions> eventsActions(const QWidget* window) const;
    QWidget* shortcutScope(const QWidget* window) const;

Q_SIGNALS:
    void eventsActionsChanged(QWidget* window);

private:
    struct Entry {
        EventsActions actions;
        QPointer<QWidget> scope;
        QPointer<QWidget> screen;
    };
    FocusedValues() = default;

    QHash<const QWidget*, Entry> m_entries;
};

} // namespace pennafor
