#pragma once

#include "core/charts/ChartsStore.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pennafor {

class ChartCard;
class FeedSession;
class LazyRows;

/// The period's events grouped by subject, with more groups on demand and
/// each group's events on expanding it. Keeps its own state across reloads.
class EventsSection : public QWidget {
    Q_OBJECT
public:
    using OpenEvent = std::function<void(const QString& id, const QString& day)>;
    EventsSection(ChartsStore& store, OpenEvent openEvent, FeedSession* session, QWidget* parent = nullptr);

    int visibleCount() const { return m_visible; }
    QString loadMoreText() const;
    void loadMore();
    void toggle(const EventGroupItemDTO& group);
    bool isExpanded(const QString& subject) const { return m_expanded.contains(subject); }
    const QHash<QString, QList<TagTransactionItem>>& items() const { return m_items; }
    /// The event rows listed under an expanded group, built only near the
    /// view; null while the group shows none.
    LazyRows* itemRows(const QString& subject) const { return m_shown.value(subject).rows; }
    /// Shows the store's current page: rows whose group is as it was stay as they are.
    void refresh();
    /// Another query keeps the section's height until its page shows; the
    /// host says when its screen is done waiting, whether the page changed or not.
    void settle();
    /// The items request of one subject for `params`.
    static QString itemsPath(const ChartsStore::Params& params, const QString& subject);

private:
    class GroupLine;
    /// What shows of one group: its row and, while it is expanded, the spinner
    /// or its events.
    struct Shown {
        GroupLine* line = nullptr;
        QWidget* spinner = nullptr;
        QWidget* events = nullptr; ///< indents `rows`
        LazyRows* rows = nullptr;
        QList<TagTransactionItem> items; ///< the events `rows` show
        std::optional<QString> base; ///< the base currency they were converted into
    };
    /// One event of an opened group with the base currency it came in.
    struct FetchedEvent {
        TagTransactionItem item;
        std::optional<QString> base;
        bool operator==(const FetchedEvent&) const = default;
    };
    enum class Notice { None, Failed, Empty };

    /// Asks for a subject's events unless they were answered already.
    void fetchItems(const QString& subject);
    /// After another member's change: the opened groups' events are asked for again.
    void fetchOpenedAgain();
    void requestItems(const QString& subject);
    /// Answer `request` for `subject`, converted into `base`; none when the request failed.
    void itemsArrived(const QString& subject, const std::optional<QList<TagTransactionItem>>& rows, quint64 request,
        const std::optional<QString>& base);
    void startOver();
    void showNotice(Notice notice);
    /// The groups' lines; returns the new line of a group whose old line had the keyboard.
    QWidget* showGroups(const EventGroupsPageDTO& page);
    /// The events of a subject under its group row, a row each, in the base
    /// currency they were converted into; the rows of events that read as they did stay.
    void showEvents(Shown& shown, const QList<TagTransactionItem>& items, const std::optional<QString>& base);
    /// Puts `order` into the stack, then the load-more button when there is one.
    void arrange(const QList<QWidget*>& order);
    /// Takes `widget` out of the stack and lets go of it.
    template <class Widget>
    void discard(Widget*& widget);
    void discard(Shown& shown);
    QScrollArea* enclosingScroll() const;

    ChartsStore& m_store;
    OpenEvent m_open;
    FeedSession* m_session;
    ChartCard* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
    int m_visible = 10;
    QSet<QString> m_expanded;
    QHash<QString, QList<TagTransactionItem>> m_items;
    /// The base currency each subject's events were fetched in.
    QHash<QString, std::optional<QString>> m_itemsBase;
    quint64 m_itemsRequests = 0;
    QHash<QString, quint64> m_itemsShown; ///< by subject: the request whose answer `m_items` holds
    QHash<QString, Shown> m_shown; ///< by subject; a repeat of one by subject, U+0000 and its number
    Notice m_noticeShown = Notice::None;
    QWidget* m_notice = nullptr;
    QPushButton* m_more = nullptr;
    bool m_heightKept = false;
};

} // namespace pennafor
