#include "design/LetGo.h"

#include "design/PassBudget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <deque>

namespace pennafor {

namespace {

/// The processor time the calling thread has used.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

/// The widgets let go of, under a holder of their own that never shows, in
/// the order they are deleted.
class LetGoQueue : public QObject {
public:
    /// How many calm frames in a row deleting waits for.
    static constexpr int kCalmFrames = 3;
    /// The longest deleting waits for them.
    static constexpr qint64 kLongestWaitMs = 250;

    LetGoQueue()
    {
        m_frame.setSingleShot(true);
        connect(&m_frame, &QTimer::timeout, this, &LetGoQueue::frameEnded);
    }

    /// Out of the tree it was in, for good.
    void takeIn(QWidget* widget)
    {
        if (!m_holder) {
            m_holder = new QWidget;
            m_holder->setObjectName(QStringLiteral("letGo"));
        }
        widget->hide();
        widget->setParent(m_holder);
    }
    /// Deletes `widget` in a slice to come; its child widgets one by one
    /// before it when `inParts`.
    void add(QWidget* widget, bool inParts)
    {
        m_waiting.push_back({ widget, inParts });
        // The pass that lets go has its own work, and what it set off (a
        // screen built anew, its first paint) comes over the next frames:
        // deleting waits until they have passed.
        if (!m_frame.isActive()) {
            m_waitingSince.start();
            m_calmFrames = 0;
            nextFrame();
        }
    }
    qsizetype size() const { return qsizetype(m_waiting.size()); }
    void deleteAll()
    {
        m_frame.stop();
        while (!m_waiting.empty())
            deleteOne();
        delete m_holder.data();
    }

private:
    struct Waiting {
        QPointer<QWidget> widget;
        bool inParts = false;
    };

    void nextFrame()
    {
        m_frameClock.start();
        m_frameCpuNs = threadCpuNs();
        m_frame.start(PassBudget::kRestDelayMs);
    }
    void frameEnded()
    {
        // A calm frame: the thread rested for most of it.
        const bool calm = 4 * (threadCpuNs() - m_frameCpuNs) <= m_frameClock.nsecsElapsed();
        m_calmFrames = calm ? m_calmFrames + 1 : 0;
        if (m_calmFrames < kCalmFrames && m_waitingSince.elapsed() < kLongestWaitMs) {
            nextFrame();
            return;
        }
        // A slice, within what the pass may spend on rows; the rest a frame later.
        while (!m_waiting.empty()) {
            if (PassBudget::spent()) {
                m_waitingSince.start();
                m_calmFrames = kCalmFrames - 1;
                nextFrame();
                return;
            }
            deleteOne();
        }
    }
    /// Deletes the first waiting widget, or the first of its parts.
    void deleteOne()
    {
        Waiting& first = m_waiting.front();
        if (first.widget && first.inParts) {
            // The first child is the cheapest to take out of its parent's list.
            for (QObject* child : first.widget->children()) {
                if (child->isWidgetType()) {
                    delete child;
                    return;
                }
            }
        }
        QWidget* widget = first.widget.data();
        m_waiting.pop_front();
        delete widget;
    }

    QPointer<QWidget> m_holder;
    QTimer m_frame;
    QElapsedTimer m_frameClock;
    qint64 m_frameCpuNs = 0;
    int m_calmFrames = 0;
    QElapsedTimer m_waitingSince;
    std::deque<Waiting> m_waiting;
};

LetGoQueue& letGoQueue()
{
    static LetGoQueue* waiting = [] {
        // Whatever still waits when the application ends goes before the widgets' machinery does.
        qAddPostRoutine(&LetGo::deleteAll);
        return new LetGoQueue;
    }();
    return *waiting;
}

/// Sends `widget` and every widget in it the event that they are let go of.
void tell(QWidget* widget)
{
    QEvent letGo(LetGo::eventType());
    QCoreApplication::sendEvent(widget, &letGo);
    // Told, a widget takes nothing in or out: its children stay as they are.
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            tell(static_cast<QWidget*>(child));
    }
}

} // namespace

QEvent::Type LetGo::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void LetGo::widget(QWidget* widget)
{
    widgets({ widget });
}

void LetGo::widgets(const QList<QWidget*>& widgets)
{
    LetGoQueue& waiting = letGoQueue();
    for (QWidget* widget : widgets) {
        if (widget)
            waiting.takeIn(widget);
    }
    // Each is told, and everything in it, then waits behind the parts they
    // asked to have deleted first.
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        tell(widget);
        waiting.add(widget, false);
    }
}

void LetGo::inParts(QWidget* widget)
{
    letGoQueue().add(widget, true);
}

qsizetype LetGo::waiting()
{
    return letGoQueue().size();
}

void LetGo::deleteAll()
{
    letGoQueue().deleteAll();
}

} // namespace pennafor
