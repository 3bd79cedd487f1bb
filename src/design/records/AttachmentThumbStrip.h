#pragma once

#include "core/models/EventDTO.h"

#include <QImage>
#include <QList>
#include <QWidget>

class QLabel;

namespace pennafor {

class AttachmentImages;

/// An event's photos as a row of square thumbnails: the first `limit` of
/// them, then "+N" for the ones not shown. Only shown thumbnails load.
class AttachmentThumbStrip : public QWidget {
    Q_OBJECT
public:
    class Thumb;

    /// `images` defaults to the app's shared cache.
    AttachmentThumbStrip(QList<AttachmentDTO> attachments, double side, int limit, QWidget* parent = nullptr,
        AttachmentImages* images = nullptr);

    const QList<Thumb*>& thumbs() const { return m_thumbs; }
    /// The "+N" label, or null when every attachment has a thumbnail.
    QLabel* overflowLabel() const { return m_overflow; }

private:
    QList<Thumb*> m_thumbs;
    QLabel* m_overflow = nullptr;
};

/// One square thumbnail: the photo filling the square, or the "photo" symbol
/// until it has arrived (and for good when it cannot be loaded).
class AttachmentThumbStrip::Thumb : public QWidget {
    Q_OBJECT
public:
    Thumb(AttachmentDTO attachment, double side, AttachmentImages* images, QWidget* parent = nullptr);

    const AttachmentDTO& attachment() const { return m_attachment; }
    const QImage& image() const { return m_image; }
    /// Shows another attachment: the image is reloaded.
    void setAttachment(AttachmentDTO attachment);

Q_SIGNALS:
    /// A load ended (with or without an image).
    void loadFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    AttachmentDTO m_attachment;
    double m_side;
    AttachmentImages* m_images;
    QImage m_image;
    quint64 m_generation = 0;
};

} // namespace pennafor
