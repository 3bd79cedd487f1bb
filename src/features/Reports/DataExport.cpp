#include "features/Reports/DataExport.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/session/Session.h"

#include <QPointer>

#include <algorithm>

namespace pennafor {

namespace {

constexpr QStringView kPackagePrefix = u"pennafor2-";
constexpr QStringView kPackageExtension = u".kvpk";
/// The most UTF-8 bytes a file name may take on the common file systems.
constexpr qsizetype kFileNameBytes = 255;
/// What the slug leaves of them: the prefix, "-", a yyyy-MM-dd day and the extension are ASCII.
constexpr qsizetype kSlugBytes = kFileNameBytes - kPackagePrefix.size() - 1 - 10 - kPackageExtension.size();
constexpr qsizetype kSlugCharacters = 40;

} // namespace

DataExport::DataExport(APIClient& api, QObject* parent)
    : ExportRendering(parent)
    , m_api(api)
{ }

QCoro::Task<> DataExport::loadGroups()
{
    QPointer<DataExport> self(this);
    QList<ExportableGroupDTO> groups;
    try {
        auto request = m_api.get<QList<ExportableGroupDTO>>(QStringLiteral("/users/me/export/groups"));
        groups = co_await request;
    } catch (const std::exception&) {
        groups.clear();
    }
    if (!self)
        co_return;
    m_groups = groups;
    m_groupsLoaded = true;
    m_selected.clear();
    for (const auto& group : m_groups) {
        if (group.canExport)
            m_selected.insert(group.id);
    }
    Q_EMIT changed();
}

void DataExport::setChosen(const QString& groupID, bool chosen)
{
    if (chosen)
        m_selected.insert(groupID);
    else
        m_selected.remove(groupID);
    Q_EMIT changed();
}

void DataExport::choose(const QString& groupID)
{
    m_selected = { groupID };
    Q_EMIT changed();
}

void DataExport::setFormat(const QString& format)
{
    if (format == m_format)
        return;
    m_format = format;
    if (isPackage() && m_selected.size() >= 2) {
        for (const auto& group : m_groups) {
            if (m_selected.contains(group.id)) {
                m_selected = { group.id };
                break;
            }
        }
    }
    Q_EMIT changed();
}

void DataExport::setIncludeAttachments(bool include)
{
    m_includeAttachments = include;
    Q_EMIT changed();
}

void DataExport::setIncludeHidden(bool include)
{
    m_includeHidden = include;
    Q_EMIT changed();
}

void DataExport::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT changed();
}

void DataExport::setPasswordRevealed(bool revealed)
{
    m_passwordRevealed = revealed;
    Q_EMIT changed();
}

bool DataExport::canExport() const
{
    if (isPackage())
        return m_selected.size() == 1 && TextRules::characterCount(m_password) >= 8;
    return !m_selected.isEmpty();
}

DataExportRequest DataExport::request() const
{
    DataExportRequest request;
    request.groupIds = QStringList(m_selected.begin(), m_selected.end());
    request.format = m_format;
    request.includeAttachments = m_includeAttachments;
    request.includeHidden = m_includeHidden;
    if (!m_password.isEmpty())
        request.archivePassword = m_password;
    return request;
}

QString DataExport::defaultName(QDate today) const
{
    return isPackage() ? packageFileName(today) : archiveFileName(today);
}

QString DataExport::packageFileName(QDate today) const
{
    QString source;
    for (const auto& group : m_groups) {
        if (m_selected.contains(group.id)) {
            source = group.name;
            break;
        }
    }
    return kPackagePrefix + slug(source) + QLatin1Char('-') + Format::wireDay().format(today) + kPackageExtension;
}

QString DataExport::archiveFileName(QDate today)
{
    return QStringLiteral("pennafor2-export-") + Format::wireDay().format(today) + QStringLiteral(".zip");
}

namespace {

bool isLetterOrNumber(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c);
}

/// Whether a user-perceived character is a letter or a number as a whole: it begins with one, and
/// the rest only shapes it (marks, and the joiners of a conjunct or a chillu). A letter that takes
/// the character after it into its cluster (a prepended letter) does not make that one a letter.
bool isWholeLetterOrNumber(const QList<uint>& codePoints)
{
    if (codePoints.isEmpty() || !isLetterOrNumber(codePoints.first()))
        return false;
    return std::all_of(codePoints.begin(), codePoints.end(),
        [](uint c) { return isLetterOrNumber(c) || QChar::isMark(c) || c == 0x200C || c == 0x200D; });
}

QString trimDashes(QString text)
{
    while (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('-')))
        text.chop(1);
    return text;
}

} // namespace

QString DataExport::slug(const QString& name)
{
    QString text;
    const auto append = [&text](QStringView piece) {
        // Runs of dashes collapse to one.
        if (piece == u"-" && text.endsWith(QLatin1Char('-')))
            return;
        text.append(piece);
    };
    for (const QStringView cluster : TextRules::characters(name)) {
        const QList<uint> codePoints = cluster.toUcs4();
        if (isWholeLetterOrNumber(codePoints)) {
            append(cluster);
            continue;
        }
        // Its letters and numbers stay, each on its own; everything else in it becomes a dash.
        for (const uint c : codePoints)
            append(isLetterOrNumber(c) ? QStringView(QChar::fromUcs4(c)) : QStringView(u"-"));
    }
    text = trimDashes(text);
    // The first 40 characters, as far as they fit whole in what a file name
    // leaves for them: forty letters of some scripts take hundreds of bytes.
    qsizetype kept = 0;
    qsizetype bytes = 0;
    qsizetype end = 0;
    for (const QStringView cluster : TextRules::characters(text)) {
        bytes += cluster.toUtf8().size();
        if (kept == kSlugCharacters || bytes > kSlugBytes)
            break;
        ++kept;
        end += cluster.size();
    }
    if (end < text.size())
        text = trimDashes(text.left(end));
    return text.isEmpty() ? QStringLiteral("package") : text;
}

QCoro::Task<> DataExport::render()
{
    if (isBusy() || !canExport())
        co_return;
    const auto type = isPackage() ? ExportedFile::ContentType::Kvpk : ExportedFile::ContentType::Zip;
    const auto send = [this, body = request().toJson()] {
        return m_api.bytes(QStringLiteral("/users/me/export"), QByteArrayLiteral("POST"), body);
    };
    co_await renderFile(send, type);
}

} // namespace pennafor
