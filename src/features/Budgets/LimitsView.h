#pragma once

#include "core/models/LimitDTO.h"
#include "design/keyboard/FocusKeeper.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitEditor.h"
#include "support/AppSection.h"
#include "support/SectionFrame.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
#include <QMessageBox>
class QPushButton;
class QToolButton;
class QScrollArea;
class QStackedWidget;

namespace pennafor {

class InlineFailure;
class LimitCard;
class LimitGrid;
class Placard;
class ScrollMotion;
class Session;
struct DomainBroadcast;

/// The Budgets section: the active group's budgets as cards, triggered ones
/// first, with creating, editing and deleting as the member's role allows.
/// Reloads on a group switch, after saves and deletes, and on live changes
/// that can move a budget's figures. A budget asked for through the
/// navigator is scrolled to and ringed for 2 seconds.
class LimitsView : public SectionFrame {
    Q_OBJECT
public:
    enum class Page { Spinner, Failure, Grid, Empty };

    explicit LimitsView(const ShellEnvironment& env, QWidget* parent = nullptr);

    const QList<LimitDTO>& limits() const { return m_limits; }
    const std::optional<QString>& highlighted() const { return m_highlighted; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }
    Page page() const;

    QCoro::Task<> load();
    /// Opens the editor, as the toolbar, the empty view, the menu and a double-click do.
    void openEditor(LimitEditor::Target target);
    /// Asks before deleting, as the menu's "Delete…" does.
    void confirmDelete(const LimitDTO& limit);
    /// The card's context menu; the caller owns it.
    QMenu* contextMenu(const LimitDTO& limit, QWidget* parent);

    // For tests and screenshots.
    QToolButton* newBudgetButton() const { return m_newBudget; }
    QPushButton* emptyNewBudgetButton() const { return m_emptyNewBudget; }
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    QLabel* failureDescription() const;
    InlineFailure* gridFailure() const { return m_gridFailure; }
    /// Every budget's card, building those not built yet (for walks over all of them).
    QList<LimitCard*> cards() const;
    /// The card of `id`, built now if it was not.
    LimitCard* card(const QString& id) const;
    /// The cards built so far: those that have come near the view.
    QList<LimitCard*> builtCards() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    /// The scroll to a focused card.
    ScrollMotion* scrollMotion() const { return m_scrollMotion; }
    LimitEditor* editor() const { return m_editor; }
    QMessageBox* deleteConfirmation() const { return m_confirm; }

protected:
    void endLiveWork() override;

private:
    void onDomain(const DomainBroadcast& broadcast);
    void setLimits(QList<LimitDTO> limits);
    LimitCard* makeCard(const LimitDTO& limit);
    void render();
    void updatePermissions();
    void consumeFocus();
    void animateRing(const QString& id, qreal to);
    QCoro::Task<> performDelete(LimitDTO limit);
    LimitCard::Context cardContext() const;
    /// The user's base currency now; none while the preferences are not loaded.
    std::optional<QString> baseCurrency() const;
    void refreshCardContext();

    ShellEnvironment m_env;
    Session* m_session = nullptr;
    QList<LimitDTO> m_limits;
    /// The user's base currency when the budgets shown were fetched: the
    /// service's figures are in it, whatever the base currency is now.
    std::optional<QString> m_fetchedBase;
    std::optional<QString> m_highlighted;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
    /// Over the cards while the list reloads after the editor saved: the
    /// editor closing gives the keyboard back to the card it left quietly,
    /// and where the card built anew takes it is what a reader hears.
    std::unique_ptr<FocusKeeper> m_reloadKeeper;

    QToolButton* m_newBudget = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_tryAgain = nullptr;
    Placard* m_failure = nullptr;
    QPushButton* m_emptyNewBudget = nullptr;
    QScrollArea* m_scroll = nullptr;
    ScrollMotion* m_scrollMotion = nullptr;
    LimitGrid* m_grid = nullptr;
    InlineFailure* m_gridFailure = nullptr;
    QPointer<LimitEditor> m_editor;
    QPointer<QMessageBox> m_confirm;
};

} // namespace pennafor
