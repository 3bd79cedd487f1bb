#pragma once

#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace pennafor {

class Navigator;
class SearchModel;

/// The panel hung under the window search field that hosts the suggestions.
/// It lies over the window's top like a child window: the window stays in
/// view around it, and leaving the field closes it.
class SuggestionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionsPanel(QWidget* window);

    QWidget* content() const { return m_content; }
    void setContent(QWidget* content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
};

/// The search field of the section toolbars. It writes the shared search text,
/// opens the suggestions panel under itself for non-blank text, and, whenever
/// it is shown, registers itself as the target of the "Search" command.
class WindowSearchField : public QLineEdit {
    Q_OBJECT
public:
    /// Builds the panel's content: given the panel, a height reporter and the
    /// way to empty the field and hide the panel. Global search installs its own.
    using SuggestionsFactory = std::function<QWidget*(
        QWidget* panel, std::function<void(int height)> reportHeight, std::function<void()> dismiss)>;
    static void setSuggestionsFactory(SuggestionsFactory factory);

    WindowSearchField(SearchModel* search, Navigator* navigator, QWidget* parent = nullptr);
    ~WindowSearchField() override;

    SuggestionsPanel* panel() const { return m_panel; }
    bool isPanelShown() const { return m_panel && m_panel->isVisible(); }
    int availableHeight() const { return m_availableHeight; }

    void hideSuggestions();
    void clearAndHide();

    /// Between 140 and 240 wide, ideally 220.
    QSize sizeHint() const override;
    static constexpr int kMinimumWidth = 140;
    static constexpr int kIdealWidth = 220;
    static constexpr int kMaximumWidth = 240;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void takeSearchCommand();
    void edited(const QString& text);
    void refreshSuggestions();
    SuggestionsPanel* ensurePanel();
    void position();
    void applyReportedHeight(int height);
    void modelTextChanged();

    QPointer<SearchModel> m_search;
    QPointer<Navigator> m_navigator;
    QPointer<SuggestionsPanel> m_panel;
    int m_availableHeight = 340;
    int m_panelWidth = 460;
    int m_anchorTop = 0;
    int m_anchorX = 0;
};

} // namespace pennafor
