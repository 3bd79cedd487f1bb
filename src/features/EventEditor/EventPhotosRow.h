#pragma once

#include "core/models/EventDTO.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace pennafor {

class AttachmentImages;
class EventEditorModel;
class StagedThumb;

/// The editor's photos: the kept photos, then the staged ones, each with its
/// remove button, then the add button while fewer than three.
class EventPhotosRow : public QWidget {
    Q_OBJECT
public:
    explicit EventPhotosRow(EventEditorModel& model, QWidget* parent = nullptr, AttachmentImages* images = nullptr);

    /// Rebuilds the thumbnails when the photos changed.
    void sync();
    QList<StagedThumb*> thumbs() const { return m_thumbs; }
    QPushButton* addButton() const { return m_add; }

Q_SIGNALS:
    void addRequested();

private:
    EventEditorModel& m_model;
    AttachmentImages* m_images;
    QHBoxLayout* m_row;
    QPushButton* m_add;
    QList<StagedThumb*> m_thumbs;
    QStringList m_shownIDs;
    QList<QByteArray> m_shownPending;
};

} // namespace pennafor
