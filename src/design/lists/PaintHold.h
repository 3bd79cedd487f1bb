#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace pennafor {

/// Holds a widget's painting (and its children's) for a while, so that it
/// paints once for what would otherwise paint it several times over: while
/// it is built again, until the events that building posts are handled
/// (shown children ask for their first paint and their layouts settle over
/// those events, and a graphics view among them, a Qt Charts view, paints its
/// whole window from one of them at once); or for a set time while changes
/// stream in. A widget out of sight is not held, and a hold ends at once when
/// the window or the widget needs pixels it has not drawn yet: shown, grown,
/// or its window resized.
class PaintHold : public QObject {
    Q_OBJECT

public:
    /// Holds `widget`'s painting until the events posted so far, and those
    /// they post in turn, are handled. Holding a held widget again changes nothing.
    static void untilSettled(QWidget* widget);
    /// Holds `widget`'s painting for `time`. Holding a held widget again changes nothing.
    static void forTime(QWidget* widget, std::chrono::milliseconds time);
    static bool isHeld(const QWidget* widget);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PaintHold(QWidget* widget);
    /// The widget's hold, made when first asked for; none when it cannot be held now.
    static PaintHold* startOn(QWidget* widget);
    void postRelease();
    void end();
    static void release(QWidget* widget);
    static void enableUpdatesWithin(QWidget* widget, const QRect& shown);
    static QEvent::Type releaseType();

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window; ///< watched for a resize while held
    bool m_held = false;
    int m_roundsLeft = 0;
    QTimer m_timer;
};

} // namespace pennafor
