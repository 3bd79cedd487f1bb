#pragma once

#include "core/models/EventDTO.h"
#include "design/records/EventRowPainter.h"

#include <QCache>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QModelIndex;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;

namespace pennafor {

class AttachmentImages;
class ItemInfoStore;
class Navigator;
class Placard;
class FeedSession;

/// The information sheet's right column for an account or a tag: a search
/// field, the count, and the events grouped under day headers, newest first,
/// with the next page loaded as the end of the list comes into view.
class InfoEventList : public QWidget {
    Q_OBJECT
public:
    enum class Body { Loading, Failed, List, Empty };
    enum Role { KindRole = Qt::UserRole + 1, RowRole };
    enum class RowKind { Header, Event, Trailing };

    InfoEventList(ItemInfoStore& store, FeedSession* session, Navigator* navigator, std::function<void()> dismiss,
        QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QTreeView* view() const { return m_view; }
    QStandardItemModel* model() const { return m_model; }
    Body body() const { return m_body; }
    QString captionText() const;
    QString emptyTitle() const;
    /// Opens the event of a list row: the sheet closes and the feed shows it.
    void activate(const QModelIndex& index);
    /// An event row's pieces as drawn now, in the view's coordinates; nothing
    /// for the other rows.
    EventRowPainter::ListRow rowLayout(const QModelIndex& index) const;
    /// Where the rows' photos come from; the app's shared photo cache unless set.
    void setAttachmentImages(AttachmentImages* images);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void clickRow(const QModelIndex& index, const QPoint& at);
    void rebuild();
    void loadWhenTrailingShows();
    /// A row's photo, or a null image while it has not arrived (its download
    /// then starts; the rows are painted again when it comes).
    QImage photo(const AttachmentDTO& attachment);
    void photoArrived(const QString& attachmentID, const QImage& image);

    ItemInfoStore& m_store;
    QPointer<FeedSession> m_feedSession;
    Navigator* m_navigator;
    std::function<void()> m_dismiss;
    QLineEdit* m_search = nullptr;
    QLabel* m_caption = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTreeView* m_view = nullptr;
    QStandardItemModel* m_model = nullptr;
    Placard* m_empty = nullptr;
    Body m_body = Body::Empty;
    int m_shownRun = -1;
    AttachmentImages* m_images = nullptr;
    QCache<QString, QImage> m_photos { 200 };
    QSet<QString> m_loadingPhotos;
    quint64 m_photoGeneration = 0;
};

} // namespace pennafor
