#pragma once

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <functional>

#include <QMessageBox>
class QShortcut;

namespace pennafor {

/// The shared flag of the question "Discard unsaved changes?": idle (false) or asking (true).
/// An editor that shows the question itself in the tray panel owns one and hands it to both
/// the guard button and its `DiscardConfirmation`.
class DiscardPrompt : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isAsking() const { return m_asking; }
    void setAsking(bool asking);

Q_SIGNALS:
    void askingChanged(bool asking);

private:
    bool m_asking = false;
};

/// The "Cancel" button of editors and sheets. Without changes it leaves at once; with
/// changes it asks first: in an ordinary window with a window-modal message box, in the
/// tray panel through the prompt (which a `DiscardConfirmation` on the editor shows).
/// While it is shown, the user closing its window (the title bar's close button) asks the
/// same question; a close the app makes itself (`close()`) is left to the window.
class DiscardGuardButton : public QPushButton {
    Q_OBJECT
public:
    /// `hasChanges` is asked at each click; `confirming` may be null (the button then keeps
    /// its own flag); `dismiss` is the host's leave action.
    DiscardGuardButton(std::function<bool()> hasChanges, DiscardPrompt* confirming, std::function<void()> dismiss,
        QWidget* parent = nullptr);

    /// The flag in use: the host's, or the button's own.
    DiscardPrompt* prompt() const { return m_prompt; }
    /// The message box while it shows (never in the tray panel).
    QMessageBox* dialog() const { return m_dialog; }
    /// The Escape shortcut.
    QShortcut* escapeShortcut() const { return m_escape; }

    static QString title() { return tr("Discard unsaved changes?"); }
    static QString message() { return tr("Your edits haven't been saved."); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onClicked();
    void onAskingChanged(bool asking);
    void showDialog();
    void watchWindow();

    std::function<bool()> m_hasChanges;
    std::function<void()> m_dismiss;
    QPointer<DiscardPrompt> m_prompt;
    QPointer<QMessageBox> m_dialog;
    QShortcut* m_escape = nullptr;
    QPointer<QWidget> m_window; ///< whose close button this button answers
};

/// The tray panel's form of the question: dims the editor, disables its controls and shows
/// a centred card with "Keep Editing" (Escape) and "Discard" (Return). Outside the tray
/// panel it shows nothing, whatever the prompt holds.
class DiscardConfirmation : public QWidget {
    Q_OBJECT
public:
    DiscardConfirmation(QWidget* content, DiscardPrompt* isPresented, std::function<void()> discard);

    /// Whether the card is on screen (tray panel and asking).
    bool isShowingCard() const { return m_showing; }
    QPushButton* keepEditingButton() const { return m_keep; }
    QPushButton* discardButton() const { return m_discardButton; }
    QWidget* card() const { return m_card; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sync();
    void placeCard();
    void setContentEnabled(bool enabled);
    void keepEditing();
    void confirmDiscard();

    QPointer<QWidget> m_content;
    QPointer<DiscardPrompt> m_prompt;
    std::function<void()> m_discardAction;
    QWidget* m_card;
    QPushButton* m_keep;
    QPushButton* m_discardButton;
    QList<QPointer<QWidget>> m_disabled;
    bool m_showing = false;
};

} // namespace pennafor
