#include "design/LetGo.h"

#include "design/PassBudget.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>

namespace pennafor {

namespace {

/// The widgets let go of, under a holder of their own that never shows, in
/// the order they are deleted.
class LetGoQueue : public QObject {
public:
    LetGoQueue()
    {
        m_slice.setSingleShot(true);
        m_slice.setInterval(PassBudget::kRestDelayMs);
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
    void add(QWidget* widget)
    {
        m_widgets.emplace_back(widget);
        // The pass that lets go has its own work; deleting starts a frame later.
        if (!m_slice.isActive())
            m_slice.start();
    }
    qsizetype size() const { return qsizetype(m_widgets.size()); }
    void deleteAll()
    {
        m_slice.stop();
        while (!m_widgets.empty())
            deleteFirst();
        delete m_holder.data();
    }

private:
    void deleteSlice()
    {
        while (!m_widgets.empty()) {
            if (PassBudget::spent()) {
                m_slice.start();
                return;
            }
            deleteFirst();
        }
    }
    void deleteFirst()
    {
        const QPointer<QWidget> widget = m_widgets.front();
        m_widgets.pop_front();
        delete widget.data();
    }

    QPointer<QWidget> m_holder;
    QTimer m_slice;
    std::deque<QPointer<QWidget>> m_widgets;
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
        waiting.add(widget);
    }
}

void LetGo::inParts(const QList<QWidget*>& parts)
{
    for (QWidget* part : parts)
        letGoQueue().add(part);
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
