/*
 * Draws the whole button itself: a rounded fill that darkens while pressed, the plus glyph on it
 * and the focus ring last, so that nothing covers the ring.
 */
#include "design/records/AddPhotoButton.h"

#include "design/kit/FocusRing.h"
#include "design/records/StagedThumb.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace pennafor {

namespace {

constexpr qreal kAddPhotoCornerRadius = 6;

} // namespace

AddPhotoButton::AddPhotoButton(QWidget* parent)
    : QPushButton(parent)
{
    setFixedSize(StagedThumb::side, StagedThumb::side);
}

void AddPhotoButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kAddPhotoCornerRadius, kAddPhotoCornerRadius);
    QColor fill = Theme::subtleFill().resolve(this);
    // darker(115) divides the fill's brightness by 1.15 and leaves its alpha alone, so a
    // translucent fill stays translucent while pressed.
    if (isDown())
        fill = fill.darker(115);
    painter.fillPath(shape, fill);
    const QRectF glyph(rect().center().x() - 7, rect().center().y() - 7, 14, 14);
    Symbols::paint(painter, QStringLiteral("plus"), glyph, Theme::secondaryLabel().resolve(this));
    if (FocusRing::shows(this))
        FocusRing::paint(painter, QRectF(rect()), kAddPhotoCornerRadius, this);
}

} // namespace pennafor
