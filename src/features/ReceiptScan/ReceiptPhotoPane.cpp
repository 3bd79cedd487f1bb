#include "features/ReceiptScan/ReceiptPhotoPane.h"

#include "design/kit/FocusRing.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

/// The corners of the ring over a focused photo, whose own corners are square.
constexpr qreal kPhotoRingRadius = 3;

/// One photo of the pane: the picture scaled to the button's width, ringed
/// while it has keyboard focus.
class PhotoButton : public QAbstractButton {
public:
    PhotoButton(QImage image, QWidget* parent)
        : QAbstractButton(parent)
        , m_image(std::move(image))
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (m_image.isNull() || m_image.width() <= 0)
            return 0;
        const int room = 2 * FocusRing::kPictureRoom;
        return int(std::ceil(qreal(width - room) * m_image.height() / m_image.width())) + room;
    }
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        const int wanted = heightForWidth(width());
        if (height() != wanted)
            setFixedHeight(wanted);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The photo keeps the ring's room round it.
        const int room = FocusRing::kPictureRoom;
        if (!m_image.isNull())
            p.drawImage(QRectF(rect().adjusted(room, room, -room, -room)), m_image);
        if (FocusRing::shows(this))
            FocusRing::paint(p, QRectF(rect()), kPhotoRingRadius, this);
    }

private:
    QImage m_image;
};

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
    column->setContentsMargins(16, 16, 16, 16);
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
        m_photos->addWidget(button);
        m_buttons.append(button);
    }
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
