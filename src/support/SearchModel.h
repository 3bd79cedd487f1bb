#pragma once

#include "core/models/EventDTO.h"
#include "support/ShellSession.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace pennafor {

/// The model behind the window search field: the shared search text and the
/// group it searches. Global search builds its results on top of this.
class SearchModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString text() const { return m_text; }
    /// Stores the text; notifies (and searches) only when it differs.
    void setText(const QString& text);

    ShellSession* session() const { return m_session; }
    void setSession(ShellSession* session) { m_session = session; }

    std::optional<QString> groupID() const { return m_groupID; }
    /// An unchanged group does nothing; a new one becomes the model's group and
    /// clears what was found for the old one.
    void configure(const std::optional<QString>& groupID, bool warmsBudgets);

    /// The events of `page` whose ids are neither in `without` nor earlier in
    /// the page, in the page's order: what a further page adds to a list.
    static QList<EventDTO> rows(const QList<EventDTO>& page, const QList<EventDTO>& without);

Q_SIGNALS:
    void textChanged();
    /// A new group was configured.
    void configured(const std::optional<QString>& groupID, bool warmsBudgets);

protected:
    /// Runs when the text changed; the search feature schedules its search here.
    virtual void textDidChange() { }
    /// Runs for a new group; the search feature resets its results here.
    virtual void groupDidChange(bool warmsBudgets) { Q_UNUSED(warmsBudgets) }

private:
    QString m_text;
    QPointer<ShellSession> m_session;
    std::optional<QString> m_groupID;
};

} // namespace pennafor
