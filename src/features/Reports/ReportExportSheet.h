#pragma once

#include "features/Reports/ReportExport.h"

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

namespace pennafor {

class TokenLabel;
class AccountsPicker;
class APIClient;
class BusyHolder;
class GroupedSection;
class HeightReveal;
class IconSegmentedPicker;
class InlineFailure;
class Session;

/// The window-modal sheet that has the service render a PDF report (events,
/// insights or one tag over a range) and saves it where the user chooses.
class ReportExportSheet : public QDialog {
    Q_OBJECT
public:
    ReportExportSheet(
        const Navigator::ExportSheet& request, Session* session, APIClient& api, QWidget* parent = nullptr);

    ReportExport* model() const { return m_model; }
    QAbstractButton* exportButton() const;

private:
    void sync();
    void readSession();

    Session* m_session;
    ReportExport* m_model;
    IconSegmentedPicker* m_reportPicker;
    IconSegmentedPicker* m_rangePicker;
    /// The rows the report chosen brings: they ease in and out as the report
    /// changes.
    HeightReveal* m_tagRow;
    QComboBox* m_tagPicker;
    TokenLabel* m_hint;
    GroupedSection* m_range; ///< headed by the kind of report
    QDateEdit* m_from;
    QDateEdit* m_to;
    HeightReveal* m_accountRow;
    QComboBox* m_accountPicker;
    HeightReveal* m_accountsRow;
    AccountsPicker* m_accountsPicker;
    QCheckBox* m_hidden;
    InlineFailure* m_failure;
    QWidget* m_busy;
    QLabel* m_busyText;
    BusyHolder* m_busyHolder = nullptr;
    QPushButton* m_export;
    /// The report the rows were last shown for.
    std::optional<ReportExport::ReportType> m_shownReportType;
    QList<QString> m_shownTagIDs;
    QList<QString> m_shownAccountIDs;
};

} // namespace pennafor
