#pragma once

#include <QWidget>

class QPushButton;

namespace pennafor {

/// An unavailable-content placard: symbol, label, description and an optional action.
class Placard : public QWidget {
    Q_OBJECT
public:
    /// How the action button looks: the platform's default push button, or
    /// bordered prominent (filled with the accent) where the screen asks for it.
    enum class ActionStyle { Default, Prominent };
    struct Content {
        QString symbol;
        QString label;
        QString description;
        QString action; ///< empty: no button
        QString actionSymbol; ///< empty: the button shows its title alone
        ActionStyle actionStyle = ActionStyle::Default;
    };
    explicit Placard(Content content, QWidget* parent = nullptr);
    const Content& content() const { return m_content; }
    /// The action button; none without an action.
    QPushButton* actionButton() const { return m_button; }

Q_SIGNALS:
    void actionTriggered();

private:
    Content m_content;
    QPushButton* m_button = nullptr;
};

} // namespace pennafor
