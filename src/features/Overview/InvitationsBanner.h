#pragma once

#include "core/models/GroupDTO.h"
#include "core/models/InvitationDTO.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

namespace pennafor {

/// The invitations awaiting the user's answer, side by side after one envelope.
class InvitationsBanner : public QWidget {
    Q_OBJECT
public:
    /// Sends one answer.
    using Respond = std::function<void(const InvitationDTO&, bool accept, bool block)>;
    InvitationsBanner(const QList<InvitationDTO>& pending, Respond respond, QWidget* parent = nullptr);

    struct Item {
        QString id;
        QString sentence;
        QPushButton* accept = nullptr;
        QPushButton* decline = nullptr;
        QPushButton* block = nullptr;
    };
    const QList<Item>& items() const { return m_items; }
    static QString sentence(const InvitationDTO& invitation);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Item> m_items;
};

/// The first five members as initials in their partner colours.
class MembersRow : public QWidget {
    Q_OBJECT
public:
    explicit MembersRow(const QList<GroupUserDTO>& members, QWidget* parent = nullptr);
    static constexpr int kShown = 5;
    const QList<QWidget*>& circles() const { return m_circles; }

private:
    QList<QWidget*> m_circles;
};

} // namespace pennafor
