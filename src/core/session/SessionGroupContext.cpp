// The active group and its context: accounts, tags and members.
#include "core/session/Session.h"

#include "core/SettingsStore.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"
#include "core/models/AccountTagRequests.h"
#include "core/tagicons/TagIconResolver.h"

#include <QLoggingCategory>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace pennafor {

Q_DECLARE_LOGGING_CATEGORY(lcSession)

namespace {
// loadIdentity reads this same key through its own literal, so the two strings must stay equal or
// the last group is no longer found at start.
const QString kLastGroupKey = QStringLiteral("pennafor2.lastGroupID");

// The tail brings its own leading slash: "/tags" gives "/groups/", the encoded id, then "/tags".
QString groupPath(const QString& groupId, const char* tail)
{
    return QStringLiteral("/groups/") + PathEncoding::id(groupId) + QLatin1String(tail);
}
} // namespace

// Setting the id already held does nothing, not even a reload. Listeners of the signal see the new
// id while the accounts, tags and members are still the former group's; contextGroupID tells them
// apart. The load is started here but not awaited.
void Session::setActiveGroupID(const std::optional<QString>& id)
{
    if (m_activeGroupID == id)
        return;
    m_activeGroupID = id;
    // A reload still running began for the group before: what it brings is dropped.
    ++m_contextGeneration;
    Q_EMIT activeGroupIDChanged();
    SettingsStore& settings = SettingsStore::shared();
    if (id)
        settings.setValue(kLastGroupKey, *id);
    else
        settings.remove(kLastGroupKey);
    loadGroupContext();
}

QCoro::Task<> Session::reloadGroups()
{
    QPointer<Session> self(this);
    try {
        const auto groups = co_await m_api.get<QList<GroupDTO>>(QStringLiteral("/groups/my"));
        if (!self)
            co_return;
        set(m_groups, groups, &Session::groupsChanged);
        // The active group is kept if the new list still has it. With B active and a list of A and
        // C, A takes over; an empty list leaves no active group.
        const bool activeStillThere = m_activeGroupID
            && std::any_of(groups.begin(), groups.end(), [&](const GroupDTO& g) { return g.id == *m_activeGroupID; });
        if (!activeStillThere)
            setActiveGroupID(groups.isEmpty() ? std::nullopt : std::optional<QString>(groups.first().id));
    } catch (const std::exception& error) {
        if (self)
            set(m_authError, std::optional<QString>(describe(error)), &Session::authErrorChanged);
    }
}

// The parts share one error field, so a later failure replaces the text of an earlier one on
// screen, while the log keeps a line for each.
void Session::reportContextFailure(const char* part, const QString& text)
{
    set(m_authError, std::optional<QString>(text), &Session::authErrorChanged);
    qCCritical(lcSession).noquote() << "group context: the" << part << "failed to load —" << text;
}

QCoro::Task<> Session::loadGroupContext()
{
    return m_contextLoads.request();
}

QCoro::Task<> Session::fetchGroupContext()
{
    if (!m_activeGroupID)
        co_return;
    QPointer<Session> self(this);
    // Copied because the active group can change during the awaits below.
    const QString groupId = *m_activeGroupID;
    // The id alone would not do. A load for A starts as generation 5, a switch to B makes it 6 and
    // a switch back to A makes it 7: the id matches again, but 5 does not, so the old replies are
    // dropped. self is tested first, as the other tests read members.
    const quint64 generation = ++m_contextGeneration;
    // Replies of a load begun before the active group last changed are dropped.
    auto current = [&] { return self && m_contextGeneration == generation && m_activeGroupID == groupId; };

    // All three requests are started before the first await, so they run side by side and the
    // awaits below only collect them in turn. Each has its own try, so one failed part does not
    // keep the others from being stored.
    auto accounts = m_api.accounts(groupId);
    auto tags = m_api.get<QList<TagDTO>>(groupPath(groupId, "/tags"));
    auto members = m_api.members(groupId);

    try {
        auto list = co_await std::move(accounts);
        if (current())
            set(m_accounts, list, &Session::accountsChanged);
    } catch (const std::exception& error) {
        if (current())
            reportContextFailure("accounts", describe(error));
    }
    try {
        auto list = co_await std::move(tags);
        if (current()) {
            set(m_tags, list, &Session::tagsChanged);
            set(m_tagsLoadError, std::optional<QString>(), &Session::tagsLoadErrorChanged);
        }
    } catch (const std::exception& error) {
        if (current()) {
            set(m_tagsLoadError, std::optional<QString>(describe(error)), &Session::tagsLoadErrorChanged);
            reportContextFailure("tags", describe(error));
        }
    }
    try {
        auto list = co_await std::move(members);
        if (current())
            set(m_members, list, &Session::membersChanged);
    } catch (const std::exception& error) {
        if (current())
            reportContextFailure("members", describe(error));
    }
    // Loaded or failed, what the session holds is now this group's.
    if (current())
        set(m_contextGroupID, std::optional<QString>(groupId), &Session::contextGroupIDChanged);
}

