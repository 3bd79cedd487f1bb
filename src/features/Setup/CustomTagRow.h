#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace pennafor {

class TagKindPicker;
class SetupModel;
class TokenLabel;

/// "Add your own…": the typed name, "Add", the refusal message and, while a
/// name is typed, the choice of its kind. `submit` is the form's own rule.
class CustomTagRow : public QWidget {
    Q_OBJECT
public:
    CustomTagRow(SetupModel* model, std::function<void()> submit, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    TagKindPicker* kindPicker() const { return m_kind; }
    TokenLabel* errorLabel() const { return m_error; }

private:
    void refresh();

    SetupModel* m_model;
    std::function<void()> m_submit;
    QLineEdit* m_field;
    QPushButton* m_add;
    TokenLabel* m_error;
    TagKindPicker* m_kind;
};

} // namespace pennafor
