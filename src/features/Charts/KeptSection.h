#pragma once

#include "design/charts/ChartCard.h"
#include "design/lists/LetGo.h"

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

namespace pennafor {

/// One section of a report screen and the inputs it shows. A change touches
/// it only when its own inputs differ, and then, where it can, the section
/// takes the new inputs in place: it keeps its widgets and what the user did
/// in them (a list opened further, a hovered day, the keyboard, a scroll).
/// Only inputs that call for another shape build it again.
template <class Inputs>
class KeptSection {
public:
    QWidget* widget() const { return m_widget; }
    template <class Widget>
    Widget* as() const
    {
        return qobject_cast<Widget*>(m_widget.data());
    }
    /// The inputs of the section shown; none while none is.
    const std::optional<Inputs>& inputs() const { return m_inputs; }
    /// How many times it has been built.
    int builds() const { return m_builds; }
    /// How many times it has taken new inputs in place.
    int takes() const { return m_takes; }
    /// Whether none is shown, or the one shown shows other inputs.
    bool differs(const Inputs& inputs) const { return !m_widget || !m_inputs || !(*m_inputs == inputs); }

    /// Has the section shown, as a `Widget`, show `inputs` in place through
    /// `take(Widget&)`, which returns false, leaving the widget as it was,
    /// where the inputs call for another shape. False when none is shown,
    /// or it is no `Widget`, or it could not take them: build it then.
    template <class Widget, class Take>
    bool take(const Inputs& inputs, Take take)
    {
        auto* shown = as<Widget>();
        if (!shown || !take(*shown))
            return false;
        m_inputs = inputs;
        ++m_takes;
        return true;
    }

    /// Shows `built`, made from `inputs`, where the section stood, or at
    /// `index` of `layout` (with `stretch` and `alignment`) when none did.
    void show(
        QBoxLayout& layout, int index, QWidget* built, Inputs inputs, int stretch = 0, Qt::Alignment alignment = {})
    {
        if (QWidget* old = m_widget) {
            // Built while the old one looked busy, or on its way to or from
            // it: its cards ease on from the old ones' look, not from their own.
            ChartCard::continueCards(*old, *built);
            // In the old one's place, with its stretch and alignment.
            delete layout.replaceWidget(old, built);
            retire(old);
        } else {
            layout.insertWidget(index, built, stretch, alignment);
        }
        // Into a row already shown: now, not on the event loop's next pass, so
        // the screen has its height at once.
        if (built->parentWidget() && built->parentWidget()->isVisible())
            built->show();
        m_widget = built;
        m_inputs = std::move(inputs);
        ++m_builds;
    }

    /// Takes the section away, if one is shown.
    void clear(QBoxLayout& layout)
    {
        if (QWidget* old = m_widget) {
            layout.removeWidget(old);
            retire(old);
        }
        m_widget = nullptr;
        m_inputs.reset();
    }

private:
    static void retire(QWidget* old)
    {
        // Gone at once, deleted over the next frames rather than in the pass
        // that paints its successor.
        LetGo::widget(old);
    }

    QPointer<QWidget> m_widget;
    std::optional<Inputs> m_inputs;
    int m_builds = 0;
    int m_takes = 0;
};

} // namespace pennafor
