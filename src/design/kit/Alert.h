#pragma once

#include <QString>

class QMessageBox;
class QPixmap;
class QPushButton;
class QWidget;

namespace pennafor {

/// Builds every alert and confirmation of the app, so that they all look and
/// answer alike: the title as the bold line and the message under it, both
/// shown as they stand (never read as markup); the app's mark as the one icon;
/// room for the text to be read whole; a destructive action in the destructive
/// look; Escape pressing the cancel button (the one button of an alert that
/// only tells), which is also the default beside a destructive action unless
/// another is chosen. It opens as a sheet of its window.
///
/// The box is a plain QMessageBox, which callers and tests reach through the
/// pointer they keep, answering it with its buttons.
class Alert {
public:
    /// What a button does, as the platform's button roles have it.
    enum class Role {
        Default, ///< an ordinary action
        Cancel, ///< closes without acting; Escape presses it
        Destructive, ///< an action that cannot be taken back
    };

    /// The least width the alert gives its text.
    static constexpr int kTextWidth = 360;

    /// An alert over `parent`'s window with `title` as its bold line and
    /// `message` (none when empty) under it. The window is named after the
    /// title until named otherwise.
    Alert(QWidget* parent, const QString& title, const QString& message = QString());

    /// Names the window after the action that asks ("Delete Event"), where the
    /// title is the question itself and a window manager would cut it.
    Alert& windowTitle(const QString& action);
    /// The object name of the box, for those who look for it.
    Alert& named(const QString& objectName);

    /// Adds a button, after those added before; `symbol` (none when empty)
    /// shows beside its title. A destructive one takes the destructive look.
    QPushButton* addButton(const QString& text, Role role, const QString& symbol = QString());
    /// The platform's own Cancel, where the alert asks for none of its own.
    QPushButton* addPlatformCancel();
    /// The button Return presses.
    Alert& setDefault(QPushButton* button);

    QMessageBox* box() const { return m_box; }
    /// Sets the message of an alert, open or not, shown as it stands.
    static void setMessage(QMessageBox* box, const QString& message);
    /// Opens the alert as a sheet of its window; it is deleted once it closes.
    QMessageBox* open();

    /// The icon every alert shows: the app's mark, `side` pixels square at
    /// the device pixel ratio `ratio`.
    static QPixmap mark(int side, qreal ratio);

private:
    void takeCancel(QPushButton* cancel);

    QMessageBox* m_box;
    bool m_hasCancel = false;
    bool m_hasDestructive = false;
};

} // namespace pennafor
