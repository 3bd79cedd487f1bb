#pragma once

#include <QWidget>

#include <functional>

class QStackedWidget;

namespace pennafor {

class APIClient;
class FreshSetupPage;
class GettingStartedPage;
class ResumeSetupPage;
class Session;
class SetupModel;
class TokenLabel;
struct TagDTO;

/// The screen that fills the main window while the signed-in user's set-up is
/// unfinished: the brand header and its subtitle over the page of the phase.
/// Built anew by the launch gate each time, so its state starts fresh.
class SetupView : public QWidget {
    Q_OBJECT
public:
    SetupView(Session& session, APIClient& api, QWidget* parent = nullptr);

    SetupModel* model() const { return m_model; }
    TokenLabel* subtitleLabel() const { return m_subtitle; }
    QWidget* currentPage() const;
    FreshSetupPage* freshPage() const { return m_fresh; }
    ResumeSetupPage* resumePage() const { return m_resume; }
    GettingStartedPage* gettingStartedPage() const { return m_done; }

    /// Where a tag that carries events goes to be deleted (the inventory's delete flow).
    void setTagDeleteFlow(std::function<void(const TagDTO&)> flow) { m_tagDeleteFlow = std::move(flow); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void handOffRemoval(const TagDTO& tag);

    SetupModel* m_model;
    TokenLabel* m_subtitle;
    QStackedWidget* m_pages;
    FreshSetupPage* m_fresh;
    ResumeSetupPage* m_resume;
    GettingStartedPage* m_done;
    std::function<void(const TagDTO&)> m_tagDeleteFlow;
    bool m_started = false;
};

} // namespace pennafor
