#pragma once

#include "support/Delay.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace pennafor {

class AmountButton;
class BusySpinner;
class IconSegmentedPicker;
class CalendarGridView;
class CalendarStore;
struct DomainBroadcast;

/// The calendar sheet: the active group's money of a month (days) or a year
/// (months) as cells shaded by balance, with the period's totals above.
/// Picking a cell hands its day back and closes; Previous, Next, the arrow
/// keys and horizontal scrolling move between periods. Follows live changes
/// of its group.
class CalendarSheet : public QDialog {
    Q_OBJECT
public:
    /// Takes ownership of `store`.
    CalendarSheet(CalendarStore* store, std::function<void(const QString& day)> onPick, std::function<void()> onToday,
        QWidget* parent = nullptr, Delay delay = realDelay());

    CalendarStore& store() const { return *m_store; }
    CalendarGridView* grid() const { return m_grid; }
    QString title() const;
    /// Picks a cell by key: after a moment its day goes to the host and the
    /// sheet closes. A second press meanwhile hands its own day back after it.
    void press(const QString& key);
    /// The three totals as shown ("—" without an answer).
    QStringList totalsTexts() const;
    bool failureShown() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    /// Each total's face: its figure while the period's answer is in, "—" while it is awaited.
    void showTotals();
    /// The total at `index` (income, spending, balance) of the answer shown, in `button`.
    void showTotal(AmountButton* button, int index) const;
    void animateSlide();
    void onDomain(const DomainBroadcast& broadcast);

    CalendarStore* m_store;
    std::function<void(const QString&)> m_onPick;
    std::function<void()> m_onToday;
    Delay m_delay;
    std::optional<QString> m_pressedKey;
    bool m_loadedOnce = false;
    bool m_monitoring = false;

    QLabel* m_title = nullptr;
    BusySpinner* m_spinner = nullptr;
    IconSegmentedPicker* m_viewPicker = nullptr;
    QWidget* m_totalsRow = nullptr;
    QHBoxLayout* m_totals = nullptr;
    /// Both faces of each total, built once: a reader never meets one deleted under it.
    QList<AmountButton*> m_totalFigures;
    QList<QLabel*> m_totalsAwaited;
    QWidget* m_failure = nullptr;
    CalendarGridView* m_grid = nullptr;
};

} // namespace pennafor
