/*
 * Lets the user type a tag name, choose its kind and submit it. User input is written into the
 * SetupModel, and the model's changed signal brings the widgets back in line through refresh(), so
 * the model's values are the ones that count. Return and the Add button both run the submit
 * callback supplied by the owner, which decides what adding means.
 */
#include "features/Setup/CustomTagRow.h"

#include "core/TextRules.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/TagKindPicker.h"
#include "features/Setup/SetupModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {
/// The name field keeps Return for itself: it adds the typed tag, even where
/// the page around it gives Return to its main button.
class CustomTagNameField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* event) override
    {
        // Qt offers a key as a ShortcutOverride before it matches shortcuts. Accepting it makes
        // Return arrive as an ordinary key press, so a Return shortcut on the surrounding page
        // does not fire.
        if (event->type() == QEvent::ShortcutOverride && isReturn(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // The base class goes first so that returnPressed() is emitted; accepting the event
        // afterwards stops it from travelling on to the parent widgets.
        QLineEdit::keyPressEvent(event);
        if (isReturn(event))
            event->accept();
    }

private:
    static bool isReturn(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }
};
} // namespace

CustomTagRow::CustomTagRow(SetupModel* model, std::function<void()> submit, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("customTagRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_field = new CustomTagNameField(this);
    m_field->setObjectName(QStringLiteral("customTagField"));
    m_field->setPlaceholderText(tr("Add your own…"));
    // Its prompt is the only title it has.
    m_field->setAccessibleName(m_field->placeholderText());
    setSmallControlSize(m_field);
    m_add = new QPushButton(Symbols::icon(QStringLiteral("plus")), tr("Add"), this);
    m_add->setObjectName(QStringLiteral("customTagAdd"));
    setSmallControlSize(m_add);
    row->addWidget(m_field, 1);
    row->addWidget(m_add);
    column->addLayout(row);
    m_error = new TokenLabel(QString(), Theme::amountNegative(), Typography::systemFont(10), this);
    m_error->setObjectName(QStringLiteral("customTagError"));
    column->addWidget(m_error);
    // The model is read from here on without a check and kept as a plain pointer, so it must not
    // be null and must outlive the row.
    m_kind = new TagKindPicker(m_model->newTagKind(), this);
    m_kind->setObjectName(QStringLiteral("customTagKind"));
    // 6 more above the kind picker than between the row's other lines.
    m_kind->setContentsMargins(0, 6, 0, 0);
    m_kind->setSmall(true);
    column->addWidget(m_kind, 0, Qt::AlignLeft);

    // textEdited reports user input only, so the setText() in refresh() is not written back to the
    // model.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_model->setNewTag(text); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_submit(); });
    connect(m_add, &QPushButton::clicked, this, [this] { m_submit(); });
    connect(m_kind, &TagKindPicker::kindChanged, this, [this](TagKind kind) { m_model->setNewTagKind(kind); });
    connect(m_model, &SetupModel::changed, this, &CustomTagRow::refresh);
    refresh();
}

void CustomTagRow::refresh()
{
    // setText() moves the cursor to the end. Skipping equal text keeps the cursor in place when a
    // refresh comes while the user types in the middle of a name.
    if (m_field->text() != m_model->newTag())
        m_field->setText(m_model->newTag());
    // A name made only of spaces counts as nothing typed: Add is disabled and the kind picker is
    // hidden.
    const bool typed = !TextRules::trimHorizontal(m_model->newTag()).isEmpty();
    m_add->setEnabled(typed);
    m_error->setText(m_model->tagError().value_or(QString()));
    m_error->setVisible(m_model->tagError().has_value());
    m_kind->setKind(m_model->newTagKind());
    m_kind->setVisible(typed);
}

} // namespace pennafor
