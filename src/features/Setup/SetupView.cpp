/*
 * Keeps one fixed-size column of header and stacked pages in step with the set-up model's phase.
 * The view creates the model and shares it with its three pages; each `changed` leads back to
 * refresh(), which reads the subtitle and phase anew. Loading waits for the first show, and a tag
 * the model hands back for deletion goes to a replaceable handler that opens a sheet by default.
 */
#include "features/Setup/SetupView.h"

#include "core/models/TagDTO.h"
#include "core/session/Session.h"
#include "design/kit/OpenAsSheet.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/BrandLockup.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Setup/FreshSetupPage.h"
#include "features/Setup/GettingStartedPage.h"
#include "features/Setup/ResumeSetupPage.h"
#include "features/Setup/SetupModel.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pennafor {

SetupView::SetupView(Session& session, APIClient& api, QWidget* parent)
    : QWidget(parent)
    , m_model(new SetupModel(session, api, this))
{
    // A starter tag that already carries events is removed through the same
    // flow as under Accounts & Tags, where the user says what happens to them.
    m_tagDeleteFlow = [this, session = QPointer<Session>(&session)](const TagDTO& tag) {
        // The session is held weakly, so one that is gone by the time a tag is handed off arrives
        // here as null, not as a dangling pointer.
        auto* flow = new TagDeleteFlow(tag, session, this);
        openAsSheet(flow);
    };
    setObjectName(QStringLiteral("setupView"));
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QWidget(this);
    frame->setFixedSize(480, 640);
    outer->addWidget(frame, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 28, 0, 0);
    column->setSpacing(0);

    column->addWidget(new BrandLockup(40, 28, false, frame), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_subtitle = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(13), frame);
    m_subtitle->setObjectName(QStringLiteral("setupSubtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_subtitle);
    column->addSpacing(8);

    m_pages = new QStackedWidget(frame);
    m_fresh = new FreshSetupPage(m_model, m_pages);
    m_resume = new ResumeSetupPage(m_model, m_pages);
    m_done = new GettingStartedPage(m_model, m_pages);
    m_pages->addWidget(m_fresh);
    m_pages->addWidget(m_resume);
    m_pages->addWidget(m_done);
    column->addWidget(m_pages, 1);

    // These come last because refresh() uses the subtitle and all three pages. The direct call
    // shows the model's first phase, as a `changed` sent before the connection would reach nobody.
    connect(m_model, &SetupModel::changed, this, &SetupView::refresh);
    connect(m_model, &SetupModel::tagDeleteFlowRequested, this, &SetupView::handOffRemoval);
    refresh();
}

QWidget* SetupView::currentPage() const
{
    return m_pages->currentWidget();
}

void SetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again after each hide, so the flag lets only the first one load. The task
    // is not awaited: a QCoro coroutine runs on without its task object.
    if (!m_started) {
        m_started = true;
        m_model->start();
    }
}

void SetupView::refresh()
{
    m_subtitle->setText(m_model->subtitle());
    switch (m_model->phase().kind) {
    case SetupModel::Phase::Kind::Fresh:
        m_pages->setCurrentWidget(m_fresh);
        break;
    case SetupModel::Phase::Kind::Resume:
        m_pages->setCurrentWidget(m_resume);
        break;
    case SetupModel::Phase::Kind::Done:
        // `changed` can arrive again while the phase is still Done; without this check each one
        // would pull the focus back to the button.
        if (m_pages->currentWidget() != m_done) {
            // Straight to the last page's button, before the page that had
            // the keyboard goes: a page losing it on its way out is read once more.
            m_done->startButton()->setFocus();
            m_pages->setCurrentWidget(m_done);
        }
        break;
    }
}

void SetupView::handOffRemoval(const TagDTO& tag)
{
    // setTagDeleteFlow() accepts an empty function, and calling that would throw; the request is
    // then dropped.
    if (m_tagDeleteFlow)
        m_tagDeleteFlow(tag);
}

} // namespace pennafor
