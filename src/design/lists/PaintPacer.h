#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace pennafor {

/// Spaces a widget's paints while changes to it stream in, such as another
/// member's receipt arriving event by event. A change that comes within
/// `interval` of the widget's last paint holds its painting (and its
/// children's) until the interval is over, then everything held paints at
/// once. A change after a quiet spell paints at once, as it would anyway.
class PaintPacer : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// Paces `widget`. Its paints are counted on `painted` (a scroll area's
    /// viewport, or `widget` itself).
    PaintPacer(QWidget* widget, QWidget* painted, std::chrono::milliseconds interval);

    /// Call before a change asks the widget for an update.
    void changing();
    bool holding() const;

    /// Tests: a longer interval, so a run of changes fits in it on a busy machine.
    void setInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    /// Tests: the time the pacer reads (paints before it are forgotten).
    void setClock(Clock clock)
    {
        m_now = std::move(clock);
        m_lastPaint.reset();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    std::chrono::milliseconds m_interval;
    Clock m_now;
    std::optional<std::chrono::steady_clock::time_point> m_lastPaint;
};

} // namespace pennafor
