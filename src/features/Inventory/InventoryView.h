#pragma once

#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "support/SectionFrame.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <optional>

class QDialog;
class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace pennafor {

class AccountsTableModel;
class CountPill;
class InventoryHighlight;
class Placard;
class Session;
class TableScroller;
class TagsTableModel;
class TokenLabel;

/// The Accounts & Tags section: the active group's accounts and tags side by
/// side, with editors, archiving, delete flows and right-click menus. The
/// screen keeps no copy of the group's data: its rows follow `Session`. Other
/// screens' focus requests select, scroll to and flash a row; other members'
/// changes flash theirs.
class InventoryView : public SectionFrame {
    Q_OBJECT
public:
    explicit InventoryView(const ShellEnvironment& env, QWidget* parent = nullptr);

    QWidget* observerBanner() const { return m_banner; }
    QSplitter* splitter() const { return m_splitter; }
    QTableView* accountsTable() const { return m_accounts; }
    QTableView* tagsTable() const { return m_tags; }
    AccountsTableModel* accountsModel() const { return m_accountsModel; }
    TagsTableModel* tagsModel() const { return m_tagsModel; }
    QToolButton* addAccountButton() const { return m_addAccount; }
    QToolButton* addTagButton() const { return m_addTag; }
    CountPill* accountsCount() const { return m_accountsCount; }
    CountPill* tagsCount() const { return m_tagsCount; }
    QWidget* archivedNote() const { return m_archivedNote; }
    QStackedWidget* tagsContent() const { return m_tagsContent; }
    QWidget* tagsFailure() const;
    QWidget* tagsEmpty() const;
    QPushButton* newTagButton() const { return m_newTag; }
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    TableScroller* accountScroller() const { return m_accountScroller; }
    TableScroller* tagScroller() const { return m_tagScroller; }
    InventoryHighlight* highlight() const { return m_highlight; }
    std::optional<QString> selectedAccount() const { return m_selectedAccount; }
    std::optional<QString> selectedTag() const { return m_selectedTag; }

    /// The sheet on screen (editor or delete flow), if any.
    QDialog* presentedSheet() const;
    /// The "Something went wrong" alert while it shows.
    QMessageBox* errorAlert() const;

    /// The right-click menu of a row's id; none when the id is unknown.
    QMenu* accountMenu(const QString& accountID);
    QMenu* tagMenu(const QString& tagID);
    /// What a double-click or Return on a row does.
    void openAccount(const QString& accountID);
    void openTag(const QString& tagID);

    void presentAccountEditor(const std::optional<TransactionAccountDTO>& account);
    void presentTagEditor(const std::optional<TagDTO>& tag);
    void presentAccountDelete(const TransactionAccountDTO& account);
    void presentTagDelete(const TagDTO& tag);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeBanner();
    QWidget* makeAccountsPane();
    QWidget* makeTagsPane();
    QWidget* makeHeader(const QString& title, CountPill*& count, QToolButton*& add, const QString& addHelp);
    void refresh();
    /// Makes each table's selected record current; in the tables of
    /// `movedOn` the keyboard came to it from a record that left.
    /// `readBefore`: what a reader had of each table's current row before
    /// its rows changed.
    void restoreSelections(
        const QSet<const QTableView*>& movedOn = {}, const QHash<const QTableView*, QString>& readBefore = {});
    void consumeFocus();
    void scrollTo(std::optional<QString> tagID, std::optional<QString> accountID);
    void toggleArchived(const TransactionAccountDTO& account);
    void showError(const QString& message);
    void present(QDialog* sheet);

    ShellEnvironment m_env;
    QPointer<Session> m_session;
    InventoryHighlight* m_highlight = nullptr;
    QWidget* m_banner = nullptr;
    QSplitter* m_splitter = nullptr;
    QTableView* m_accounts = nullptr;
    QTableView* m_tags = nullptr;
    AccountsTableModel* m_accountsModel = nullptr;
    TagsTableModel* m_tagsModel = nullptr;
    QToolButton* m_addAccount = nullptr;
    QToolButton* m_addTag = nullptr;
    CountPill* m_accountsCount = nullptr;
    CountPill* m_tagsCount = nullptr;
    QWidget* m_archivedNote = nullptr;
    QStackedWidget* m_tagsContent = nullptr;
    Placard* m_tagsFailure = nullptr;
    Placard* m_tagsEmpty = nullptr;
    QPushButton* m_newTag = nullptr;
    QPushButton* m_tryAgain = nullptr;
    TableScroller* m_accountScroller = nullptr;
    TableScroller* m_tagScroller = nullptr;
    std::optional<QString> m_selectedAccount;
    std::optional<QString> m_selectedTag;
    QPointer<QDialog> m_sheet;
    QPointer<QMessageBox> m_alert;
};

} // namespace pennafor
