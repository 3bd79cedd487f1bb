#pragma once

#include "support/SectionFrame.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>

#include <memory>

class QLabel;
class QListView;
class QScrollArea;
class QPushButton;
class QToolButton;
class QStackedWidget;
class QVBoxLayout;

namespace pennafor {

class BusySpinner;
class InvitationsStore;
template <typename Record>
class KeyedRows;
class NotificationsModel;
class NotificationsStore;
struct InvitationDTO;

/// The Notifications section: the user's notifications newest first, with
/// the pending invitations above them, scrolling with them. Each showing reloads the first page,
/// marks everything seen and refreshes the invitations. Everything it shows
/// follows the app-wide stores, so the shell keeps it while other sections
/// show rather than building it anew each time.
class NotificationsView : public SectionFrame {
    Q_OBJECT
public:
    explicit NotificationsView(const ShellEnvironment& env, QWidget* parent = nullptr);
    ~NotificationsView() override;

    QListView* list() const { return m_list; }
    /// The page that scrolls the invitations and the rows together.
    QScrollArea* scrollArea() const { return m_scroll; }
    NotificationsModel* model() const { return m_model; }
    QToolButton* clearAllButton() const { return m_clearAll; }
    /// The placeholder while there is nothing to list.
    bool showsPlaceholder() const;
    QWidget* invitationsBlock() const { return m_invitationsBlock; }
    /// The row of a pending invitation; null when it has none.
    QWidget* invitationRowOf(const QString& invitationID) const;
    BusySpinner* progressRow() const { return m_progress; }
    QMessageBox* alert() const { return m_alert; }

    bool keptWhileAway() const override { return true; }
    void wentAway() override;
    void cameBack() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> onShow();
    void refresh();
    /// Shows the list's page or the placeholder, and the progress row, as the store stands.
    void settlePage();
    void showInvitations();
    QWidget* invitationRow(const InvitationDTO& invitation);
    void showError();
    void openRow(int row);
    void dismissRow(int row);
    void checkPaging();

    ShellEnvironment m_env;
    QPointer<NotificationsStore> m_store;
    QPointer<InvitationsStore> m_invitations;
    NotificationsModel* m_model = nullptr;
    QToolButton* m_clearAll = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_placeholder = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_invitationsBlock = nullptr;
    QVBoxLayout* m_invitationRows = nullptr;
    std::unique_ptr<KeyedRows<InvitationDTO>> m_shownInvitations;
    QListView* m_list = nullptr;
    QWidget* m_progressRow = nullptr;
    BusySpinner* m_progress = nullptr;
    QPointer<QMessageBox> m_alert;
    bool m_pageDue = false; ///< settlePage() is queued
    /// Counts the showings: the task of one that is over stops at its next step.
    quint64 m_showing = 0;
};

} // namespace pennafor
