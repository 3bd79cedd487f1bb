#pragma once

#include "core/overview/DashboardFigures.h"

#include "design/kit/RowButton.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

namespace pennafor {

class AmountButton;

/// One account with its figure for the mode; opens the account's insights.
class AccountRowButton : public RowButton {
    Q_OBJECT
public:
    AccountRowButton(const DashboardFigures::AccountRow& row, QWidget* parent = nullptr);
    const DashboardFigures::AccountRow& row() const { return m_row; }
    AmountButton* amount() const { return m_amount; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 80, sizeHint().height() }; }

private:
    DashboardFigures::AccountRow m_row;
    AmountButton* m_amount = nullptr;
};

/// The group's accounts with the month's figure for the mode; inactive ones on request.
class AccountsCard : public QWidget {
    Q_OBJECT
public:
    using OpenAccount = std::function<void(const QString& id)>;
    AccountsCard(const QList<AccountSummaryDTO>& visible, DashboardMode mode, bool showInactive, OpenAccount open,
        QWidget* parent = nullptr);
    const QList<AccountRowButton*>& rows() const { return m_rows; }
    /// "Show all" or "Hide inactive"; null when there is nothing to toggle.
    QPushButton* toggle() const { return m_toggle; }
    bool showsEmptyText() const { return m_emptyText; }

Q_SIGNALS:
    void toggleRequested();

private:
    QList<AccountRowButton*> m_rows;
    QPushButton* m_toggle = nullptr;
    bool m_emptyText = false;
};

/// The period's name with its event and account counts.
class PeriodInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit PeriodInfoCard(const DashboardDTO& dashboard, QWidget* parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace pennafor
