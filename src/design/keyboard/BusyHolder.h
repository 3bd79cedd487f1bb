#pragma once

#include "design/keyboard/Announcement.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace pennafor {

/// Where the keyboard waits while work a control started runs.
///
/// The control is disabled meanwhile, and a disabled control cannot keep the
/// keyboard: Qt hands it to the next control in the window, another action
/// as often as not (a Decline beside an Accept, which a second press of Space
/// then sets off). The holder, a part of the screen that takes no focus of
/// its own (a page, a form, a busy row), takes it instead and is read by the
/// words of the work under way, as a page waiting for its content is. When
/// the work ends, a keyboard the holder still has goes back to the control
/// that started the work where that stands enabled again (a refused save is
/// heard on the Save that says why), else to the screen's first control;
/// where the screen moved on meanwhile, the screen it moved to has placed it
/// already. The control, not the form's first field: a form scrolled to show
/// its failure would scroll back up to that field.
///
/// Lives as a child of its holder, so that every part of the screen finds it.
class BusyHolder : public QObject {
    Q_OBJECT
public:
    /// `holder` holds the keyboard, read as `doing`, while work runs; when the
    /// work ends, the keyboard goes back to the control it was taken from, or
    /// where that is gone or disabled, to the first control of `screen` (by
    /// default the holder itself).
    BusyHolder(QWidget* holder, QString doing, QWidget* screen = nullptr);

    /// The holder set up around `control`: the nearest one among its
    /// containers; null where none is.
    static BusyHolder* around(const QWidget* control);

    /// Enables `control` or not, `busy` telling whether the work runs: while
    /// it does, the keyboard on the control waits on the holder, and once it
    /// ends, comes back (`hold`, then `release`).
    void enable(QWidget* control, bool enabled, bool busy);

    /// Work starts that disables `control`: called before it is disabled. A
    /// keyboard on it moves to the holder; one elsewhere stays where it is.
    /// Where a sheet over the window gives the keyboard back to the control
    /// when it closes, it gives it to the holder instead, unheard until the
    /// work ends: work as short as an upload would otherwise be heard as two
    /// moves, the holder's and the control's, for one answer of the sheet.
    void hold(QWidget* control);
    /// The work ended and the screen stands ready again (its controls enabled
    /// as they will be): a keyboard still on the holder goes back to the
    /// control it was taken from, or the screen's first control, once what
    /// the end set off has run.
    void release();

    /// Whether the holder has the keyboard now.
    bool holds() const;
    QWidget* holder() const { return m_holder; }
    const QString& doing() const { return m_doing; }
    /// The words of the work, where the screen shows them changing.
    void setDoing(const QString& doing);

private:
    void giveBack();
    /// The holder reads as itself again, once the keyboard is on another control.
    void unnameOnceLeft();

    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_screen;
    QPointer<QWidget> m_started; ///< the control the keyboard was taken from
    QString m_doing;
    QString m_ownName; ///< the holder's name while it holds nothing
    bool m_named = false; ///< the holder reads as `m_doing` now
    bool m_giving = false; ///< a release is on its way
    QMetaObject::Connection m_unnaming; ///< waits for the keyboard to leave the holder
    /// The keyboard coming back to the holder from a sheet, unheard while the work runs.
    std::unique_ptr<Announcement::Unheard> m_comingBack;
};

} // namespace pennafor
