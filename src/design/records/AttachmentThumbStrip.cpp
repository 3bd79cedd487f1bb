/*
 * Lays up to `limit` thumbnails in a row, with a count after them, and loads a thumbnail's image
 * only once it is shown. Showing one starts an asynchronous load, whose callback stores the image
 * and repaints. A show, a hide or a change of attachment raises the thumbnail's generation number,
 * and a callback that carries an older number drops its result, so a late image cannot replace a
 * newer one.
 */
#include "design/records/AttachmentThumbStrip.h"

#include "core/attachments/AttachmentImages.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <cmath>

namespace pennafor {

namespace {

constexpr qreal kCornerRadius = 5;
constexpr int kSpacing = 4;

} // namespace

AttachmentThumbStrip::AttachmentThumbStrip(
    QList<AttachmentDTO> attachments, double side, int limit, QWidget* parent, AttachmentImages* images)
    : QWidget(parent)
{
    if (!images)
        images = &AttachmentImages::shared();
    // A negative limit would inflate the count below: 5 attachments at -1 would read "+6".
    limit = std::max(limit, 0);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    const qsizetype shown = std::min<qsizetype>(limit, attachments.size());
    for (qsizetype i = 0; i < shown; ++i) {
        auto* thumb = new Thumb(attachments[i], side, images, this);
        m_thumbs.append(thumb);
        layout->addWidget(thumb, 0, Qt::AlignVCenter);
    }
    if (attachments.size() > limit) {
        m_overflow = new TokenLabel(tr("+%1").arg(attachments.size() - limit), Theme::tertiaryLabel(),
            Typography::systemFont(9, QFont::DemiBold), this);
        layout->addWidget(m_overflow, 0, Qt::AlignVCenter);
    }
}

AttachmentThumbStrip::Thumb::Thumb(AttachmentDTO attachment, double side, AttachmentImages* images, QWidget* parent)
    : QWidget(parent)
    , m_attachment(std::move(attachment))
    , m_side(side)
    , m_images(images)
{
    const int edge = int(std::lround(side));
    setFixedSize(edge, edge);
}

void AttachmentThumbStrip::Thumb::setAttachment(AttachmentDTO attachment)
{
    // The same id keeps the image already loaded, and the old attachment record with it.
    if (attachment.id == m_attachment.id)
        return;
    m_attachment = std::move(attachment);
    m_image = {};
    ++m_generation;
    update();
    // A hidden thumbnail waits: showEvent() loads the new attachment when it is next seen.
    if (isVisible())
        load();
}

void AttachmentThumbStrip::Thumb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void AttachmentThumbStrip::Thumb::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    ++m_generation; // a load still running is no longer wanted
}

void AttachmentThumbStrip::Thumb::load()
{
    // Taking a new number also outdates a load that is still running for this thumbnail.
    const quint64 generation = ++m_generation;
    QPointer<Thumb> self(this);
    QCoro::connect(m_images->image(m_attachment), this, [self, generation](const QImage& image) {
        if (!self || self->m_generation != generation)
            return;
        self->m_image = image;
        self->update();
        Q_EMIT self->loadFinished();
    });
}

void AttachmentThumbStrip::Thumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, width(), height());

    QPainterPath clip;
    clip.addRoundedRect(square, kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(square, Theme::subtleFill().resolve(this));

    if (!m_image.isNull()) {
        // Fill the square, keeping the aspect ratio; the overflow is clipped.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 by 100 photo in a 26-pixel square scales to 52 by 26; centred, it starts at -13
        // and loses 13 pixels on either side.
        QRectF target(QPointF(), fitted);
        target.moveCenter(square.center());
        painter.drawImage(target, m_image);
    } else {
        const qreal glyph = m_side * 0.38;
        QRectF rect(0, 0, glyph, glyph);
        rect.moveCenter(square.center());
        Symbols::paint(painter, QStringLiteral("photo"), rect, Theme::quaternaryLabel().resolve(this));
    }

    painter.setClipping(false);
    QColor border = Theme::separator().resolve(this);
    border.setAlphaF(border.alphaF() * 0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the one-pixel line on whole pixels, and the radius shrinks by as
    // much to keep the corners concentric.
    painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
}

} // namespace pennafor
