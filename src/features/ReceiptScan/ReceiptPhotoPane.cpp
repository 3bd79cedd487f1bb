#include "features/ReceiptScan/ReceiptPhotoPane.h"

#include "design/kit/FocusRing.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {

/// One photo of the pane: the picture at the width the pane gives it, edge to
/// edge, ringed on its own edge while it has keyboard focus.
class PhotoButton : public QAbstractButton {
public:
    PhotoButton(QImage image, QWidget* parent)
        : QAbstractButton(parent)
        , m_image(std::move(image))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    /// `width` wide, as high as the picture is at that width.
    void setPhotoWidth(int width)
    {
        const bool drawable = !m_image.isNull() && m_image.width() > 0;
        setFixedSize(width, drawable ? int(std::ceil(qreal(width) * m_image.height() / m_image.width())) : 0);
    }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_image.isNull())
            p.drawImage(QRectF(rect()), m_image);
        // The photo's corners are square, and so are the ring's.
        if (FocusRing::shows(this))
            FocusRing::paint(p, QRectF(rect()), 0, this, FocusRing::overPicture(m_image));
    }

private:
    QImage m_image;
};

/// The room the pane keeps on each side of its photos.
constexpr int kPanePadding = 16;

} // namespace

ReceiptPhotoPane::ReceiptPhotoPane(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("receipt-photo-pane"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    // The photos are reached by their buttons; the preview scrolls one by keyboard.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(m_column);
    // The photos take their width from the pane, not from the room the scroll
    // bar leaves: they stand where they stood before anything scrolled, the
    // bar in the padding on their right.
    column->setContentsMargins(kPanePadding, kPanePadding, 0, kPanePadding);
    column->setSpacing(0);
    column->addStretch(1);
    auto* holder = new QWidget(m_column);
    m_photos = new QVBoxLayout(holder);
    m_photos->setContentsMargins(0, 0, 0, 0);
    m_photos->setSpacing(0);
    column->addWidget(holder);
    column->addStretch(1);
    m_scroll->setWidget(m_column);
    outer->addWidget(m_scroll);
}

void ReceiptPhotoPane::setPhotos(const QList<QImage>& photos)
{
    for (QAbstractButton* b : std::as_const(m_buttons))
        delete b;
    m_buttons.clear();
    m_images = photos;
    for (int i = 0; i < photos.size(); ++i) {
        auto* button = new PhotoButton(photos[i], m_photos->parentWidget());
        button->setObjectName(QStringLiteral("receipt-photo-%1").arg(i + 1));
        button->setToolTip(tr("Opens the photo full screen to zoom in"));
        // Its place among the photos, said as what it is: a bare "1 of 1" names nothing.
        button->setAccessibleName(tr("Photo %1 of %2").arg(i + 1).arg(photos.size()));
        connect(button, &QAbstractButton::clicked, this, [this, i] { openPhoto(i); });
        m_photos->addWidget(button, 0, Qt::AlignLeft);
        m_buttons.append(button);
    }
    fitPhotos();
}

int ReceiptPhotoPane::photoWidth() const
{
    return std::max(0, width() - 2 * kPanePadding);
}

void ReceiptPhotoPane::fitPhotos()
{
    for (QAbstractButton* button : std::as_const(m_buttons))
        static_cast<PhotoButton*>(button)->setPhotoWidth(photoWidth());
}

void ReceiptPhotoPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPhotos();
}

void ReceiptPhotoPane::openPhoto(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    if (m_preview)
        m_preview->close();
    // The whole screen, as a photo viewer shows it; Escape or Close ends it.
    PhotoViewer* preview = PhotoViewer::openFullScreen(this, m_images[index], m_buttons[index]->accessibleName());
    m_preview = preview;
    // Closed, whichever way (Escape, Close), the pane has no preview open.
    connect(preview, &QDialog::finished, this, [this, preview] {
        if (m_preview == preview)
            m_preview = nullptr;
    });
}

} // namespace pennafor
