#include "features/Reports/DataExport.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/session/Session.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace pennafor {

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
        return m_selected.size() == 1 && graphemes(m_password) >= 8;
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
    return QStringLiteral("pennafor2-") + slug(source) + QLatin1Char('-') + Format::wireDay().format(today)
        + QStringLiteral(".kvpk");
}

QString DataExport::archiveFileName(QDate today)
{
    return QStringLiteral("pennafor2-export-") + Format::wireDay().format(today) + QStringLiteral(".zip");
}

namespace {

/// The grapheme clusters of a text.
QStringList clusters(const QString& text)
{
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            parts.append(text.mid(start, end - start));
        start = end;
    }
    return parts;
}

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
    return std::all_of(codePoints.begin(), codePoints.end(), [](uint c) {
        return isLetterOrNumber(c) || QChar::isMark(c) || c == 0x200C || c == 0x200D;
    });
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
    for (const QString& cluster : clusters(name)) {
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
    const QStringList kept = clusters(text);
    if (kept.size() > 40)
        text = trimDashes(kept.mid(0, 40).join(QString()));
    return text.isEmpty() ? QStringLiteral("package") : text;
}

qsizetype DataExport::graphemes(const QString& text)
{
    return clusters(text).size();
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
