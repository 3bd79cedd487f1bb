#pragma once

#include "design/kit/GroupedSection.h"

#include <QList>

namespace pennafor {

class ProminentButton;
class SetupModel;

/// "You've been invited": one row per pending invitation with "Join", and the
/// footnote. Hidden while the screen has no invitation.
class InvitationsSection : public GroupedSection {
    Q_OBJECT
public:
    explicit InvitationsSection(SetupModel* model, QWidget* parent = nullptr);

    const QList<ProminentButton*>& joinButtons() const { return m_joins; }

private:
    void rebuild();
    void refresh();

    SetupModel* m_model;
    QWidget* m_rows;
    QList<ProminentButton*> m_joins;
    int m_shownCount = -1;
};

} // namespace pennafor
