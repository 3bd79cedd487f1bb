#pragma once

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace pennafor::test {

/// Where each watched widget stood in its window every time it was painted,
/// while this lives: what the pictures on screen showed of it.
class PaintedPlaces : public QObject {
public:
    explicit PaintedPlaces(const QList<QWidget*>& watched)
    {
        for (QWidget* w : watched)
            m_watched.append(w);
        qApp->installEventFilter(this);
    }
    ~PaintedPlaces() override { qApp->removeEventFilter(this); }

    /// The places `widget` was painted at, each once, in the order first seen.
    QList<QRect> of(const QWidget* widget) const { return m_places.value(widget); }
    /// How many times `widget` was painted.
    int paints(const QWidget* widget) const { return m_paints.value(widget); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        for (const QPointer<QWidget>& w : std::as_const(m_watched)) {
            if (w != watched)
                continue;
            const QRect place(w->mapTo(w->window(), QPoint()), w->size());
            QList<QRect>& places = m_places[w.data()];
            if (!places.contains(place))
                places.append(place);
            ++m_paints[w.data()];
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> m_watched;
    QHash<const QWidget*, QList<QRect>> m_places;
    QHash<const QWidget*, int> m_paints;
};

} // namespace pennafor::test
