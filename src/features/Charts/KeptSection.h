#pragma once

#include "design/LetGo.h"

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

namespace pennafor {

/// One section of a report screen and the inputs it was built from. A change
/// builds it again only when its own inputs differ, so that a section the
/// change did not touch keeps its widgets and what the user did in them (a
/// list opened further, a hovered day, the keyboard).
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
    /// Whether none is shown, or the one shown was built from other inputs.
    bool differs(const Inputs& inputs) const { return !m_widget || !m_inputs || !(*m_inputs == inputs); }

    /// Shows `built`, made from `inputs`, where the section stood, or at
    /// `index` of `layout` (with `stretch` and `alignment`) when none did.
    void show(
        QBoxLayout& layout, int index, QWidget* built, Inputs inputs, int stretch = 0, Qt::Alignment alignment = {})
    {
        if (QWidget* old = m_widget) {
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
};

} // namespace pennafor
