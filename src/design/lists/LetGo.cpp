#include "design/lists/LetGo.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/lists/PassBudget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <deque>
#include <memory>
#include <vector>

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

    /// Out of the layout it was in and out of sight; out of its window when
    /// the pass ends.
    void takeIn(QWidget* widget)
    {
        QWidget* window = widget->window();
        widget->hide();
        if (window == widget) {
            widget->setParent(holder());
            return;
        }
        // Moving within a window costs no walk of its focus chain.
        QPointer<QWidget>& bundle = m_bundles[window];
        if (!bundle) {
            bundle = new QWidget(window);
            bundle->setObjectName(QStringLiteral("letGoBundle"));
            bundle->hide();
        }
        widget->setParent(bundle);
    }
    void beginPass() { ++m_passes; }
    void endPass()
    {
        if (--m_passes > 0)
            return;
        // One walk of each window's focus chain, however many widgets left it.
        const auto bundles = std::exchange(m_bundles, {});
        for (const QPointer<QWidget>& bundle : bundles) {
            if (!bundle)
                continue;
            bundle->setParent(holder());
            // Behind its members; by then nothing is left in it.
            add(bundle, false, true);
        }
        // What the pass let go of is gone: the keyboard it took lands now.
        std::exchange(m_keepers, {}).clear();
    }
    /// Takes the keyboard off a control inside `widgets` before they go out of
    /// sight: hidden, the control would hand it to the next in its window,
    /// row after row to the end of the list and on to the sidebar, each a move
    /// a reader hears. Where a standing keeper noted that control, it is
    /// lifted quietly and the keeper places it once. Otherwise a keeper of the
    /// pass's own, made on the let-go widget's parent, places it when the pass
    /// ends, on the control then standing nearest to where it was.
    void keepKeyboard(const QList<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets) {
            if (!widget)
                continue;
            QWidget* focused = widget->window()->focusWidget();
            if (!focused || (focused != widget && !widget->isAncestorOf(focused)))
                continue;
            QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
            if (FocusKeeper::keeping(focused) || !parent)
                FocusKeeper::clearQuietly(focused);
            else
                m_keepers.push_back(std::make_unique<FocusKeeper>(parent));
        }
    }
    /// Deletes `widget` in a slice to come; its child widgets one by one
    /// before it when `inParts`.
    void add(QWidget* widget, bool inParts, bool bundle = false)
    {
        m_waiting.push_back({ widget, inParts, bundle });
        m_bundlesWaiting += bundle ? 1 : 0;
        // The pass that lets go has its own work, and what it set off (a
        // screen built anew, its first paint) comes over the next frames:
        // deleting waits until they have passed.
        if (!m_frame.isActive()) {
            m_waitingSince.start();
            m_calmFrames = 0;
            nextFrame();
        }
    }
    qsizetype size() const { return qsizetype(m_waiting.size()) - m_bundlesWaiting; }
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
        bool bundle = false;
    };

    QWidget* holder()
    {
        if (!m_holder) {
            m_holder = new QWidget;
            m_holder->setObjectName(QStringLiteral("letGo"));
        }
        return m_holder;
    }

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
        m_bundlesWaiting -= first.bundle ? 1 : 0;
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
    qsizetype m_bundlesWaiting = 0;
    int m_passes = 0;
    /// This pass's holder in each window it lets go from.
    QHash<QWidget*, QPointer<QWidget>> m_bundles;
    /// This pass's keepers of a keyboard no other keeper places.
    std::vector<std::unique_ptr<FocusKeeper>> m_keepers;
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

LetGo::Pass::Pass()
{
    letGoQueue().beginPass();
}

LetGo::Pass::~Pass()
{
    letGoQueue().endPass();
}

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
    const Pass pass;
    waiting.keepKeyboard(widgets);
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
