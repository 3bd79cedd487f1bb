#pragma once

#include "core/models/DataExportDTOs.h"
#include "features/Reports/ExportRendering.h"

#include <QDate>
#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <optional>

namespace pennafor {

class APIClient;

/// The data export sheet's state and rules: the exportable groups, the choice
/// of groups and format, the password, whether the choice can be exported,
/// the request, and the proposed file names.
class DataExport : public ExportRendering {
    Q_OBJECT
public:
    explicit DataExport(APIClient& api, QObject* parent = nullptr);

    /// Loads the groups; every exportable one starts chosen. A failure lists none.
    QCoro::Task<> loadGroups();

    const QList<ExportableGroupDTO>& groups() const { return m_groups; }
    bool groupsLoaded() const { return m_groupsLoaded; }
    const QSet<QString>& selected() const { return m_selected; }
    void setChosen(const QString& groupID, bool chosen);
    /// The package's one group.
    void choose(const QString& groupID);
    const QString& format() const { return m_format; }
    /// A switch to "kvpk" keeps only the first chosen group (in list order).
    void setFormat(const QString& format);
    bool isPackage() const { return m_format == QLatin1String("kvpk"); }
    bool includeAttachments() const { return m_includeAttachments; }
    void setIncludeAttachments(bool include);
    bool includeHidden() const { return m_includeHidden; }
    void setIncludeHidden(bool include);
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    bool passwordRevealed() const { return m_passwordRevealed; }
    void setPasswordRevealed(bool revealed);

    bool canExport() const;
    DataExportRequest request() const;

    /// "pennafor2-export-<today>.zip" or "pennafor2-<slug>-<today>.kvpk".
    QString defaultName(QDate today = QDate::currentDate()) const;
    QString packageFileName(QDate today = QDate::currentDate()) const;
    static QString archiveFileName(QDate today = QDate::currentDate());
    /// Letters and numbers kept, every other character "-", runs collapsed,
    /// trimmed, at most 40 characters and no more than a file name has room
    /// for (255 bytes in all); "package" when nothing is left.
    static QString slug(const QString& name);

    /// Sends the export; `exportReady` offers the file to the save location.
    QCoro::Task<> render();

private:
    APIClient& m_api;
    QList<ExportableGroupDTO> m_groups;
    bool m_groupsLoaded = false;
    QSet<QString> m_selected;
    QString m_format = QStringLiteral("xlsx");
    bool m_includeAttachments = true;
    bool m_includeHidden = true;
    QString m_password;
    bool m_passwordRevealed = false;
};

} // namespace pennafor
