#pragma once

#include "core/models/reports/CalendarDTO.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

namespace pennafor {

/// The model behind one calendar sheet: the group, the month or year on show,
/// its answer, loading and failure, a per-sheet cache of answers, and the
/// swipe state that turns horizontal scrolling into period steps. Requests
/// are numbered; only the newest one's reply or failure counts.
class CalendarStore : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<CalendarDTO>(QString path)>;
    using Clock = std::function<QDateTime()>;

    /// `anchoredDay`: a wire day to open on; none for today. `fetch` answers
    /// a path; the shared API client's typed get when unset.
    CalendarStore(QString groupID, std::optional<QString> anchoredDay, Fetch fetch = {}, Clock clock = {},
        QObject* parent = nullptr);

    const QString& groupID() const { return m_groupID; }
    const QString& view() const { return m_view; }
    /// A different value starts a load.
    void setView(const QString& view);
    int year() const { return m_year; }
    int month() const { return m_month; }
    const std::optional<CalendarDTO>& data() const { return m_data; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    int shiftToken() const { return m_shiftToken; }
    int lastShiftDirection() const { return m_lastShiftDirection; }
    /// The answer when it belongs to the period on show.
    std::optional<CalendarDTO> current() const;
    /// "month|2024|5", "year|2024|0".
    QString key() const;
    /// The request path of the period on show.
    QString path() const;

    /// Shows the cached answer, else fetches the period on show.
    QCoro::Task<> load(bool force = false);
    /// Moves by `step` months (month view) or years and loads.
    void shift(int step);
    /// True when the event is horizontal and so belongs to the calendar.
    bool handleScroll(double dx, double dy);
    /// Forgets the cache and reloads the period on show.
    void realtimeTick();

Q_SIGNALS:
    void changed();
    void shifted();

private:
    QString m_groupID;
    QString m_view = QStringLiteral("month");
    int m_year = 0;
    int m_month = 0;
    std::optional<CalendarDTO> m_data;
    bool m_loading = false;
    bool m_failed = false;
    int m_shiftToken = 0;
    int m_lastShiftDirection = 0;
    QHash<QString, CalendarDTO> m_cache;
    quint64 m_requestID = 0;
    double m_wheelAccumulator = 0;
    QDateTime m_lastShift;
    Fetch m_fetch;
    Clock m_clock;
};

} // namespace pennafor
