#pragma once

#include "core/events/EventRowModel.h"
#include "design/kit/RowButton.h"
#include "design/records/EventRowPainter.h"

#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPointer>

#include <optional>

namespace pennafor {

class AttachmentImages;
class FeedSession;

/// One event outside the feed table, drawn like the table draws it: a list
/// row (dash, top, search) or a one-line title. The row works out its model
/// once per record and session state, and its layout once per width, so that
/// layouts asking its height again and again cost nothing; a session change
/// shows at once. The pieces keep their colours as theme tokens, resolved at
/// paint time. The row is laid out within its contents margins (its padding).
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
    /// The base currency of the reply that brought the record: what the
    /// service converted stays labelled with it (`EventRowModel::make`).
    void setReplyBaseCurrency(std::optional<QString> code);
    bool amountOpensConverter() const { return m_amountsAct; }
    void setAmountOpensConverter(bool on);

    /// The model and the pieces as drawn now (for tests and hosts that read the row).
    const EventRowModel& model() const;
    EventRowPainter::ListRow layoutRow() const;
    /// How many layouts the row has worked out so far (for tests of what it keeps).
    int layoutsWorkedOut() const { return m_layoutsWorkedOut; }
    /// Whether a photo has arrived.
    bool hasPhoto(const QString& attachmentID) const { return m_photos.contains(attachmentID); }

    /// The texts it shows, in reading order; worked out when asked.
    QString spokenName() const override;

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
    /// The row laid out `width` wide, contents margins left out.
    const EventRowPainter::ListRow& layoutFor(int width) const;
    /// What the row shows changed: model and layouts are worked out again.
    void contentChanged();
    /// Only how it is laid out changed.
    void layoutChanged();
    void loadPhotos();

    EventRowModel::Source m_source;
    Flavor m_flavor;
    QPointer<FeedSession> m_session;
    QMetaObject::Connection m_sessionLink;
    AttachmentImages* m_images;
    bool m_amountsAct = true;
    std::optional<QString> m_replyBase;
    QHash<QString, QImage> m_photos;
    quint64 m_generation = 0;

    /// The model, and what it was built from besides the record.
    struct Built {
        EventRowModel model;
        const FeedSession* session = nullptr;
        quint64 sessionGeneration = 0;
        QLocale locale;
    };
    mutable std::optional<Built> m_built;
    /// Layouts at the last few widths asked for (the width it has, the ideal
    /// width, the minimum), newest first.
    struct Laid {
        int width = 0;
        EventRowPainter::ListRow row;
    };
    mutable QList<Laid> m_laid;
    mutable int m_layoutsWorkedOut = 0;
    mutable std::optional<QString> m_spokenName;
};

} // namespace pennafor
