#pragma once

#include "core/models/EventDTO.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace pennafor {

class EventsStore;

/// Photo uploads and removals of the inspector, sent at once and applied to
/// the feed's store. State is kept per event: uploads in flight are counted
/// and the error line belongs to the event whose action failed. A finished
/// change is applied to the store's current copy of the event, so two
/// overlapping changes keep each other's photos; an event the store no
/// longer holds is left alone.
class EventAttachmentChanges : public QObject {
    Q_OBJECT
public:
    using Upload = std::function<QCoro::Task<AttachmentDTO>(QString groupID, QString eventID, QByteArray jpeg)>;
    using Remove = std::function<QCoro::Task<>(QString groupID, QString eventID, QString attachmentID)>;
    /// A JPEG of the image file, or none when it is no readable image.
    using Prepare = std::function<std::optional<QByteArray>(const QString& path)>;

    /// Unset functions use the shared API client and `AttachmentImages`.
    EventAttachmentChanges(
        EventsStore* store, Upload upload = {}, Remove remove = {}, Prepare prepare = {}, QObject* parent = nullptr);

    static QString unreadableImageText();

    bool uploading(const QString& eventID) const { return m_inFlight.value(eventID) > 0; }
    std::optional<QString> error(const QString& eventID) const;

    /// Prepares the file and attaches it to the event.
    QCoro::Task<> upload(EventDTO event, QString filePath);
    /// Removes one photo of the event.
    QCoro::Task<> remove(EventDTO event, AttachmentDTO attachment);

Q_SIGNALS:
    void changed();

private:
    void apply(const QString& eventID, const std::function<void(QList<AttachmentDTO>&)>& change);

    QPointer<EventsStore> m_store;
    Upload m_upload;
    Remove m_remove;
    Prepare m_prepare;
    QHash<QString, int> m_inFlight;
    QHash<QString, QString> m_errors;
};

} // namespace pennafor