std::optional<GroupDTO> Session::activeGroup() const
{
    if (!m_activeGroupID)
        return std::nullopt;
    for (const auto& group : m_groups) {
        if (group.id == *m_activeGroupID)
            return group;
    }
    return std::nullopt;
}

QList<TransactionAccountDTO> Session::activeAccounts() const
{
    QList<TransactionAccountDTO> active;
    for (const auto& a : m_accounts) {
        if (!a.archived)
            active.append(a);
    }
    return active;
}

QList<TransactionAccountDTO> Session::selectableAccounts(const std::optional<QString>& keeping) const
{
    QList<TransactionAccountDTO> offered;
    for (const auto& a : m_accounts) {
        if (!a.archived || (keeping && a.id == *keeping))
            offered.append(a);
    }
    // The stable sort keeps list order among equal ratings: ratings 3, 5, 3 come out as 5, then
    // the two 3s as they stood.
    std::stable_sort(offered.begin(), offered.end(), [](const auto& l, const auto& r) { return l.rating > r.rating; });
    return offered;
}

QList<TransactionAccountDTO> Session::selectableAccounts(const QList<std::optional<QString>>& keeping) const
{
    QList<TransactionAccountDTO> offered;
    for (const auto& a : m_accounts) {
        // An empty entry in keeping matches nothing, because it is compared with an optional that
        // holds an id.
        if (!a.archived || keeping.contains(std::optional<QString>(a.id)))
            offered.append(a);
    }
    return offered;
}

std::optional<TransactionAccountDTO> Session::account(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    for (const auto& a : m_accounts) {
        if (a.id == *id)
            return a;
    }
    return std::nullopt;
}

