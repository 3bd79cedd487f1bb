#pragma once

#include "core/models/EventDTO.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QToolButton;

namespace pennafor {

/// One photo of the inspector's attachments: a thumbnail that opens the
/// preview, and a remove button shown while the pointer is over the row or
/// the keyboard is on the thumbnail, where Delete presses it.
class AttachmentRow : public QWidget {
    Q_OBJECT
public:
    AttachmentRow(const AttachmentDTO& attachment, std::function<void()> onPreview, std::function<void()> onDelete,
        QWidget* parent = nullptr);

    const AttachmentDTO& attachment() const { return m_attachment; }
    QToolButton* removeButton() const { return m_remove; }
    QAbstractButton* thumb() const;
    bool hasImage() const { return !m_image.isNull(); }
    /// Names the photo by its place among the event's photos (1-based).
    void setPlace(int position, int count);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRemoveButton();

    AttachmentDTO m_attachment;
    QImage m_image;
    QWidget* m_thumb = nullptr;
    QToolButton* m_remove = nullptr;
    bool m_hovering = false;
};

} // namespace pennafor
