#include "features/EventEditor/EventPhotosRow.h"

#include "design/StagedThumb.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "features/EventEditor/EventEditorModel.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace pennafor {

namespace {

// The "plus" on a rounded subtle square, the size of a thumbnail.
class AddPhotoButton : public QPushButton {
public:
    explicit AddPhotoButton(QWidget* parent)
        : QPushButton(parent)
    {
        setObjectName(QStringLiteral("addPhoto"));
        setToolTip(EventPhotosRow::tr("Add a photo"));
        setAccessibleName(EventPhotosRow::tr("Add a photo"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(StagedThumb::side, StagedThumb::side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        QColor fill = Theme::subtleFill().resolve(this);
        if (isDown())
            fill = fill.darker(115);
        painter.fillPath(shape, fill);
        const QRectF glyph(rect().center().x() - 7, rect().center().y() - 7, 14, 14);
        Symbols::paint(painter, QStringLiteral("plus"), glyph, Theme::secondaryLabel().resolve(this));
        if (hasFocus()) {
            painter.setPen(QPen(Theme::accent().resolve(this), 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        }
    }
};

// A staged photo decoded small: the thumbnail never needs the full 2000 pixels.
QImage thumbnailOf(const QByteArray& jpeg)
{
    QByteArray copy = jpeg;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    const int edge = StagedThumb::side * 2;
    if (full.isValid() && std::min(full.width(), full.height()) > edge)
        reader.setScaledSize(full.scaled(edge, edge, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

} // namespace

EventPhotosRow::EventPhotosRow(EventEditorModel& model, QWidget* parent, AttachmentImages* images)
    : QWidget(parent)
    , m_model(model)
    , m_images(images)
    , m_row(new QHBoxLayout(this))
    , m_add(new AddPhotoButton(this))
{
    setObjectName(QStringLiteral("eventPhotos"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_row->addWidget(m_add, 0, Qt::AlignVCenter);
    m_row->addStretch(1);
    connect(m_add, &QPushButton::clicked, this, &EventPhotosRow::addRequested);
    sync();
}

void EventPhotosRow::sync()
{
    QList<AttachmentDTO> kept;
    QStringList ids;
    const QSet<QString> removed = m_model.removedAttachmentIDs();
    for (const AttachmentDTO& a : m_model.existingAttachments()) {
        if (!removed.contains(a.id)) {
            kept << a;
            ids << a.id;
        }
    }
    const QList<QByteArray> pending = m_model.pendingImages();
    m_add->setVisible(m_model.canAddPhoto());
    if (ids == m_shownIDs && pending == m_shownPending)
        return;
    m_shownIDs = ids;
    m_shownPending = pending;
    for (StagedThumb* thumb : std::as_const(m_thumbs)) {
        m_row->removeWidget(thumb);
        thumb->hide();
        thumb->deleteLater();
    }
    m_thumbs.clear();
    int at = 0;
    EventEditorModel* model = &m_model;
    for (const AttachmentDTO& a : kept) {
        const QString id = a.id;
        auto* thumb = new StagedThumb(
            std::nullopt, a, [model, id] { model->removeAttachment(id); }, this, m_images);
        m_row->insertWidget(at++, thumb, 0, Qt::AlignVCenter);
        m_thumbs << thumb;
    }
    for (int i = 0; i < pending.size(); ++i) {
        auto* thumb = new StagedThumb(
            thumbnailOf(pending[i]), std::nullopt, [model, i] { model->removePendingImage(i); }, this, m_images);
        m_row->insertWidget(at++, thumb, 0, Qt::AlignVCenter);
        m_thumbs << thumb;
    }
}

} // namespace pennafor
