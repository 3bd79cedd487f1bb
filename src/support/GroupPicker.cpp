/*
 * Offers the session's groups in a combo box and passes the user's choice back to the session. A
 * change to the group list rebuilds the entries, while a change of the active group only moves the
 * selection. The session is held through a guarded pointer, so the handlers do nothing once it is
 * gone.
 */
#include "support/GroupPicker.h"

#include "core/TextRules.h"
#include "design/keyboard/ControlLabel.h"
#include "support/ShellSession.h"

namespace pennafor {

GroupPicker::GroupPicker(ShellSession* session, QWidget* parent)
    : QComboBox(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("groupPicker"));
    // Its title is hidden.
    ControlLabel::attachHidden(this, tr("Group"));
    setToolTip(tr("Active group"));
    setMinimumWidth(130);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(session, &ShellSession::groupsChanged, this, &GroupPicker::rebuild);
    connect(session, &ShellSession::activeGroupIDChanged, this, &GroupPicker::syncSelection);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_updating || !m_session || index < 0)
            return;
        const QString id = itemData(index).toString();
        if (m_session->activeGroupID() != id)
            m_session->setActiveGroupID(id);
    });
    rebuild();
}

void GroupPicker::rebuild()
{
    if (!m_session)
        return;
    m_updating = true;
    clear();
    const QList<GroupDTO> groups = m_session->groups();
    // Sized to its longest name, it measures every item's text: each
    // character is kept to its first units.
    for (const GroupDTO& group : groups)
        addItem(TextRules::shownCharacters(group.name), group.id);
    m_updating = false;
    // The bar stays clear of a picker with nothing to choose: zero or one group hides it.
    setVisible(groups.size() >= 2);
    // Filling an emptied combo box selects its first entry, so the active group has to be selected
    // again here.
    syncSelection();
}

void GroupPicker::syncSelection()
{
    if (!m_session)
        return;
    m_updating = true;
    // An absent id matches no entry.
    setCurrentIndex(findData(m_session->activeGroupID().value_or(QString())));
    m_updating = false;
}

} // namespace pennafor
