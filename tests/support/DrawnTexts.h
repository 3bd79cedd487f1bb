#pragma once

// What a painter draws as text: each run of text with where it starts and its
// font, kept by a paint device that draws nothing else. For reading what a
// delegate or a painted widget shows without reading pixels.

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

namespace pennafor::testing {

struct DrawnText {
    QString text;
    QPointF baselineStart; ///< where the painter was asked to draw it, its origin moves not followed
    QFont font;

    /// The horizontal room the run takes, from its start to its advance.
    qreal left() const { return baselineStart.x(); }
    qreal right() const { return baselineStart.x() + QFontMetricsF(font).horizontalAdvance(text); }
};

class TextRecordingEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    // Shapes draw nothing; without these the engine's defaults hand a polygon
    // back and forth between their two forms for ever.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath&) override { }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append({ item.text(), p, item.font() });
    }
    Type type() const override { return User; }

    QList<DrawnText> texts;
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size)
        : m_size(size)
    { }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<DrawnText>& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable TextRecordingEngine m_engine;
};

/// The texts `paint` draws on a device of `size`, in the order drawn.
inline QList<DrawnText> drawnTexts(QSize size, const std::function<void(QPainter&)>& paint)
{
    TextRecordingDevice device(size);
    QPainter painter(&device);
    paint(painter);
    painter.end();
    return device.texts();
}

} // namespace pennafor::testing