std::optional<TagDTO> Session::tag(const QString& id) const
{
    for (const auto& t : m_tags) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

// Ids without a loaded tag are skipped, so the result can be shorter than the input; a repeated id
// gives its name twice.
QStringList Session::tagNames(const QStringList& ids) const
{
    QStringList names;
    for (const auto& id : ids) {
        if (const auto t = tag(id))
            names.append(t->name);
    }
    // Plain code-point order, not the locale's.
    std::stable_sort(names.begin(), names.end(),
        [](const QString& l, const QString& r) { return TextRules::compareCodePoints(l, r) < 0; });
    return names;
}

QString Session::memberName(const QString& userId) const
{
    for (const auto& m : m_members) {
        // A member without a name is shown by email; an unknown id gives the dash below.
        if (m.userId == userId)
            return m.user.name.isEmpty() ? m.user.email : m.user.name;
    }
    return QStringLiteral("—");
}

// Empty when any link is missing: no account id, an account not loaded, an account without a
// currency, or a currency not in the list.
std::optional<CurrencyDTO> Session::currencyOfAccount(const std::optional<QString>& accountId) const
{
    const auto a = account(accountId);
    if (!a || !a->currencyId)
        return std::nullopt;
    for (const auto& c : m_currencies) {
        if (c.id == *a->currencyId)
            return c;
    }
    return std::nullopt;
}

std::optional<QString> Session::currencyCode(const std::optional<QString>& accountId) const
{
    const auto currency = currencyOfAccount(accountId);
    return currency ? std::optional<QString>(currency->code) : std::nullopt;
}

int Session::currencyDecimals(const std::optional<QString>& accountId) const
{
    const auto currency = currencyOfAccount(accountId);
    // A stored 0 is a present value and stays 0, as for a currency without minor units; only a
    // missing currency or digit count gives 2.
    return currency && currency->decimalDigits ? int(*currency->decimalDigits) : 2;
}

// Without an active group it returns none and sets no error. Other failures go to authError, and
// the id stays remembered for the next try with that name.
QCoro::Task<std::optional<QString>> Session::quickCreateTag(QString name, TagKind kind)
{
    if (!m_activeGroupID)
        co_return std::nullopt;
    QPointer<Session> self(this);
    // The session may be gone when the create is answered: the retry reaches
    // the client through this reference, not through the session.
    APIClient& api = m_api;
    const QString groupId = *m_activeGroupID;
    const QPair<QString, QString> key(groupId, name);
    // A failed create may have been stored with only its reply lost.
    const bool retried = m_failedQuickTagIDs.contains(key);
    SaveTagRequest request;
    request.id
        = retried ? m_failedQuickTagIDs.value(key) : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    request.groupId = groupId;
    request.name = name;
    request.kind = kind;
    // Remembered before sending, so the id is still known if the reply never comes; it is
    // forgotten only after success.
    m_failedQuickTagIDs.insert(key, request.id);
    std::optional<QString> failure;
    bool storedBefore = false;
    try {
        // The service's copy of the id is not needed: the tag keeps the one made here.
        co_await api.post<QString>(groupPath(groupId, "/tags"), request);
    } catch (const APIError& error) {
        // A 409 counts as stored only when this id was sent before; on a first try it is an
        // ordinary failure. The flag carries the case out of the handler, since C++ does not allow
        // co_await inside a catch block.
        storedBefore = retried && error.status() == 409;
        if (!storedBefore)
            failure = describe(error);
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (storedBefore) {
        // Stored by the earlier try: this one's kind is written over it.
        try {
            co_await api.put(groupPath(groupId, "/tags"), request);
        } catch (const std::exception& error) {
            failure = describe(error);
        }
    }
    if (!self)
        co_return std::nullopt;
    if (failure) {
        set(m_authError, failure, &Session::authErrorChanged);
        co_return std::nullopt;
    }
    m_failedQuickTagIDs.remove(key);
    // Awaited so that the reload has ended before the caller gets the id and looks the tag up.
    co_await loadGroupContext();
    co_return request.id;
}

} // namespace pennafor

// ---- Icons: shown unless the user's preferences turned them off.

namespace pennafor {

namespace {
TagIconResolver::IconTag iconTag(const TagDTO& tag)
{
    return { tag.id, tag.name, tag.icon, tag.isPriorityIcon };
}

// An empty icon string counts as no icon.
std::optional<QString> ownIcon(const TagDTO& tag)
{
    if (tag.icon && !tag.icon->isEmpty())
        return tag.icon;
    return std::nullopt;
}
} // namespace

// Icons show until preferences are loaded, and after that unless the value is false.
bool Session::showsTagIcons() const
{
    return !(m_preferences && m_preferences->showTagIcons == false);
}

std::optional<QString> Session::eventIcon(const QStringList& tagIds) const
{
    if (!showsTagIcons())
        return std::nullopt;
    QList<TagIconResolver::IconTag> found;
    for (const auto& id : tagIds) {
        if (const auto t = tag(id))
            found.append(iconTag(*t));
    }
    return TagIconResolver::resolve(found);
}

// Candidates come in the order of m_tags, whereas eventIcon passes them in the order of the ids
// given. Tags sharing a name are all passed on.
std::optional<QString> Session::eventIconForTagNames(const QStringList& tagNames) const
{
    if (!showsTagIcons())
        return std::nullopt;
    const QSet<QString> names(tagNames.begin(), tagNames.end());
    QList<TagIconResolver::IconTag> found;
    for (const auto& t : m_tags) {
        if (names.contains(t.name))
            found.append(iconTag(t));
    }
    return TagIconResolver::resolve(found);
}

std::optional<QString> Session::tagIcon(const std::optional<QString>& tagId) const
{
    if (!tagId || !showsTagIcons())
        return std::nullopt;
    const auto t = tag(*tagId);
    return t ? ownIcon(*t) : std::nullopt;
}

// The first tag with the name decides, even if it has no icon and a later namesake does.
std::optional<QString> Session::tagIconNamed(const QString& name) const
{
    if (!showsTagIcons())
        return std::nullopt;
    for (const auto& t : m_tags) {
        if (t.name == name)
            return ownIcon(t);
    }
    return std::nullopt;
}

} // namespace pennafor
