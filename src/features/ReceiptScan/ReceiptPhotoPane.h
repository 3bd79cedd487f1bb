#pragma once

#include "design/records/PhotoViewer.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace pennafor {

/// The column of a scan's photos beside the summary and the review: each photo
/// as wide as the pane less its padding, with no gap between them, vertically
/// centred when they are shorter than the pane. A click opens the photo full screen in
/// a preview with zoom; Escape or its Close ends it.
class ReceiptPhotoPane : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPhotoPane(QWidget* parent = nullptr);

    void setPhotos(const QList<QImage>& photos);
    int photoCount() const { return int(m_buttons.size()); }
    QAbstractButton* photoButton(int index) const { return m_buttons.value(index); }
    /// The preview while it is open; none once it has closed.
    PhotoViewer* preview() const { return m_preview; }
    void openPhoto(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// How wide each photo is: the pane's width less its padding on both sides.
    int photoWidth() const;
    void fitPhotos();

    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_photos;
    QList<QImage> m_images;
    QList<QAbstractButton*> m_buttons;
    QPointer<PhotoViewer> m_preview;
};

} // namespace pennafor
