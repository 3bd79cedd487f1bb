#pragma once

#include "features/Reports/DataExport.h"

#include <QDialog>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pennafor {

class APIClient;
class BorderlessButton;
class BusyHolder;
class InlineFailure;

/// The window-modal sheet that takes the user's data out: spreadsheet
/// archives of chosen groups or a password-protected one-group package,
/// built by the service and saved where the user chooses.
class DataExportSheet : public QDialog {
    Q_OBJECT
public:
    explicit DataExportSheet(APIClient& api, QWidget* parent = nullptr);

    DataExport* model() const { return m_model; }
    QAbstractButton* exportButton() const;
    QLineEdit* passwordField() const { return m_password; }

    /// Loads the groups (once, when first shown).
    void showEvent(QShowEvent* event) override;
    /// The password goes with the sheet.
    void done(int result) override;

private:
    void sync();
    void rebuildGroups();

    DataExport* m_model;
    bool m_loadStarted = false;
    QWidget* m_loading;
    QWidget* m_empty;
    QWidget* m_groupsHost;
    QVBoxLayout* m_groupRows;
    QLabel* m_groupsFooter;
    QComboBox* m_format;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    BorderlessButton* m_reveal;
    QLabel* m_optionsFooter;
    InlineFailure* m_failure;
    QWidget* m_busy;
    BusyHolder* m_busyHolder = nullptr;
    QLabel* m_busyText;
    QPushButton* m_export;
    QString m_shownGroupsKey;
};

} // namespace pennafor
