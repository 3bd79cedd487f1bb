#include "features/ReceiptScan/ReceiptPhotoPane.h"

#include "design/OpenAsSheet.h"
#include "design/SeparatorLine.h"
#include "design/SheetButtonRow.h"
#include "design/Symbols.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace pennafor {

namespace {

constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinZoom = 0.05;
constexpr qreal kMaxZoom = 8.0;

/// One photo of the pane: the picture scaled to the button's width.
class PhotoButton : public QAbstractButton {
public:
    PhotoButton(QImage image, QWidget* parent)
        : QAbstractButton(parent)
        , m_image(std::move(image))
    {
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (m_image.isNull() || m_image.width() <= 0)
            return 0;
        return int(std::ceil(qreal(width) * m_image.height() / m_image.width()));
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
        if (!m_image.isNull())
            p.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
};

} // namespace

ReceiptPhotoPreview::ReceiptPhotoPreview(QImage image, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_image(std::move(image))
{
    namespace parts = ReceiptViewParts;
    setObjectName(QStringLiteral("receipt-photo-preview"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(title); // the keyboard scrolls the photo
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_picture = new QLabel(m_scroll);
    m_picture->setObjectName(QStringLiteral("receipt-photo-preview-picture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_picture);
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll, 1);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(kSheetButtonSpacing);
    auto add = [&](const QString& text, const QString& symbol, const char* name, auto slot) {
        auto* b = parts::button(text, symbol, false, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    add(tr("Fit"), QStringLiteral("arrow.down.left"), "receipt-preview-fit", &ReceiptPhotoPreview::fit);
    add(tr("Actual Size"), QStringLiteral("photo"), "receipt-preview-actual", &ReceiptPhotoPreview::actualSize);
    add(tr("Zoom Out"), QStringLiteral("minus.circle"), "receipt-preview-zoom-out", &ReceiptPhotoPreview::zoomOut);
    add(tr("Zoom In"), QStringLiteral("plus.circle"), "receipt-preview-zoom-in", &ReceiptPhotoPreview::zoomIn);
    bar->addStretch(1);
    auto* close = add(tr("Close"), QStringLiteral("xmark"), "receipt-preview-close", &QDialog::accept);
    close->setDefault(true);
    column->addLayout(bar);

    new QShortcut(QKeySequence::ZoomIn, this, this, &ReceiptPhotoPreview::zoomIn);
    new QShortcut(QKeySequence::ZoomOut, this, this, &ReceiptPhotoPreview::zoomOut);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this, this, &ReceiptPhotoPreview::fit);
    resize(480, 360);
    render();
}

void ReceiptPhotoPreview::zoomIn()
{
    setZoom(shownScale() * kZoomStep);
}
void ReceiptPhotoPreview::zoomOut()
{
    setZoom(shownScale() / kZoomStep);
}
void ReceiptPhotoPreview::fit()
{
    setZoom(0);
}
void ReceiptPhotoPreview::actualSize()
{
    setZoom(1);
}

void ReceiptPhotoPreview::setZoom(qreal zoom)
{
    m_zoom = zoom <= 0 ? 0 : std::clamp(zoom, kMinZoom, kMaxZoom);
    render();
}

qreal ReceiptPhotoPreview::shownScale() const
{
    if (m_zoom > 0 || m_image.isNull())
        return m_zoom > 0 ? m_zoom : 1;
    const QSize room = m_scroll->viewport()->size();
    return std::min({ 1.0, qreal(room.width()) / m_image.width(), qreal(room.height()) / m_image.height() });
}

void ReceiptPhotoPreview::render()
{
    if (m_image.isNull()) {
        m_picture->clear();
        return;
    }
    const QSize size = (QSizeF(m_image.size()) * shownScale()).toSize().expandedTo(QSize(1, 1));
    m_picture->setPixmap(QPixmap::fromImage(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_picture->resize(size);
}

void ReceiptPhotoPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_zoom == 0)
        render();
}

bool ReceiptPhotoPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                zoomIn();
            else if (wheel->angleDelta().y() < 0)
                zoomOut();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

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
    auto* preview = new ReceiptPhotoPreview(m_images[index], m_buttons[index]->accessibleName(), window());
    m_preview = preview;
    // Closed, whichever way (Escape, Close), the pane has no preview open.
    connect(preview, &QDialog::finished, this, [this, preview] {
        if (m_preview == preview)
            m_preview = nullptr;
    });
    // The whole screen, as a photo viewer shows it; Escape or Close ends it.
    preview->setWindowState(preview->windowState() | Qt::WindowFullScreen);
    openAsSheet(preview);
}

} // namespace pennafor
