#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pennafor {

/// A photo of a receipt shown large, with zoom: fit, in, out and actual size.
/// It shows the picture held in memory; nothing is written to disk.
class ReceiptPhotoPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReceiptPhotoPreview(QImage image, const QString& title, QWidget* parent = nullptr);

    /// 0 fits the photo into the window; otherwise the scale (1 = actual size).
    qreal zoom() const { return m_zoom; }
    void zoomIn();
    void zoomOut();
    void fit();
    void actualSize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setZoom(qreal zoom);
    qreal shownScale() const;
    void render();

    QImage m_image;
    qreal m_zoom = 0;
    QScrollArea* m_scroll;
    QLabel* m_picture;
};

/// The column of a scan's photos beside the summary and the review: each photo
/// as wide as the pane allows, with no gap between them, vertically centred
/// when they are shorter than the pane. A click opens the photo full screen in
/// a preview with zoom; Escape or its Close ends it.
class ReceiptPhotoPane : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPhotoPane(QWidget* parent = nullptr);

    void setPhotos(const QList<QImage>& photos);
    int photoCount() const { return int(m_buttons.size()); }
    QAbstractButton* photoButton(int index) const { return m_buttons.value(index); }
    /// The preview while it is open; none once it has closed.
    ReceiptPhotoPreview* preview() const { return m_preview; }
    void openPhoto(int index);

private:
    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_photos;
    QList<QImage> m_images;
    QList<QAbstractButton*> m_buttons;
    QPointer<ReceiptPhotoPreview> m_preview;
};

} // namespace pennafor
