/*
 * Flattens one event record, in any of four reply shapes, into an EventRowModel of texts, ids and
 * amounts for display. make() picks the branch by the variant's type, resolves names, tags and
 * icons through the session when there is one, and settles which base currency the row is stated
 * in. The steps common to all records follow: sorting the tags, naming the member and cutting long
 * texts. Nothing outlives a call here but the collators each thread keeps for sorting.
 */
#include "core/events/EventRowModel.h"

#include "core/IcuSupport.h"
#include "core/TextRules.h"
#include "core/events/FeedSession.h"

#include <unicode/coll.h>

#include <algorithm>
#include <memory>

namespace pennafor {

namespace {

// When the session finds no account for the id, the row shows a dash instead of a blank text.
QString accountName(const FeedSession& session, const std::optional<QString>& id)
{
    const auto a = session.account(id);
    return a ? a->name : QStringLiteral("—");
}

// Ids the session cannot resolve are dropped, as there is no name to show for them; named() works
// the other way round and keeps each name even without an id.
QList<EventRowModel::Tag> tagsFromIDs(const QStringList& ids, const FeedSession* session)
{
    QList<EventRowModel::Tag> tags;
    if (!session)
        return tags;
    for (const auto& id : ids) {
        if (const auto t = session->tag(id))
            tags.append(EventRowModel::Tag { id, t->name });
    }
    return tags;
}

// Sorts in place by the locale's own alphabet. Both sorts are stable, so tags with equal names
// keep the order they came in.
void sortByName(QList<EventRowModel::Tag>& tags, const QLocale& locale)
{
    if (tags.size() < 2)
        return;
    // Every row model sorts its tags: the collator is kept per locale.
    thread_local IcuSupport::Kept<icu::Collator> kept(4);
    const icu::Collator* collator = kept.get(IcuSupport::localeKey(locale), [&locale] {
        // ICU reports failure through the status and does not throw. A failed creation gives null,
        // which leads to the plain sort below.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(IcuSupport::locale(locale), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    });
    if (!collator) {
        // Without a collator, names compare by UTF-16 code units: "Zoo" comes before "apple",
        // since Z is 0x5A and a is 0x61.
        std::stable_sort(tags.begin(), tags.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return;
    }
    std::stable_sort(tags.begin(), tags.end(), [collator](const auto& a, const auto& b) {
        UErrorCode s = U_ZERO_ERROR;
        // QString and ICU both count in UTF-16 units, so the sizes pass straight through. Equal
        // names must answer false here, as the sort needs a strict order; hence the test for
        // UCOL_LESS alone.
        return collator->compare(reinterpret_cast<const char16_t*>(a.name.utf16()), int32_t(a.name.size()),
                   reinterpret_cast<const char16_t*>(b.name.utf16()), int32_t(b.name.size()), s)
            == UCOL_LESS;
    });
}

/// The base currency's amount the service computed, unless the row is in the base currency.
std::optional<double> serverBase(const EventRowModel& m, double base)
{
    // Reads both currencies from the model, so a caller must set them first. Two absent currencies
    // compare equal and give none as well.
    return m.currency == m.baseCurrency ? std::nullopt : std::optional<double>(base);
}

/// Converted here; absent for a transfer, in the base currency, or without a way to convert.
std::optional<double> convertedBase(const EventRowModel& m, const FeedSession* session, bool transfer)
{
    // An absent row currency still differs from a known base currency, so it goes on to toBase(),
    // whose answer is passed on as it is.
    if (!session || !m.baseCurrency || m.currency == m.baseCurrency || transfer)
        return std::nullopt;
    return session->toBase(m.amount, m.currency);
}

// Folds an empty text into an absent one, so a row has a single form of "no notes" to test for.
std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

/// The model's texts as a row shows them, once they have found what they
/// name (an account, a member, a tag by its name): a character of thousands
/// of marks would take seconds at each layout and paint. Tag names stay
/// whole: a chip's colour and icon follow the name, and TagView cuts what it
/// draws of it.
void shorten(EventRowModel& m)
{
    const auto shown = [](std::optional<QString>& text) {
        if (text)
            text = TextRules::shownCharacters(*text);
    };
    m.subject = TextRules::shownCharacters(m.subject);
    shown(m.notes);
    m.accountText = TextRules::shownCharacters(m.accountText);
    shown(m.memberName);
    shown(m.partnerName);
}

} // namespace

QString EventRowModel::piecesLabel(const std::optional<qint64>& quantity, const QLocale& locale)
{
    if (!quantity || *quantity < 2)
        return {};
    // Should the locale give no digits, plain ones stand in; otherwise the label would be a lone
    // multiplication sign.
    QString digits = locale.toString(*quantity);
    if (digits.isEmpty())
        digits = QString::number(*quantity);
    return digits + QChar(0x00D7);
}

QList<EventRowModel::Tag> EventRowModel::named(const QStringList& names, const FeedSession* session)
{
    QList<Tag> tags;
    const QList<TagDTO> known = session ? session->tags() : QList<TagDTO> {};
    for (const auto& name : names) {
        std::optional<QString> id;
        for (const auto& t : known) {
            // The match is exact, case included: "Food" does not find a tag called "food", and the
            // entry then stays without an id.
            if (t.name == name) {
                id = t.id;
                break;
            }
        }
        tags.append(Tag { id, name });
    }
    return tags;
}

// Within each branch the two currencies are set before the base amount, because serverBase() and
// convertedBase() read them from the model. Keep that order when adding a field or a record type.
EventRowModel EventRowModel::make(
    const Source& source, const FeedSession* session, const QLocale& locale, const std::optional<QString>& replyBase)
{
    EventRowModel m;
    const QList<GroupUserDTO> members = session ? session->members() : QList<GroupUserDTO> {};
    // Converted here: into the session's base currency, now. Converted by the
    // service: into the base currency in force when the reply was fetched.
    const std::optional<QString> sessionBase = session ? session->baseCurrency() : std::nullopt;
    // With a reply fetched under EUR and a session now on USD, a top event's base amount is
    // labelled EUR, while an EventDTO's is converted to USD.
    const std::optional<QString> fetchedBase = replyBase && !replyBase->isEmpty() ? replyBase : sessionBase;
    const bool partners = members.size() >= 2;
    // A reply's record without a currency code is in the reply's base currency.
    auto topCurrency = [&](const QString& code) { return code.isEmpty() ? fetchedBase : std::optional<QString>(code); };
    // For records that name their account without giving its id. When two accounts share a name,
    // the first in the session's list wins.
    auto accountByName = [&](const QString& name) -> std::optional<QString> {
        if (!session)
            return std::nullopt;
        const QList<TransactionAccountDTO> accounts = session->accounts();
        for (const auto& a : accounts) {
            if (a.name == name)
                return a.id;
        }
        return std::nullopt;
    };

    if (const auto* e = std::get_if<EventDTO>(&source)) {
        m.id = e->id;
        m.subject = e->subject;
        m.forDate = e->forDate;
        m.amount = e->amount;
        m.notes = e->notes.isEmpty() ? std::nullopt : std::optional<QString>(e->notes);
        m.createdOn = e->createdOn;
        m.isTransfer = e->isTransfer();
        m.baseCurrency = sessionBase;
        // The currency comes from the event's account, so without a session it is unknown and the
        // amount stays unconverted.
        m.currency = session ? session->currencyCode(e->transactionAccountId) : std::nullopt;
        m.baseAmount = convertedBase(m, session, m.isTransfer);
        // A transfer touches two accounts, so no single id stands for it; the text below names
        // both.
        m.accountID = m.isTransfer ? std::nullopt : std::optional<QString>(e->transactionAccountId);
        if (session) {
            if (m.isTransfer) {
                // A side without an id of its own falls back to the event's account: with no
                // source, target B and event account A, the text reads A → B.
                const QString from = e->transferFromAccountId.value_or(e->transactionAccountId);
                const QString to = e->transferToAccountId.value_or(e->transactionAccountId);
                m.accountText = TextRules::isolated(accountName(*session, from)) + QStringLiteral(" → ")
                    + TextRules::isolated(accountName(*session, to));
            } else {
                m.accountText = accountName(*session, e->transactionAccountId);
            }
        }
        m.userID = e->userId;
        if (session && partners && !e->userId.isEmpty())
            m.partnerName = session->memberName(e->userId);
        m.tags = tagsFromIDs(e->tags, session);
        m.iconID = session ? session->eventIcon(e->tags) : std::nullopt;
        m.isHidden = e->isHidden;
        m.pieces = m.isTransfer ? QString() : piecesLabel(e->measures ? e->measures->quantity : std::nullopt, locale);
        m.attachments = e->attachments.value_or(QList<AttachmentDTO> {});
    } else if (const auto* t = std::get_if<TopEventDTO>(&source)) {
        m.id = t->id;
        m.subject = t->subject;
        m.forDate = t->forDate;
        m.amount = t->amount;
        m.notes = nonEmpty(t->notes);
        m.baseCurrency = fetchedBase;
        m.currency = topCurrency(t->currencyCode);
        m.baseAmount = serverBase(m, t->baseAmount);
        // The lookup may find nothing; the text on the next line comes from the record itself, so
        // the name still shows.
        m.accountID = accountByName(t->accountName);
        m.accountText = t->accountName;
        if (partners) {
            m.partnerName = t->partnerName;
            // The record names the partner without an id. The first member of that name supplies
            // the user id; with no match it stays absent, and so do the member name and colour ids
            // set at the end.
            if (m.partnerName) {
                for (const auto& member : members) {
                    if (member.user.name == *m.partnerName) {
                        m.userID = member.userId;
                        break;
                    }
                }
            }
        }
        m.tags = named(t->tagNames, session);
        m.iconID = session ? session->eventIconForTagNames(t->tagNames) : std::nullopt;
        m.isHidden = t->isHidden;
        m.pieces = piecesLabel(t->quantity, locale);
    } else if (const auto* r = std::get_if<RecentEventDTO>(&source)) {
        m.id = r->id;
        m.subject = r->subject;
        m.forDate = r->forDate;
        m.amount = r->amount;
        m.baseCurrency = sessionBase;
        // A missing code means the reply's currency, while the conversion aims at the session's.
        // Fetched under EUR with the session now on USD, an uncoded 10 is taken as 10 EUR and
        // converted to USD.
        m.currency = topCurrency(r->currencyCode);
        m.isTransfer = r->isTransfer;
        m.baseAmount = convertedBase(m, session, r->isTransfer);
        m.accountID = accountByName(r->accountName);
        m.accountText = r->accountName;
        m.tags = named(r->tagNames, session);
        m.iconID = session ? session->eventIconForTagNames(r->tagNames) : std::nullopt;
        m.isHidden = r->isHidden;
        m.pieces = r->isTransfer ? QString() : piecesLabel(r->quantity, locale);
    } else if (const auto* i = std::get_if<TagTransactionItem>(&source)) {
        m.id = i->id;
        m.subject = i->subject;
        m.forDate = i->forDate;
        m.amount = i->amount;
        m.notes = nonEmpty(i->notes);
        m.baseCurrency = fetchedBase;
        m.currency = topCurrency(i->currencyCode);
        // The base figure takes its sign from the amount: -12 with an amountBase of 10 gives -10.
        // In the base currency itself it stays absent, as in serverBase().
        if (m.currency != m.baseCurrency)
            m.baseAmount = i->amount < 0 ? -i->amountBase : i->amountBase;
        m.accountID = i->accountId;
        if (session)
            m.accountText = accountName(*session, i->accountId);
        m.tags = tagsFromIDs(i->tagIds, session);
        m.iconID = session ? session->eventIcon(i->tagIds) : std::nullopt;
        m.pieces = piecesLabel(i->quantity, locale);
    }

    // Tags arrive here in the record's order from each branch, so one sort serves them all.
    sortByName(m.tags, locale);
    if (m.userID && session) {
        m.memberName = session->memberName(*m.userID);
        QStringList ids;
        for (const auto& member : members)
            ids.append(member.userId);
        m.partnerColorMembers = ids;
    }
    shorten(m);
    return m;
}

} // namespace pennafor
