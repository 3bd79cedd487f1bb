/*
 * Applies the user's edits to a receipt draft held in memory: event subjects, amounts, tags and
 * removals. Event edits find their target by id, and an unknown id leaves the events as they are.
 * Changing an amount or removing an event also raises `resplit`. A tag made by hand is kept in
 * `newTags` and events refer to it by id, so `usedNewTags` can later leave out those that no event
 * carries.
 */
#include "core/receipts/ReceiptDraft.h"

#include "core/TextRules.h"

namespace pennafor {

namespace {

// The result points into the list itself, so it holds only until events are next added or removed.
DraftEvent* find(QList<DraftEvent>& events, const QString& id)
{
    for (DraftEvent& e : events) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

} // namespace

void ReceiptDraft::setEventSubject(const QString& eventID, const QString& text)
{
    if (DraftEvent* e = find(events, eventID)) {
        e->subject = text;
        // An edit counts as the user's check of the field, so its review mark goes even when the
        // text stays the same.
        e->check.removeAll(ReviewField::Subject);
    }
}

void ReceiptDraft::setEventAmount(const QString& eventID, const QString& text)
{
    resplit = true;
    if (DraftEvent* e = find(events, eventID)) {
        e->amountText = digitsOnly(text);
        e->check.removeAll(ReviewField::Amount);
    }
}

void ReceiptDraft::removeEvent(const QString& eventID)
{
    events.removeIf([&](const DraftEvent& e) { return e.id == eventID; });
    resplit = true;
    // Only a draft that holds a deletion list records the id; `batchUpdateRequest` sends that
    // list.
    if (deletedEventIds)
        deletedEventIds->append(eventID);
}

void ReceiptDraft::toggleEventTag(const QString& eventID, const QString& tagID)
{
    DraftEvent* e = find(events, eventID);
    if (!e)
        return;
    if (e->tagIds.contains(tagID))
        e->tagIds.removeAll(tagID);
    else
        e->tagIds.append(tagID);
}

void ReceiptDraft::addTagToAll(const QString& tagID)
{
    for (DraftEvent& e : events) {
        if (!e.tagIds.contains(tagID))
            e.tagIds.append(tagID);
    }
}

// A tag that even one event lacks is first given to all; only one that every event carries is
// taken away.
void ReceiptDraft::toggleTagForAll(const QString& tagID)
{
    if (tagsOnEveryEvent().contains(tagID)) {
        for (DraftEvent& e : events)
            e.tagIds.removeAll(tagID);
    } else {
        addTagToAll(tagID);
    }
}

// Returns the id to use for a typed name, looking first in `tags`, then among the draft's own new
// tags, and making one only when both fail. Case and outer blanks are ignored, so " Food " finds
// "food", and a match is reused whatever its kind.
std::optional<QString> ReceiptDraft::ensureTag(
    const QList<TagDTO>& tags, const QString& name, TagKind kind, const NewID& newID)
{
    const QString trimmed = TextRules::trimHorizontal(name);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString key = trimmed.toLower();
    for (const TagDTO& tag : tags) {
        if (TextRules::trimHorizontal(tag.name).toLower() == key)
            return tag.id;
    }
    for (const DraftTag& tag : newTags) {
        if (tag.name.toLower() == key)
            return tag.id;
    }
    DraftTag tag { newID(), trimmed, std::nullopt, kind };
    newTags.append(tag);
    return tag.id;
}

// Only the first event's tags can be shared by all, so they alone are tested, and the result keeps
// their order: [a, b] and [b, c] give [b].
QStringList ReceiptDraft::tagsOnEveryEvent() const
{
    if (events.isEmpty())
        return {};
    QStringList shared;
    for (const QString& tag : events.first().tagIds) {
        const bool everywhere = std::all_of(
            events.begin() + 1, events.end(), [&](const DraftEvent& e) { return e.tagIds.contains(tag); });
        if (everywhere)
            shared.append(tag);
    }
    return shared;
}

bool ReceiptDraft::allHidden() const
{
    // `all_of` is true for an empty list, so a draft without events is ruled out first.
    return !events.isEmpty() && std::all_of(events.begin(), events.end(), [](const DraftEvent& e) { return e.hidden; });
}

QList<DraftTag> ReceiptDraft::usedNewTags() const
{
    QList<DraftTag> used;
    for (const DraftTag& tag : newTags) {
        const bool carried
            = std::any_of(events.begin(), events.end(), [&](const DraftEvent& e) { return e.tagIds.contains(tag.id); });
        if (carried)
            used.append(tag);
    }
    return used;
}

// Keeps number characters of any script, points and commas; signs, blanks and letters go, so
// "-1,234.50 kr" becomes "1,234.50".
QString ReceiptDraft::digitsOnly(const QString& text)
{
    QString kept;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isNumber(c) || c == U'.' || c == U',')
            kept.append(QString::fromUcs4(&c, 1));
    }
    return kept;
}

} // namespace pennafor
