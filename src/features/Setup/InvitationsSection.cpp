/*
 * Lists pending invitations, each with a button that passes its invitation to SetupModel::join.
 * The model's changed signal drives everything: refresh() compares the number of invitations with
 * the number last shown, calls rebuild() when they differ, then sets the visibility and the state
 * of the buttons. The rows live in a container of their own, so a rebuild leaves the footnote
 * alone.
 */
#include "features/Setup/InvitationsSection.h"

#include "core/TextRules.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/kit/TwoLines.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Setup/SetupModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pennafor {

InvitationsSection::InvitationsSection(SetupModel* model, QWidget* parent)
    : GroupedSection(tr("You've been invited"), parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("invitationsSection"));
    QVBoxLayout* column = rows();
    m_rows = new QWidget(this);
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    column->addWidget(m_rows);
    auto* footnote
        = new TokenLabel(tr("Joining puts you straight into their shared ledger — or set up your own below."),
            Theme::tertiaryLabel(), Typography::systemFont(10.5), this);
    footnote->setWrapped();
    column->addWidget(footnote);
    connect(m_model, &SetupModel::changed, this, &InvitationsSection::refresh);
    // The first fill, needed because the model may have its invitations already and send no
    // further signal; it comes after m_rows has its layout, which rebuild() uses.
    refresh();
}

void InvitationsSection::rebuild()
{
    // The cast holds because the constructor gave m_rows a QVBoxLayout.
    auto* rows = static_cast<QVBoxLayout*>(m_rows->layout());
    while (QLayoutItem* item = rows->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so each is disposed of
        // separately. The row goes by deleteLater(), as it may hold the button whose click is
        // still being handled.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old buttons are on their way out, so their pointers must leave the list before refresh()
    // walks it again.
    m_joins.clear();
    for (const InvitationDTO& invitation : m_model->invitations()) {
        auto* row = new QWidget(m_rows);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const QString inviter
            = invitation.invitedByUser ? TextRules::isolated(invitation.invitedByUser->name) : tr("someone");
        line->addWidget(TwoLines::make(invitation.groupName, Typography::systemFont(12, QFont::Medium),
            tr("by %1 · as %2").arg(inviter, invitation.role), row));
        line->addStretch();
        auto* join = new ProminentButton(tr("Join"), Theme::accent(), row);
        setSmallControlSize(join);
        join->setSymbol(QStringLiteral("person.badge.plus"));
        join->setObjectName(QStringLiteral("join-") + invitation.id);
        // Which invitation it answers, to one who hears it.
        join->setAccessibleName(spokenRow({ join->text(), invitation.groupName }));
        // The lambda holds its own copy of the invitation, so it does not depend on the model's
        // list staying as it is.
        connect(join, &QPushButton::clicked, this, [this, invitation] { m_model->join(invitation); });
        line->addWidget(join, 0, Qt::AlignVCenter);
        m_joins.append(join);
        rows->addWidget(row);
    }
}

void InvitationsSection::refresh()
{
    // The list is a snapshot taken once at start-up; rows are built when it arrives.
    if (m_shownCount != m_model->invitations().size()) {
        // The count starts at -1, so the first call builds even for an empty list: 0 differs from
        // -1.
        m_shownCount = int(m_model->invitations().size());
        rebuild();
    }
    setVisible(!m_model->invitations().isEmpty());
    // A pressed Join waits with the page's main button, on the page's holder.
    BusyHolder* busy = m_model->isWorking() ? BusyHolder::around(this) : nullptr;
    for (ProminentButton* join : std::as_const(m_joins)) {
        // The hold comes before the disabling, because Qt moves the focus away from a widget as it
        // is disabled.
        if (busy)
            busy->hold(join);
        join->setEnabled(!m_model->isWorking());
    }
}

} // namespace pennafor
