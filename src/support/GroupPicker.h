#pragma once

#include <QComboBox>
#include <QPointer>

namespace pennafor {

class ShellSession;

/// The active-group picker of the section toolbars: present only while the
/// user has two or more groups; picking one asks the session to switch.
class GroupPicker : public QComboBox {
    Q_OBJECT
public:
    explicit GroupPicker(ShellSession* session, QWidget* parent = nullptr);

private:
    void rebuild();
    void syncSelection();

    QPointer<ShellSession> m_session;
    bool m_updating = false;
};

} // namespace pennafor
