/*
 * Checks the ground under a tag chip in an event row, in light and in dark. A cell with one chip
 * is painted over the selection colour, once as a selected row and once not, and a pixel inside
 * the chip is compared with the palette's window and selection colours. Only which of the two is
 * nearer counts, so the chip's own tint may shift the colour.
 */
#include "design/records/EventRowPainter.h"
#include "design/records/TagView.h"
#include "design/theme/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white; alpha is left out.
int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST(SelectedRowChip, AChipOnASelectedRowSitsOnTheWindowColour)
{
    for (const Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        SCOPED_TRACE(appearance == Appearance::Light ? "light" : "dark");
        QWidget host;
        host.setPalette(Theme::palette(appearance));
        const QColor window = host.palette().color(QPalette::Window);
        const QColor selection = host.palette().color(QPalette::Highlight);

        EventRowPainter::Cell cell;
        EventRowPainter::Piece chip;
        chip.kind = EventRowPainter::Piece::Kind::Chip;
        chip.text = QStringLiteral("Groceries");
        chip.rect = QRectF(QPointF(4, 4), TagView::chipSize(chip.text, std::nullopt));
        cell.pieces.append(chip);

        auto chipBackground = [&](bool selected) {
            QImage image(120, 30, QImage::Format_ARGB32);
            image.fill(selection);
            QPainter painter(&image);
            EventRowPainter::paint(painter, cell, QRectF(image.rect()), &host, selected);
            // Ends painting before the pixel is read from the image.
            painter.end();
            return image.pixelColor(6, int(chip.rect.center().y())); // inside the chip, before its text
        };
        // Elsewhere the chip keeps its translucent fill over what lies beneath.
        EXPECT_LT(distance(chipBackground(false), selection), distance(chipBackground(false), window));
        // The image was filled with the selection colour here too, so a chip with its translucent
        // fill alone would still be nearer to that and fail.
        EXPECT_LT(distance(chipBackground(true), window), distance(chipBackground(true), selection));
    }
}
