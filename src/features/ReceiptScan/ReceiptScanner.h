#pragma once

#include <QImage>
#include <QWidget>

class QVariantAnimation;

namespace pennafor {

/// The picture shown while the service reads a receipt: the first photo in a
/// rounded frame with accent corner brackets and a beam that sweeps down and
/// up over it. When the desktop asks for reduced motion the beam stands still
/// across the middle.
class ReceiptScanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 8;
    static constexpr int kSweepMillis = 1800;

    explicit ReceiptScanner(QImage image, QSize photoSize = QSize(152, 200), QWidget* parent = nullptr);

    /// Made with the desktop's setting, as the live appearance controller reads
    /// it, and following its changes.
    void setReduceMotion(bool reduce);
    bool reducesMotion() const { return m_reduceMotion; }
    /// The beam's place, 0 at the photo's top edge to 1 at its bottom edge.
    qreal sweep() const { return m_sweep; }
    bool isAnimating() const;
    const QImage& image() const { return m_image; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startMotion();

    QImage m_image;
    QSize m_photoSize;
    bool m_reduceMotion = false;
    qreal m_sweep = 0.5;
    QVariantAnimation* m_motion;
};

} // namespace pennafor
