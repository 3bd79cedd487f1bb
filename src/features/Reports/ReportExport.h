#pragma once

#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "features/Reports/ExportRendering.h"
#include "support/Navigator.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <optional>

namespace pennafor {

class APIClient;

/// What the report sheet reads of the active group.
struct ReportContext {
    std::optional<QString> groupID;
    QList<TagDTO> tags;
    QList<TransactionAccountDTO> accounts; ///< archived ones included
    qsizetype memberCount = 0;

    QList<TransactionAccountDTO> activeAccounts() const;
};

/// The report export sheet's state and rules: seeding from the navigator's
/// request, the range presets, which report is exported, the request path,
/// the proposed file name and the request itself.
class ReportExport : public ExportRendering {
    Q_OBJECT
public:
    enum class ReportType { Events, Insights, Tag };
    enum class RangePreset { Day, Month, Year, Custom };
    /// What the sheet exports now.
    struct Kind {
        ReportType type = ReportType::Events;
        QString tagID;
        QString tagName;
        QString title() const;
        QString word() const; ///< "events", "insights" or "tag"
        bool operator==(const Kind&) const = default;
    };

    explicit ReportExport(APIClient& api, QObject* parent = nullptr);

    void setContext(ReportContext context);
    const ReportContext& context() const { return m_context; }

    /// Sets the report, tag and dates from the navigator's request at `now`.
    void seed(const Navigator::ExportSheet& request, const QDateTime& now = QDateTime::currentDateTime());
    /// The preset's dates at `now`; custom changes nothing.
    void applyPreset(const QDateTime& now = QDateTime::currentDateTime());

    ReportType reportType() const { return m_reportType; }
    void setReportType(ReportType type);
    const std::optional<QString>& selectedTagID() const { return m_selectedTagID; }
    void setSelectedTagID(std::optional<QString> id);
    QDate from() const { return m_from; }
    /// Kept as set, also after "To": the pair goes to the service as it stands.
    void setFrom(QDate day);
    QDate to() const { return m_to; }
    void setTo(QDate day);
    RangePreset rangePreset() const { return m_rangePreset; }
    /// The user's choice of preset: applies it.
    void choosePreset(RangePreset preset, const QDateTime& now = QDateTime::currentDateTime());
    bool includeHidden() const { return m_includeHidden; }
    void setIncludeHidden(bool include);
    const std::optional<QString>& accountID() const { return m_accountID; }
    void setAccountID(std::optional<QString> id);
    const QSet<QString>& tagAccountIDs() const { return m_tagAccountIDs; }
    void setTagAccountIDs(QSet<QString> ids);

    Kind activeKind() const;
    QString kindHint() const;
    /// Tags by name in plain code-point order of their composed forms, stable.
    QList<TagDTO> sortedTags() const;
    bool showsHiddenToggle() const { return m_context.memberCount >= 2; }
    bool canExport() const;
    /// The request path for the active group; none without one.
    std::optional<QString> requestPath(const QString& locale) const;
    QString defaultName() const;

    /// Asks the service for the PDF; `exportReady` offers it to the save location.
    QCoro::Task<> render(QString locale = reportLocale());

private:
    APIClient& m_api;
    ReportContext m_context;
    ReportType m_reportType = ReportType::Events;
    std::optional<QString> m_selectedTagID;
    QDate m_from;
    QDate m_to;
    RangePreset m_rangePreset = RangePreset::Month;
    bool m_includeHidden = true;
    std::optional<QString> m_accountID;
    QSet<QString> m_tagAccountIDs;
};

} // namespace pennafor
