#pragma once

#include "core/events/EventOverviewModel.h"
#include "core/models/EventDTO.h"
#include "design/kit/TokenLabel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pennafor {

class BusyHolder;
class FeedSession;

class EventOverviewPanel;
class EventsStore;
class EventAttachmentChanges;
class Navigator;
class Session;

/// One event's details in the inspector: amount, day, accounts, author,
/// tags, notes, photos (added, previewed and removed at once), the edit
/// button and the subject's history.
class SingleEventDetails : public QWidget {
    Q_OBJECT
public:
    SingleEventDetails(Session& session, EventsStore& store, EventAttachmentChanges& attachments, Navigator* navigator,
        std::function<void(const EventDTO&)> onEdit, EventOverviewModel::Fetch historyFetch = {},
        QWidget* parent = nullptr);

    void setEvent(const EventDTO& event);
    const EventDTO& event() const { return m_event; }
    EventOverviewPanel* overview() const { return m_overview; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* addImageButton() const { return m_addImage; }
    QLabel* uploadErrorLabel() const { return m_uploadError; }
    /// The labelled rows of the event section as "label: value" (tests).
    QStringList rowTexts() const;

    /// Uploads the image file to the shown event at once.
    void addImage(const QString& filePath);
    /// Opens the preview of the photo.
    void preview(const AttachmentDTO& attachment);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    void refreshAttachments();
    /// The photos' rows, built again for the event's attachments.
    void showAttachmentRows();
    void chooseImage();

    Session& m_session;
    FeedSession* m_feed; ///< the session as the title row reads it
    QPointer<EventsStore> m_store;
    EventAttachmentChanges& m_attachments;
    QPointer<Navigator> m_navigator;
    std::function<void(const EventDTO&)> m_onEdit;
    EventDTO m_event;
    bool m_shown = false; ///< an event was set
    QString m_shownDayLabel; ///< its day as the details last said it ("Today")

    QVBoxLayout* m_dynamic = nullptr;
    QWidget* m_eventSection = nullptr;
    QWidget* m_attachmentsSection = nullptr;
    QVBoxLayout* m_attachmentRows = nullptr;
    QList<AttachmentDTO> m_shownAttachments;
    QPushButton* m_addImage = nullptr;
    BusyHolder* m_uploadHolder = nullptr; ///< where the keyboard waits while a photo uploads
    TokenLabel* m_uploadError = nullptr;
    QPushButton* m_edit = nullptr;
    EventOverviewPanel* m_overview = nullptr;
    int m_previewRun = 0; ///< the photo preview asked for last
};

} // namespace pennafor
