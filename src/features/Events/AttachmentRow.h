#pragma once

#include "core/models/EventDTO.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QToolButton;

namespace pennafor {

/// One photo of the inspector's attachments: a thumbnail that opens the
/// preview, and a remove button shown while the pointer is over the row.
class AttachmentRow : public QWidget {
    Q_OBJECT
public:
    AttachmentRow(const AttachmentDTO& attachment, std::function<void()> onPreview, std::function<void()> onDelete,
        QWidget* parent = nullptr);

    const AttachmentDTO& attachment() const { return m_attachment; }
    QToolButton* removeButton() const { return m_remove; }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AttachmentDTO m_attachment;
    QImage m_image;
    QWidget* m_thumb = nullptr;
    QToolButton* m_remove = nullptr;
};

} // namespace pennafor
