#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pennafor {

/// Holds a widget's painting while it is built again, until the events that
/// building posts are handled: shown children ask for their first paint and
/// their layouts settle over those events, and a graphics view among them
/// (a Qt Charts view) paints its whole window from one of them at once. Held,
/// the widget paints once, settled, instead of once per step.
class PaintHold : public QObject {
    Q_OBJECT

public:
    /// Holds `widget`'s painting (and its children's) until the events posted
    /// so far, and those they post in turn, are handled. Holding a held widget
    /// again changes nothing.
    static void untilSettled(QWidget* widget);
    /// Lets a widget whose updates were turned off paint again, everything
    /// of it that shows, in one paint; under an ancestor held meanwhile, once
    /// that ancestor lets go.
    static void release(QWidget* widget);

protected:
    bool event(QEvent* event) override;

private:
    explicit PaintHold(QWidget* widget);
    void postRelease();
    static void enableUpdatesWithin(QWidget* widget, const QRect& shown);
    static QEvent::Type releaseType();

    QPointer<QWidget> m_widget;
    int m_roundsLeft = 0;
};

} // namespace pennafor
