#pragma once

#include "design/keyboard/Announcement.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class QWidget;

namespace pennafor {

/// From a sheet the member closed until the window system has given the
/// keyboard to the sheet's window: it may first hand it to another window of
/// the app (one the sheet's window hid) and only then to the sheet's window,
/// which the way back asked for. Nothing of the windows or the keyboard on
/// the way is heard; the control it lands on is, once, as this goes.
class SettlingWayBack : public QObject {
public:
    SettlingWayBack(QWidget* host, const QList<QWidget*>& beside);

    /// The way back has run: settled at once where the window system has
    /// the keyboard in the sheet's window already, or it stays elsewhere.
    void wayBackRan();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settle();

    QWidget* m_host;
    std::vector<std::unique_ptr<Announcement::UnheardWindow>> m_unheard;
    bool m_settled = false;
};

} // namespace pennafor
