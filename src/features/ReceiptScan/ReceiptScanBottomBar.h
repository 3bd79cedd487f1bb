#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QShortcut;

namespace pennafor {

class DiscardGuardButton;
class DiscardPrompt;

/// The commands at the foot of the receipt sheet. Which buttons show, their
/// shortcuts and when they are enabled follow from the step and the mode only;
/// the bar keeps no state of its own. The primary button answers Return, the
/// leading cancel, close or back button Escape; while sending or saving the
/// buttons stay visible but disabled.
class ReceiptScanBottomBar : public QWidget {
    Q_OBJECT
public:
    enum class Step { Photos, Sending, Summary, Review, Saving };

    struct State {
        Step step = Step::Photos;
        bool batch = false;
        int photoCount = 0;
        /// The summary's result proposes at least one event.
        bool resultHasEvents = false;
        /// A draft exists with events or deleted event ids.
        bool canSave = false;
    };

    /// `batchChanged` and `confirming` serve the batch review's discard guard;
    /// `dismiss` leaves the sheet without saving.
    ReceiptScanBottomBar(std::function<bool()> batchChanged, DiscardPrompt* confirming, std::function<void()> dismiss,
        QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }

    /// The buttons shown now, leading to trailing.
    QList<QPushButton*> buttons() const;
    /// The button Escape presses now; none while sending or saving.
    QPushButton* cancelButton() const;
    /// The button Return presses now (it may be disabled).
    QPushButton* defaultButton() const;
    /// Presses what Escape stands for now; false when nothing does.
    bool triggerCancel();

Q_SIGNALS:
    void cancelRequested();
    void sendRequested();
    void closeRequested();
    void reviewRequested();
    void backRequested();
    void saveRequested();

private:
    void rebuild();
    QPushButton* add(const QString& text, const QString& symbol, bool prominent, const QString& name);

    std::function<bool()> m_batchChanged;
    QPointer<DiscardPrompt> m_confirming;
    std::function<void()> m_dismiss;
    State m_state;
    bool m_built = false;
    QHBoxLayout* m_row;
    QList<QPushButton*> m_buttons;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_default = nullptr;
    QShortcut* m_escape;
};

} // namespace pennafor
