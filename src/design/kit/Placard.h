#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace pennafor {

class SymbolView;

/// The app's one empty and unavailable-content view: a symbol, a title, a
/// description and its actions, centred in the room it is given. Assistive
/// technology reads it as a part named by its title, each action described
/// by its description, following each change of content.
class Placard : public QWidget {
    Q_OBJECT
public:
    /// How an action button looks: the platform's default push button, or
    /// bordered prominent (filled with the accent) where the screen asks for it.
    enum class ActionStyle { Default, Prominent };
    struct Content {
        QString symbol;
        QString label;
        QString description; ///< empty: none
        QString action; ///< empty: no button
        QString actionSymbol; ///< empty: the button shows its title alone
        ActionStyle actionStyle = ActionStyle::Default;
    };
    explicit Placard(Content content, QWidget* parent = nullptr);
    const Content& content() const { return m_content; }
    /// Shows other content in place: the parts stay, so the keyboard on the
    /// action stays on it.
    void setContent(Content content);
    /// Another description, the rest as it is (a failure's new text).
    void setDescription(const QString& description);

    /// The action button; none without an action.
    QPushButton* actionButton() const { return m_button; }
    /// A further action beside the first, for a screen that offers two.
    QPushButton* addAction(const QString& title, const QString& symbol, ActionStyle style);

    /// The title and description, for a screen that names them for its readers.
    QLabel* labelView() const { return m_label; }
    QLabel* descriptionView() const { return m_description; }

Q_SIGNALS:
    void actionTriggered();

private:
    QPushButton* makeButton(const QString& title, const QString& symbol, ActionStyle style);
    void showAction();
    /// Names the placard by its title and describes its actions by its description.
    void nameForReaders();

    Content m_content;
    SymbolView* m_symbol;
    QLabel* m_label;
    QLabel* m_description;
    QHBoxLayout* m_actions;
    QPushButton* m_button = nullptr;
};

} // namespace pennafor
