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
    /// The longest deleting waits for a calm frame.
    static constexpr qint64 kLongestWaitMs = 100;

    LetGoQueue()
    {
        m_slice.setSingleShot(true);
        connect(&m_slice, &QTimer::timeout, this, &LetGoQueue::deleteSlice);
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
        // The pass that lets go has its own work; deleting starts a frame later.
        if (!m_slice.isActive()) {
            m_sinceSlice.start();
            nextFrame();
        }
    }
    qsizetype size() const { return qsizetype(m_waiting.size()); }
    void deleteAll()
    {
        m_slice.stop();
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
        m_frame.start();
        m_frameCpuNs = threadCpuNs();
        m_slice.start(PassBudget::kRestDelayMs);
    }
    void deleteSlice()
    {
        // A frame in which the thread mostly rested: deleting then adds to no
        // stretch of other work (a screen built, its first paint), not for long.
        const bool busy = 4 * (threadCpuNs() - m_frameCpuNs) > m_frame.nsecsElapsed();
        if (busy && m_sinceSlice.elapsed() < kLongestWaitMs) {
            nextFrame();
            return;
        }
        m_sinceSlice.start();
        while (!m_waiting.empty()) {
            if (PassBudget::spent()) {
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
    QTimer m_slice;
    QElapsedTimer m_frame;
    qint64 m_frameCpuNs = 0;
    QElapsedTimer m_sinceSlice;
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
    QEvent letGo(eventType());
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        QCoreApplication::sendEvent(widget, &letGo);
        for (QWidget* inside : widget->findChildren<QWidget*>())
            QCoreApplication::sendEvent(inside, &letGo);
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
