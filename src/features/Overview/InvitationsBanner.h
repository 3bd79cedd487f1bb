#pragma once

#include "core/models/GroupDTO.h"
#include "core/models/InvitationDTO.h"

#include <QHash>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace pennafor {

class FlowLayout;
template <typename Record>
class KeyedRows;

/// The invitations awaiting the user's answer after one envelope, side by
/// side while they fit and wrapping onto further rows when they do not.
class InvitationsBanner : public QWidget {
    Q_OBJECT
public:
    /// Sends one answer.
    using Respond = std::function<void(const InvitationDTO&, bool accept, bool block)>;
    InvitationsBanner(const QList<InvitationDTO>& pending, Respond respond, QWidget* parent = nullptr);
    ~InvitationsBanner() override;

    /// Shows `pending`: the items of invitations still there stay as they are,
    /// new ones are added and answered ones removed.
    void setPending(const QList<InvitationDTO>& pending);

    struct Item {
        QString id;
        QString sentence;
        QWidget* widget = nullptr;
        QPushButton* accept = nullptr;
        QPushButton* decline = nullptr;
        QPushButton* block = nullptr;
    };
    /// In the order shown.
    QList<Item> items() const;
    static QString sentence(const InvitationDTO& invitation);

    /// The banner fixes its own height to what its rows take at its width, so
    /// the board around it never sees a height that depends on width (that
    /// would make the board as tall as its cards' preferred heights).
    bool hasHeightForWidth() const override { return false; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildItem(const InvitationDTO& invitation);
    void fitHeight();

    Respond m_respond;
    QVBoxLayout* m_envelopeColumn = nullptr;
    FlowLayout* m_flow = nullptr;
    std::unique_ptr<KeyedRows<InvitationDTO>> m_rows;
    QHash<QString, Item> m_items;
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
