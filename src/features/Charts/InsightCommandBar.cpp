#include "features/Charts/InsightCommandBar.h"

#include "design/layout/FlowLayout.h"
#include "features/Charts/ChartsChoices.h"

#include <QLayout>

namespace pennafor {

namespace {
ChartsCommandBar::Parts insightParts(bool accountPicker)
{
    ChartsCommandBar::Parts parts;
    parts.refreshIndicator = false;
    parts.jumpTo = false;
    parts.exportMenu = false;
    parts.accountPicker
        = accountPicker ? ChartsCommandBar::AccountPicker::WithTwoAccounts : ChartsCommandBar::AccountPicker::Never;
    parts.countedMembers = true;
    parts.accountLabel = true;
    return parts;
}
} // namespace

InsightCommandBar::InsightCommandBar(ChartsChoices& choices, ChartsStore& store, ShellSession* session,
    Session* appSession, Navigator* navigator, bool accountPicker, QWidget* parent)
    : ChartsCommandBar(choices, store, session, appSession, navigator, insightParts(accountPicker), parent)
{
    setObjectName(QStringLiteral("insightCommandBar"));
    // The page's column already insets it.
    layout()->setContentsMargins(0, 7, 0, 7);
    layout()->setSpacing(6); // room for the account picker's label in the detail area
}

void InsightCommandBar::setTrailingWidget(QWidget* widget)
{
    auto* flow = dynamic_cast<FlowLayout*>(layout());
    if (!flow)
        return;
    flow->addWidget(widget);
    flow->setLastAtRightEdge(true);
    flow->setRowsCentred(true);
}

QString InsightPages::taskKey(
    const std::optional<QString>& groupID, const QString& id, const ChartsChoices& choices, bool withAccount)
{
    const auto range = choices.period().range();
    QStringList parts { groupID.value_or(QString()), id, range.from, range.to };
    if (withAccount)
        parts << choices.accountID().value_or(QStringLiteral("all"));
    parts << choices.sortedMemberIDs().join(u',') << enumRawText(choices.measure());
    return parts.join(u'|');
}

} // namespace pennafor
