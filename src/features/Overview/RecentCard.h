#pragma once

#include "core/models/reports/DashboardDTO.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

namespace pennafor {

class AmountButton;

/// One recent event in the dashboard's compact form: subject and amount over
/// its day, account and tags. The amount opens the converter.
class DashEventRow : public QPushButton {
    Q_OBJECT
public:
    DashEventRow(const RecentEventDTO& event, bool showDate, QWidget* parent = nullptr);
    const RecentEventDTO& event() const { return m_event; }
    /// The second line as shown: day, account and pieces.
    QString detailText() const { return m_detail; }
    AmountButton* amount() const { return m_amount; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 80, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RecentEventDTO m_event;
    QString m_detail;
    AmountButton* m_amount = nullptr;
};

/// The group's latest events; a row shows its event in the Events feed.
class RecentCard : public QWidget {
    Q_OBJECT
public:
    using OpenEvent = std::function<void(const QString& id, const QString& day)>;
    RecentCard(const QList<RecentEventDTO>& events, OpenEvent open, QWidget* parent = nullptr);
    const QList<DashEventRow*>& rows() const { return m_rows; }

private:
    QList<DashEventRow*> m_rows;
};

} // namespace pennafor
