#include "design/records/PhotoViewer.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/kit/FocusRingOverlay.h"
#include "design/kit/OpenAsSheet.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/SheetButtonRow.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace pennafor {

namespace {

constexpr qreal kPhotoZoomStep = 1.25;
constexpr qreal kPhotoZoomLeast = 0.05;
constexpr qreal kPhotoZoomMost = 8.0;
/// Room around the photo, where its edge shows against the backdrop.
constexpr int kPhotoMargin = 16;
/// The window's size for a small photo, and its share of the screen for a large one.
constexpr QSize kLeastWindow(480, 360);
constexpr qreal kMostOfTheScreen = 0.8;

} // namespace

/// The photo at a scale, framed by a one-pixel edge, in a margin of the backdrop.
class PhotoCanvas : public QWidget {
public:
    explicit PhotoCanvas(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("photo-viewer-canvas"));
    }

    void showPhoto(const QImage& photo, qreal scale)
    {
        m_photo = photo;
        const QSize shown = (QSizeF(photo.size()) * scale).toSize().expandedTo(QSize(1, 1));
        // Below actual size the photo is scaled once, smoothly; above it, the
        // painter enlarges only the part in view, so a photo zoomed far in
        // costs no more memory than one at actual size.
        m_reduced = scale < 1 && !photo.isNull() ? photo.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                                 : QImage();
        setFixedSize(shown + QSize(2 * kPhotoMargin, 2 * kPhotoMargin));
        update();
    }
    QRect photoRect() const { return rect().adjusted(kPhotoMargin, kPhotoMargin, -kPhotoMargin, -kPhotoMargin); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_photo.isNull())
            return;
        QPainter p(this);
        p.setClipRect(event->rect());
        const QRect photo = photoRect();
        // A white page on the light backdrop would have no edge of its own.
        p.setPen(QPen(Theme::separator().resolve(this), 1));
        p.drawRect(QRectF(photo).adjusted(-0.5, -0.5, 0.5, 0.5));
        if (!m_reduced.isNull()) {
            p.drawImage(photo.topLeft(), m_reduced);
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(photo, m_photo);
    }

private:
    QImage m_photo;
    QImage m_reduced; ///< the photo at the scale shown, when that is below actual size
};

PhotoViewer::PhotoViewer(QImage photo, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("photo-viewer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("photo-viewer-photo"));
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setFocusPolicy(Qt::StrongFocus); // the arrows scroll the photo
    FocusRingOverlay::attach(m_area); // the photo fills the pane: a ring over it
    m_canvas = new PhotoCanvas(m_area);
    m_area->setWidget(m_canvas);
    m_area->viewport()->installEventFilter(this);
    column->addWidget(m_area, 1);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    QHBoxLayout* bar = sheetButtonRow();
    bar->setContentsMargins(12, 8, 12, 8);
    auto add = [&](const QString& text, const QString& symbol, const char* name, auto slot) {
        auto* b = new QPushButton(Symbols::icon(symbol), text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    add(tr("Fit"), QStringLiteral("arrow.down.left"), "photo-viewer-fit", &PhotoViewer::fit);
    add(tr("Actual Size"), QStringLiteral("photo"), "photo-viewer-actual-size", &PhotoViewer::actualSize);
    add(tr("Zoom Out"), QStringLiteral("minus.circle"), "photo-viewer-zoom-out", &PhotoViewer::zoomOut);
    add(tr("Zoom In"), QStringLiteral("plus.circle"), "photo-viewer-zoom-in", &PhotoViewer::zoomIn);
    bar->addStretch(1);
    m_close = add(tr("Close"), QStringLiteral("xmark"), "photo-viewer-close", &QDialog::accept);
    m_close->setDefault(true);
    column->addLayout(bar);

    new QShortcut(QKeySequence::ZoomIn, this, this, &PhotoViewer::zoomIn);
    new QShortcut(QKeySequence::ZoomOut, this, this, &PhotoViewer::zoomOut);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this, this, &PhotoViewer::fit);
    resize(kLeastWindow);
    setPhoto(std::move(photo), title);
}

PhotoViewer* PhotoViewer::showInWindow(QWidget* opener, QImage photo, const QString& title)
{
    QWidget* host = opener->window();
    PhotoViewer* viewer = nullptr;
    for (PhotoViewer* open : host->findChildren<PhotoViewer*>()) {
        if (open->windowModality() == Qt::NonModal && open->isVisible())
            viewer = open;
    }
    if (viewer) {
        viewer->setPhoto(std::move(photo), title);
        // The keyboard comes back to the control that opened this photo, not the first one.
        if (QWidget* focused = host->focusWidget(); focused && focused != host)
            FocusKeeper::handTo(focused);
    } else {
        // Gone with the view that opened it (a screen left at sign-out takes it along).
        viewer = new PhotoViewer(std::move(photo), title, opener);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        // As large as the photo wants, up to most of the screen.
        viewer->layout()->activate();
        QSize room = QSize(900, 700);
        if (const QScreen* screen = host->screen())
            room = (QSizeF(screen->availableSize()) * kMostOfTheScreen).toSize();
        const QSize wanted = viewer->m_photo.size() + QSize(2 * kPhotoMargin, 2 * kPhotoMargin)
            + QSize(0, viewer->height() - viewer->m_area->height());
        viewer->resize(wanted.boundedTo(room).expandedTo(kLeastWindow));
        FocusKeeper::returnFocusAfter(viewer);
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

PhotoViewer* PhotoViewer::openFullScreen(QWidget* opener, QImage photo, const QString& title)
{
    auto* viewer = new PhotoViewer(std::move(photo), title, opener->window());
    viewer->setWindowState(viewer->windowState() | Qt::WindowFullScreen);
    openAsSheet(viewer);
    return viewer;
}

void PhotoViewer::setPhoto(QImage photo, const QString& title)
{
    m_photo = std::move(photo);
    setWindowTitle(title);
    m_area->setAccessibleName(title);
    m_zoom = 0;
    render();
    m_area->setFocus(Qt::OtherFocusReason);
}

void PhotoViewer::zoomIn()
{
    setZoom(shownScale() * kPhotoZoomStep);
}

void PhotoViewer::zoomOut()
{
    setZoom(shownScale() / kPhotoZoomStep);
}

void PhotoViewer::fit()
{
    setZoom(0);
}

void PhotoViewer::actualSize()
{
    setZoom(1);
}

void PhotoViewer::setZoom(qreal zoom)
{
    m_zoom = zoom <= 0 ? 0 : std::clamp(zoom, kPhotoZoomLeast, kPhotoZoomMost);
    render();
}

qreal PhotoViewer::shownScale() const
{
    if (m_zoom > 0 || m_photo.isNull())
        return m_zoom > 0 ? m_zoom : 1;
    // Fitted: never enlarged, and the whole photo with its margin in view.
    const QSize room = m_area->viewport()->size() - QSize(2 * kPhotoMargin, 2 * kPhotoMargin);
    return std::clamp(
        std::min(qreal(room.width()) / m_photo.width(), qreal(room.height()) / m_photo.height()), kPhotoZoomLeast, 1.0);
}

void PhotoViewer::render()
{
    m_canvas->showPhoto(m_photo, shownScale());
}

bool PhotoViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Fitted, the photo follows the room it has: the window's, or the screen's.
    if (watched == m_area->viewport() && event->type() == QEvent::Resize && m_zoom == 0)
        render();
    if (watched == m_area->viewport() && event->type() == QEvent::Wheel) {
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

} // namespace pennafor
