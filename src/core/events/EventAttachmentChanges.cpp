/*
 * Sends photo uploads and removals for events and carries the results over into the events store.
 * upload() and remove() are coroutines with the same course: await the request, stop if this
 * object is gone, then either record an error for the event or change its attachment list through
 * apply(), and emit changed(). The counts and errors are keyed by event id, so work on several
 * events can overlap.
 */
#include "core/events/EventAttachmentChanges.h"

#include "core/api/APIClient.h"
#include "core/attachments/AttachmentImages.h"
#include "core/events/EventsStore.h"
#include "core/session/Session.h"

#include <QCoreApplication>

namespace pennafor {

EventAttachmentChanges::EventAttachmentChanges(
    EventsStore* store, Upload upload, Remove remove, Prepare prepare, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_upload(std::move(upload))
    , m_remove(std::move(remove))
    , m_prepare(std::move(prepare))
{
    if (!m_upload)
        m_upload = [](QString g, QString e, QByteArray jpeg) {
            return APIClient::shared().uploadAttachment(std::move(g), std::move(e), std::move(jpeg));
        };
    if (!m_remove)
        m_remove = [](QString g, QString e, QString a) {
            return APIClient::shared().deleteAttachment(std::move(g), std::move(e), std::move(a));
        };
    if (!m_prepare)
        m_prepare = [](const QString& path) { return AttachmentImages::preparedJPEG(path, 2000); };
}

QString EventAttachmentChanges::unreadableImageText()
{
    return QCoreApplication::translate("EventAttachmentChanges", "That file couldn't be read as an image.");
}

std::optional<QString> EventAttachmentChanges::error(const QString& eventID) const
{
    const auto found = m_errors.constFind(eventID);
    if (found == m_errors.constEnd())
        return std::nullopt;
    return *found;
}

void EventAttachmentChanges::apply(const QString& eventID, const std::function<void(QList<AttachmentDTO>&)>& change)
{
    // The store is held weakly and may have been destroyed while a request ran.
    if (!m_store)
        return;
    // Looked up again here instead of using the event given to upload() or remove(), which may be
    // outdated after the await.
    const EventDTO* current = m_store->event(eventID);
    if (!current)
        return; // an upsert would count it as a new event
    EventDTO copy = *current;
    // An event without an attachment list starts from an empty one, so a first photo can be added.
    QList<AttachmentDTO> list = copy.attachments.value_or(QList<AttachmentDTO> {});
    change(list);
    copy.attachments = list;
    m_store->upsert(copy);
}

QCoro::Task<> EventAttachmentChanges::upload(EventDTO event, QString filePath)
{
    const QString id = event.id;
    // Counted before the first signal, so listeners already see the event as uploading.
    m_inFlight[id] += 1;
    m_errors.remove(id);
    Q_EMIT changed();
    QPointer<EventAttachmentChanges> self(this);
    // Runs before any suspension, so the caller waits while the image is prepared.
    const std::optional<QByteArray> jpeg = m_prepare(filePath);
    std::optional<AttachmentDTO> added;
    std::optional<QString> failure;
    // An unreadable file sends nothing but still passes through the common end below, where the
    // count is lowered again.
    if (!jpeg) {
        failure = unreadableImageText();
    } else {
        try {
            auto request = m_upload(event.groupId, id, *jpeg);
            added = co_await request;
        } catch (const std::exception& e) {
            failure = Session::describe(e);
        }
    }
    if (!self)
        co_return;
    if (added)
        apply(id, [&added](QList<AttachmentDTO>& list) { list.append(*added); });
    if (failure)
        m_errors.insert(id, *failure);
    // Of two overlapping uploads, the first to finish lowers 2 to 1 and uploading() stays true;
    // the second reaches 0 and removes the entry.
    if (--m_inFlight[id] <= 0)
        m_inFlight.remove(id);
    Q_EMIT changed();
}

QCoro::Task<> EventAttachmentChanges::remove(EventDTO event, AttachmentDTO attachment)
{
    // Removals are not counted in m_inFlight, so uploading() does not report them.
    QPointer<EventAttachmentChanges> self(this);
    std::optional<QString> failure;
    try {
        auto request = m_remove(event.groupId, event.id, attachment.id);
        co_await request;
    } catch (const std::exception& e) {
        failure = Session::describe(e);
    }
    if (!self)
        co_return;
    if (failure) {
        m_errors.insert(event.id, *failure);
    } else {
        // The cached image and the list entry go only after the request succeeded; on failure the
        // photo stays in the event.
        AttachmentImages::shared().removeCached(attachment.id);
        apply(event.id, [&attachment](QList<AttachmentDTO>& list) {
            // Matches by id within the store's current list, so photos added in the meantime are
            // kept.
            list.removeIf([&attachment](const AttachmentDTO& a) { return a.id == attachment.id; });
        });
    }
    Q_EMIT changed();
}

} // namespace pennafor
