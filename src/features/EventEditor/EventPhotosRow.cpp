#include "features/EventEditor/EventPhotosRow.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/records/AddPhotoButton.h"
#include "design/records/StagedThumb.h"
#include "features/EventEditor/EventEditorModel.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>

#include <utility>

namespace pennafor {

namespace {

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
    m_add->setObjectName(QStringLiteral("addPhoto"));
    m_add->setToolTip(tr("Add a photo"));
    m_add->setAccessibleName(m_add->toolTip());
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_row->addWidget(m_add, 0, Qt::AlignBottom); // level with the photos' squares, under their buttons' overhang
    m_row->addStretch(1);
    connect(m_add, &QPushButton::clicked, this, &EventPhotosRow::addRequested);
    sync();
}

void EventPhotosRow::sync()
{
    QList<AttachmentDTO> kept;
    QStringList ids;
    const QSet<QString> removed = m_model.removedAttachmentIDs();
    const QList<AttachmentDTO> existing = m_model.existingAttachments();
    for (const AttachmentDTO& a : existing) {
        if (!removed.contains(a.id)) {
            kept << a;
            ids << a.id;
        }
    }
    const QList<QByteArray> pending = m_model.pendingImages();
    // A photo removed from the keyboard hands it to the next photo, else to
    // the add button: each photo is named after what it shows, so a removed
    // one has no namesake and the control standing in its place takes over.
    // The add button leaving at the third photo hands it to that photo.
    FocusKeeper keepFocus(this);
    m_add->setVisible(m_model.canAddPhoto());
    if (ids == m_shownIDs && pending == m_shownPending)
        return;
    m_shownIDs = ids;
    m_shownPending = pending;
    const QList<StagedThumb*> old = std::exchange(m_thumbs, {});
    for (StagedThumb* thumb : old)
        m_row->removeWidget(thumb);
    int at = 0;
    EventEditorModel* model = &m_model;
    for (const AttachmentDTO& a : kept) {
        const QString id = a.id;
        auto* thumb = new StagedThumb(
            std::nullopt, a, [model, id] { model->removeAttachment(id); }, this, m_images);
        thumb->setObjectName(QStringLiteral("photo-") + id);
        m_row->insertWidget(at++, thumb, 0, Qt::AlignVCenter);
        m_thumbs << thumb;
    }
    // A staged photo is known by its place among the staged ones.
    for (int i = 0; i < pending.size(); ++i) {
        auto* thumb = new StagedThumb(
            thumbnailOf(pending[i]), std::nullopt, [model, i] { model->removePendingImage(i); }, this, m_images);
        thumb->setObjectName(QStringLiteral("staged-photo-%1").arg(i + 1));
        m_row->insertWidget(at++, thumb, 0, Qt::AlignVCenter);
        m_thumbs << thumb;
    }
    for (int i = 0; i < m_thumbs.size(); ++i) {
        m_thumbs[i]->setPlace(i + 1, int(m_thumbs.size()));
        m_thumbs[i]->show();
    }
    // The new photos placed, the one with the keyboard hands it straight on before it goes.
    m_row->activate();
    for (StagedThumb* thumb : old) {
        keepFocus.handOver(thumb);
        thumb->hide();
        thumb->deleteLater();
    }
}

} // namespace pennafor
