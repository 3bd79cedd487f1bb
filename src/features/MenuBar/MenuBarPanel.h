#pragma once

#include "core/models/SubjectSuggestionDTO.h"
#include "core/session/Session.h"
#include "features/EventEditor/EditorTargets.h"
#include "support/ShellEnvironment.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pennafor {

class AmountButton;
class APIClient;
class BusySpinner;
class EventEditorView;
class MenuBarStore;
class TokenLabel;
class TrayIconHost;
struct DomainBroadcast;
struct EventDTO;

/// The tray panel: today's, this week's and this month's spending of the
/// active group, one-click quick add from the group's usual subjects, and a
/// footer to start a new event or open the app. The event editor opens as a page
/// inside the panel in place of the overview. Until the account is usable it
/// shows a short gate message instead. A frameless tool window that the tray
/// icon toggles; Escape or losing activation hides it.
class MenuBarPanel : public QWidget {
    Q_OBJECT
public:
    enum class Content { Loading, Gate, Overview };

    MenuBarPanel(ShellEnvironment env, MenuBarStore& store, APIClient& api, QWidget* parent = nullptr);

    /// Trigger shows the panel by the icon, or hides it when shown.
    void attach(TrayIconHost* tray);
    /// Shows the panel placed by the tray icon (or the cursor), or hides it.
    void toggle();
    void showPlaced();

    /// At most 8 suggestions: blank subjects dropped, highest rating first,
    /// equal ratings in the service's order.
    /// What the panel shows for a sign-in state: the first row that applies wins.
    static std::pair<Content, QString> contentFor(
        Session::State state, bool identityLoadError, bool termsAccepted, bool needsSetup);

    static QList<SubjectSuggestionDTO> presets(const QList<SubjectSuggestionDTO>& suggestions);

    Content content() const { return m_content; }
    QString gateMessage() const;
    QPushButton* newEventButton() const { return m_newEvent; }
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    /// The failure line's symbol and text.
    QWidget* errorSymbol() const { return m_errorSymbol; }
    TokenLabel* errorText() const { return m_errorText; }
    /// The preset rows as shown, in order.
    QList<QPushButton*> presetRows() const;
    std::optional<QString> justAdded() const { return m_justAdded; }
    /// What the quick-add section shows below its heading.
    QString quickAddText() const;
    AmountButton* todayButton() const { return m_today; }
    /// The editor page while it shows, else null.
    EventEditorView* editor() const;

    /// Opens the editor for a new event of the active group, filled in from the suggestion.
    void beginQuickAdd(const SubjectSuggestionDTO& suggestion);
    /// Opens an empty editor for a new event of the active group.
    void beginNewEvent();
    /// After a save: the "Added" line and the app-wide notice of the new event.
    void eventSaved(const EventDTO& event);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildGate();
    QWidget* buildOverview();
    void render();
    void renderPresets();
    /// Drops the titles so "Today" shares the amount's baseline while the amount shows.
    void alignTitleBaselines(bool amountShown);
    void runKeyed();
    void refresh();
    void onDomain(const DomainBroadcast& broadcast);
    void openMainWindow();
    QString keyNow() const;
    void openEditor(std::optional<EventEditorSeed> seed);
    void closeEditor();

    ShellEnvironment m_env;
    Session* m_session = nullptr;
    MenuBarStore& m_store;
    APIClient& m_api;
    QPointer<TrayIconHost> m_tray;
    /// Where the panel was last opened: the icon (or cursor) and the screen's free area.
    struct Anchor {
        QRect icon;
        QPoint cursor;
        QRect available;
    };
    std::optional<Anchor> m_anchor;
    Content m_content = Content::Loading;
    QString m_key;
    std::optional<QString> m_justAdded;
    QElapsedTimer m_hiddenByDeactivation;

    QList<QWidget*> m_pages;
    TokenLabel* m_gateMessage = nullptr;
    QWidget* m_overview = nullptr;
    QWidget* m_editorPage = nullptr;
    QPointer<EventEditorView> m_editor;
    QVBoxLayout* m_titles = nullptr;
    TokenLabel* m_todayTitle = nullptr;
    TokenLabel* m_groupName = nullptr;
    AmountButton* m_today = nullptr;
    BusySpinner* m_todaySpinner = nullptr;
    QWidget* m_stats = nullptr;
    TokenLabel* m_week = nullptr;
    TokenLabel* m_month = nullptr;
    QWidget* m_errorRow = nullptr;
    QWidget* m_errorSymbol = nullptr;
    TokenLabel* m_errorText = nullptr;
    QPushButton* m_tryAgain = nullptr;
    QWidget* m_addedRow = nullptr;
    TokenLabel* m_added = nullptr;
    QWidget* m_presetBox = nullptr;
    QVBoxLayout* m_presetLayout = nullptr;
    TokenLabel* m_quickAddNote = nullptr;
    BusySpinner* m_quickAddSpinner = nullptr;
    QWidget* m_quickAddSpinnerRow = nullptr;
    QPushButton* m_newEvent = nullptr;
};

} // namespace pennafor
