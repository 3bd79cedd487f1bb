/*
 * Holds the choices for a PDF report and turns them into a request path and a file name. `seed()`
 * and the setters store a choice and emit `changed`. `activeKind()` settles which report the
 * choices amount to, and both `requestPath()` and `defaultName()` go by it, so the file is named
 * after the report requested. `render()` builds the path first and then leaves the request, the
 * busy state and errors to `renderFile()`.
 */
#include "features/Reports/ReportExport.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"
#include "core/session/Session.h"

#include <algorithm>

namespace pennafor {

QList<TransactionAccountDTO> ReportContext::activeAccounts() const
{
    QList<TransactionAccountDTO> active;
    for (const auto& account : accounts) {
        if (!account.archived)
            active.append(account);
    }
    return active;
}

QString ReportExport::Kind::title() const
{
    switch (type) {
    case ReportType::Tag:
        return tr("Tag report — %1").arg(TextRules::isolated(tagName));
    case ReportType::Insights:
        return tr("Insights report");
    case ReportType::Events:
        break;
    }
    return tr("Events report");
}

// Goes into the file name, so unlike `title()` it is not translated.
QString ReportExport::Kind::word() const
{
    switch (type) {
    case ReportType::Tag:
        return QStringLiteral("tag");
    case ReportType::Insights:
        return QStringLiteral("insights");
    case ReportType::Events:
        break;
    }
    return QStringLiteral("events");
}

ReportExport::ReportExport(APIClient& api, QObject* parent)
    : ExportRendering(parent)
    , m_api(api)
{
    // One reading of the clock serves both dates, so they agree even at midnight. This range of a
    // month back holds until `seed()`, a preset or a setter replaces it; `addMonths()` shortens
    // the day where needed, so 31 March gives the last day of February.
    const QDateTime now = QDateTime::currentDateTime();
    m_from = now.date().addMonths(-1);
    m_to = now.date();
}

// The chosen tag and accounts stay as they are; `activeKind()` looks the tag up in the new list
// when it is next asked.
void ReportExport::setContext(ReportContext context)
{
    m_context = std::move(context);
    Q_EMIT changed();
}

void ReportExport::seed(const Navigator::ExportSheet& request, const QDateTime& now)
{
    using Request = Navigator::ExportSheet::Kind;
    switch (request.kind) {
    case Request::Tag:
        m_reportType = ReportType::Tag;
        m_selectedTagID = request.id;
        break;
    case Request::Insights:
        m_reportType = ReportType::Insights;
        break;
    case Request::Day:
    case Request::Events:
    case Request::Data:
        m_reportType = ReportType::Events;
        break;
    }
    // A readable day becomes both ends of the range. The early return matters: `applyPreset()`
    // would replace the requested day with today. A day that cannot be read falls through to the
    // preset in force.
    if (request.kind == Request::Day) {
        if (const auto day = Format::wireDay().day(request.day)) {
            m_from = *day;
            m_to = *day;
            m_rangePreset = RangePreset::Day;
            Q_EMIT changed();
            return;
        }
    }
    if (request.kind == Request::Tag)
        m_rangePreset = RangePreset::Month;
    applyPreset(now);
}

// On 14 May, Day gives 14 to 14 May, Month 1 to 14 May and Year 1 January to 14 May: the range
// ends today, not at the end of the period.
void ReportExport::applyPreset(const QDateTime& now)
{
    const QDate today = now.date();
    switch (m_rangePreset) {
    case RangePreset::Day:
        m_from = today;
        break;
    case RangePreset::Month:
        m_from = QDate(today.year(), today.month(), 1);
        break;
    case RangePreset::Year:
        m_from = QDate(today.year(), 1, 1);
        break;
    case RangePreset::Custom:
        // Returns before "To" is set, so both dates stay, but still signals because the preset
        // itself may have changed.
        Q_EMIT changed();
        return;
    }
    m_to = today;
    Q_EMIT changed();
}

void ReportExport::setReportType(ReportType type)
{
    m_reportType = type;
    Q_EMIT changed();
}

void ReportExport::setSelectedTagID(std::optional<QString> id)
{
    // An empty id counts as no tag, since `canExport()` only asks whether there is one.
    if (id && id->isEmpty())
        id.reset();
    m_selectedTagID = std::move(id);
    Q_EMIT changed();
}

void ReportExport::setFrom(QDate day)
{
    // A start after the end stays as set: the service judges the pair.
    m_from = day;
    Q_EMIT changed();
}

void ReportExport::setTo(QDate day)
{
    m_to = day;
    Q_EMIT changed();
}

void ReportExport::choosePreset(RangePreset preset, const QDateTime& now)
{
    m_rangePreset = preset;
    applyPreset(now);
}

void ReportExport::setIncludeHidden(bool include)
{
    m_includeHidden = include;
    Q_EMIT changed();
}

void ReportExport::setAccountID(std::optional<QString> id)
{
    m_accountID = std::move(id);
    Q_EMIT changed();
}

void ReportExport::setTagAccountIDs(QSet<QString> ids)
{
    m_tagAccountIDs = std::move(ids);
    Q_EMIT changed();
}

ReportExport::Kind ReportExport::activeKind() const
{
    switch (m_reportType) {
    case ReportType::Events:
        return { ReportType::Events, {}, {} };
    case ReportType::Insights:
        return { ReportType::Insights, {}, {} };
    case ReportType::Tag:
        break;
    }
    // A tag that is not chosen, or not among the context's tags, gives the events report instead.
    if (m_selectedTagID) {
        for (const TagDTO& tag : m_context.tags) {
            if (tag.id == *m_selectedTagID)
                return { ReportType::Tag, tag.id, tag.name };
        }
    }
    return { ReportType::Events, {}, {} };
}

QString ReportExport::kindHint() const
{
    switch (m_reportType) {
    case ReportType::Insights:
        return tr("The analytics canvas as a document — categories, flow, patterns.");
    case ReportType::Tag:
        return tr("One tag's story: totals, daily spend, partners, top events.");
    case ReportType::Events:
        break;
    }
    return tr("Every event in the range, day by day, with totals.");
}

QList<TagDTO> ReportExport::sortedTags() const
{
    QList<TagDTO> tags = m_context.tags;
    // Comparing composed forms makes an "é" typed as one character equal to one typed as letter
    // plus accent, and the stable sort keeps such ties in list order. Full code points are
    // compared because UTF-16 units would put characters above U+FFFF before some below it.
    // Capitals come first: "Zoo" (90) precedes "apple" (97).
    std::stable_sort(tags.begin(), tags.end(), [](const TagDTO& a, const TagDTO& b) {
        const QList<uint> left = a.name.normalized(QString::NormalizationForm_C).toUcs4();
        const QList<uint> right = b.name.normalized(QString::NormalizationForm_C).toUcs4();
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
    return tags;
}

bool ReportExport::canExport() const
{
    return !isBusy() && !(m_reportType == ReportType::Tag && !m_selectedTagID);
}

std::optional<QString> ReportExport::requestPath(const QString& locale) const
{
    if (!m_context.groupID)
        return std::nullopt;
    const Kind kind = activeKind();
    const QString base
        = QStringLiteral("/groups/") + PathEncoding::id(*m_context.groupID) + QStringLiteral("/reporting/");
    // The range opens the query with "?", so whatever is added after it must start with "&".
    const QString range = QStringLiteral("/pdf?from=") + PathEncoding::queryValue(Format::wireDay().format(m_from))
        + QStringLiteral("&to=") + PathEncoding::queryValue(Format::wireDay().format(m_to));
    QString path;
    switch (kind.type) {
    case ReportType::Events:
        path = base + QStringLiteral("events") + range;
        break;
    case ReportType::Insights:
        path = base + QStringLiteral("insights") + range;
        if (m_accountID)
            path += QStringLiteral("&accountId=") + PathEncoding::queryValue(*m_accountID);
        break;
    case ReportType::Tag:
        path = base + QStringLiteral("tags/") + PathEncoding::id(kind.tagID) + range;
        // Every account of the group chosen is the same as no filter.
        if (!m_tagAccountIDs.isEmpty() && m_tagAccountIDs.size() != m_context.accounts.size()) {
            // A set has no fixed order, so sorting makes the same choice give the same path. With
            // three accounts in the group, choosing two adds `accountIds` twice; choosing three,
            // or none, adds nothing. Archived accounts count towards the three.
            QStringList ids(m_tagAccountIDs.begin(), m_tagAccountIDs.end());
            ids.sort();
            for (const QString& id : ids)
                path += QStringLiteral("&accountIds=") + PathEncoding::queryValue(id);
        }
        break;
    }
    path += QStringLiteral("&includeHidden=") + (m_includeHidden ? QStringLiteral("true") : QStringLiteral("false"));
    path += QStringLiteral("&locale=") + PathEncoding::queryValue(locale);
    return path;
}

QString ReportExport::defaultName() const
{
    return QStringLiteral("pennafor2-") + activeKind().word() + QLatin1Char('-') + Format::wireDay().format(m_from)
        + QLatin1Char('-') + Format::wireDay().format(m_to) + QStringLiteral(".pdf");
}

QCoro::Task<> ReportExport::render(QString locale)
{
    const std::optional<QString> path = requestPath(locale);
    // Without a group, or while another export is under way, this ends quietly with no signal.
    // Nothing suspends between this check and `renderFile()` setting its flag, so two calls cannot
    // both get through.
    if (!path || isBusy())
        co_return;
    // The reference to `path` stays valid because it lives in this coroutine's frame, which lasts
    // until the awaited `renderFile()` is done.
    const auto send = [this, &path] { return m_api.bytes(*path, QByteArrayLiteral("GET")); };
    co_await renderFile(send, ExportedFile::ContentType::Pdf);
}

} // namespace pennafor
