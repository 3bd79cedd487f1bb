#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class QScrollArea;

namespace pennafor {

/// What of a scroll area's content is near the viewport, so that a long list
/// builds only those of its items and more as the user scrolls or the
/// viewport grows. `reveal` runs on every scroll, on a new range and on a
/// resized viewport; it runs again, on the next turn, after `schedule`.
class LazyViewport : public QObject {
    Q_OBJECT
public:
    /// How far beyond each edge of the viewport items are built ahead.
    static constexpr int kMargin = 240;

    LazyViewport(QScrollArea* scroll, std::function<void()> reveal, QObject* parent = nullptr);

    /// The vertical band of `content` (inside the scroll area) in view, grown
    /// by `margin` beyond each edge.
    std::pair<int, int> band(const QWidget* content, int margin = kMargin) const;
    /// Reveals again once the current event is done (items changed, or their heights).
    void schedule();

    /// The items among `count` that meet [top, bottom], as [first, last + 1); `extent(i)`
    /// gives item i's top and bottom, ascending with i.
    static std::pair<qsizetype, qsizetype> span(
        qsizetype count, const std::function<std::pair<int, int>(qsizetype)>& extent, int top, int bottom);

    /// The items of a lazy list built so far, in list order (unbuilt ones are
    /// null); `expected` of them, when known, makes room for them at once.
    template <class Item>
    static QList<Item*> built(const QList<Item*>& items, qsizetype expected = 0)
    {
        QList<Item*> out;
        out.reserve(expected);
        for (Item* item : items) {
            if (item)
                out << item;
        }
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reveal();

    // Held on its own: while the scroll area is destroyed its viewport still sends
    // events, and the scroll area may no longer be asked for it.
    QPointer<QWidget> m_viewport;
    std::function<void()> m_reveal;
    bool m_revealing = false;
    bool m_scheduled = false;
};

} // namespace pennafor
