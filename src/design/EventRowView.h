#pragma once

#include "core/events/EventRowModel.h"
#include "design/EventRowPainter.h"
#include "design/RowButton.h"

#include <QHash>
#include <QImage>
#include <QPointer>

namespace pennafor {

class AttachmentImages;
class FeedSession;

/// One event outside the feed table, drawn like the table draws it: a list
/// row (dash, top, search) or a one-line title. The row is rebuilt from its
/// record and the session at every layout, so session changes show at once.
/// Amounts open the converter unless turned off; a click elsewhere on the row
/// is reported, and a row whose clicks something acts on is a button named by
/// the texts it shows.
class EventRowView : public RowButton {
    Q_OBJECT
public:
    using Flavor = EventRowPainter::ListFlavor;

    /// `session` may be null (the row then shows what the record carries);
    /// `images` defaults to the app's shared photo cache.
    EventRowView(EventRowModel::Source source, Flavor flavor, FeedSession* session, QWidget* parent = nullptr,
        AttachmentImages* images = nullptr);

    const EventRowModel::Source& source() const { return m_source; }
    void setSource(EventRowModel::Source source);
    Flavor flavor() const { return m_flavor; }
    void setFlavor(Flavor flavor);
    bool amountOpensConverter() const { return m_amountsAct; }
    void setAmountOpensConverter(bool on);

    /// The model and the pieces as drawn now (for tests and hosts that read the row).
    EventRowModel model() const;
    EventRowPainter::ListRow layoutRow() const;
    /// Whether a photo has arrived.
    bool hasPhoto(const QString& attachmentID) const { return m_photos.contains(attachmentID); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintRow(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    EventRowPainter::ListRow layoutFor(qreal width) const;
    void changed();
    void loadPhotos();

    EventRowModel::Source m_source;
    Flavor m_flavor;
    QPointer<FeedSession> m_session;
    AttachmentImages* m_images;
    bool m_amountsAct = true;
    QHash<QString, QImage> m_photos;
    quint64 m_generation = 0;
};

} // namespace pennafor
