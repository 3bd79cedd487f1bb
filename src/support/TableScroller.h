#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <optional>

class QAbstractItemView;

namespace pennafor {

class ScrollMotion;

/// Brings one row of a table into view and centres it, on request. Works on
/// row indices only. Each request carries a token: only a token not seen
/// before scrolls, so re-applying the same request after the user scrolled
/// away does nothing, and a new token for the same row scrolls again. A row
/// too near the end of the table to reach the middle goes there once rows
/// arrive below it (an older page), unless the user has scrolled since.
class TableScroller : public QObject {
    Q_OBJECT
public:
    struct Request {
        /// Row as the view numbers them; clamped to the rows when the scroll runs.
        int row = 0;
        QUuid token;
        bool operator==(const Request&) const = default;

        /// A request with a fresh token.
        static Request to(int row) { return { row, QUuid::createUuid() }; }
    };

    /// The row centring runs quicker than the app's other scrolls.
    static constexpr std::chrono::milliseconds kDefaultAnimation { 250 };
    /// How long a row the table's end kept from the middle waits for rows below it.
    static constexpr std::chrono::milliseconds kCutShortLife { 10000 };

    /// The scroller lives as long as the view (it is the view's child).
    explicit TableScroller(QAbstractItemView* view);

    /// Applies the request rule: an unseen token is consumed at once and the
    /// scroll runs on the next turn of the event loop, after the update that
    /// delivered the request. A request that finds no rows is not retried.
    void setRequest(const std::optional<Request>& request);

    std::optional<QUuid> lastToken() const { return m_lastToken; }

    /// Tests shorten the centring animation (zero applies it at once).
    void setAnimationDuration(std::chrono::milliseconds duration) { m_duration = duration; }

Q_SIGNALS:
    /// The row a request was clamped to, once the view scrolled there.
    void scrolled(int row);

private:
    void scroll(int row);
    /// Scrolls the row towards the middle of the view, as far as the table allows.
    void centre(const QModelIndex& index);
    /// The scroll has ended: announces a request's row, and remembers a row
    /// the table's end kept from the middle.
    void landed();
    void finishCutShort();

    QPointer<QAbstractItemView> m_view;
    /// Made for the view's vertical bar on the first animated scroll.
    ScrollMotion* m_motion = nullptr;
    /// The row the running animation is bringing to the middle.
    int m_target = 0;
    /// `scrolled` is still to be sent for the running request.
    bool m_announce = false;
    QPersistentModelIndex m_centring;
    /// The end of the table stopped the last centring short of the middle.
    bool m_endCut = false;
    struct CutShort {
        QPersistentModelIndex index;
        int top = 0; ///< where the row was left; elsewhere means the user scrolled
        QElapsedTimer since;
    };
    std::optional<CutShort> m_cutShort;
    std::optional<QUuid> m_lastToken;
    std::chrono::milliseconds m_duration = kDefaultAnimation;
};

} // namespace pennafor
