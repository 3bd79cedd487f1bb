#include "features/Reports/DataExport.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/session/Session.h"

#include <QPointer>
#include <QTextBoundaryFinder>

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

bool isLetterOrNumber(const QString& cluster)
{
    const uint first = cluster.toUcs4().value(0);
    return QChar::isLetter(first) || QChar::isNumber(first);
}

QString trimDashes(QStringList parts)
{
    while (!parts.isEmpty() && parts.first() == QLatin1String("-"))
        parts.removeFirst();
    while (!parts.isEmpty() && parts.last() == QLatin1String("-"))
        parts.removeLast();
    return parts.join(QString());
}

} // namespace

QString DataExport::slug(const QString& name)
{
    QStringList parts;
    for (const QString& cluster : clusters(name)) {
        const QString kept = isLetterOrNumber(cluster) ? cluster : QStringLiteral("-");
        // Runs of dashes collapse to one.
        if (kept == QLatin1String("-") && !parts.isEmpty() && parts.last() == QLatin1String("-"))
            continue;
        parts.append(kept);
    }
    QString text = trimDashes(parts);
    QStringList trimmed = clusters(text);
    if (trimmed.size() > 40)
        text = trimDashes(trimmed.mid(0, 40));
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
