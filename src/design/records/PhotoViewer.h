#pragma once

#include <QDialog>
#include <QImage>

class QPushButton;
class QScrollArea;

namespace pennafor {

class PhotoCanvas;

/// A photo shown large, to look at closely: fitted into the window, at its
/// actual size, or zoomed in and out from the buttons, the keyboard's zoom
/// keys or Ctrl and the wheel, framed by a thin edge so that a white page
/// stands out from a light backdrop. Its Close, or Escape, ends it.
///
/// The keyboard lands on the photo, named by its title, where the arrows
/// scroll it; once the viewer closes, it is back on the control that opened it.
class PhotoViewer : public QDialog {
    Q_OBJECT
public:
    PhotoViewer(QImage photo, const QString& title, QWidget* parent = nullptr);

    /// Shows `photo` in the viewer window of `opener`'s window, made on first
    /// use beside that window and gone with `opener`: another photo opened
    /// meanwhile takes the place of the one shown, in the same window.
    static PhotoViewer* showInWindow(QWidget* opener, QImage photo, const QString& title);
    /// Opens `photo` over the whole screen, modal to `opener`'s window, until closed.
    static PhotoViewer* openFullScreen(QWidget* opener, QImage photo, const QString& title);

    /// Shows another photo in place of this one, fitted into the window.
    void setPhoto(QImage photo, const QString& title);
    const QImage& photo() const { return m_photo; }

    /// 0 fits the photo into the window; otherwise the scale (1 = actual size).
    qreal zoom() const { return m_zoom; }
    /// The scale the photo is drawn at now.
    qreal shownScale() const;
    void zoomIn();
    void zoomOut();
    void fit();
    void actualSize();

    QScrollArea* photoArea() const { return m_area; }
    QPushButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setZoom(qreal zoom);
    void render();

    QImage m_photo;
    qreal m_zoom = 0;
    QScrollArea* m_area;
    PhotoCanvas* m_canvas;
    QPushButton* m_close;
};

} // namespace pennafor
