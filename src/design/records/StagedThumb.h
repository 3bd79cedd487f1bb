#pragma once

#include "core/models/EventDTO.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace pennafor {

class AttachmentImages;
class BusySpinner;

/// One photo of a form as a 44 × 44 rounded square: a photo held in memory
/// (staged, not sent yet) or one stored on the service, loaded when first
/// shown. While the pointer is over it, a remove button shows at its
/// top-trailing corner. Until a stored photo arrives (and for good when it
/// cannot be loaded) the square shows a small progress indicator. Tab reaches
/// the photo too: while it has the keyboard its remove button shows, and
/// Delete presses it.
class StagedThumb : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 44;

    /// Pass either `image` or `attachment`. `images` defaults to the app's shared cache.
    StagedThumb(std::optional<QImage> image, std::optional<AttachmentDTO> attachment, std::function<void()> remove,
        QWidget* parent = nullptr, AttachmentImages* images = nullptr);

    /// The image shown: the staged one, else the loaded one (null while loading).
    QImage shownImage() const;
    /// The progress indicator of the placeholder, shown while there is no image.
    BusySpinner* spinner() const { return m_spinner; }
    const std::optional<AttachmentDTO>& attachment() const { return m_attachment; }
    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    QAbstractButton* removeButton() const;
    /// Names the photo by its place among the form's photos (1-based).
    void setPlace(int position, int count);
    /// The square the photo fills, in the widget (the remove button reaches past it).
    static QRect square();

Q_SIGNALS:
    /// The stored photo's load ended, with or without an image.
    void loadFinished();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    /// The remove button shows while the pointer is over the photo or the keyboard is on it.
    void showRemoveButton();

    std::optional<QImage> m_image;
    std::optional<AttachmentDTO> m_attachment;
    std::function<void()> m_remove;
    AttachmentImages* m_images;
    QImage m_loaded;
    bool m_hovering = false;
    bool m_loadStarted = false;
    bool m_loadEnded = false;
    QAbstractButton* m_removeButton;
    BusySpinner* m_spinner;
};

} // namespace pennafor
