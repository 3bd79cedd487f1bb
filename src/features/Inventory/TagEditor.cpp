/*
 * Shows a tag editor model as a window-modal form and passes the user's edits back to it. Each
 * control calls a setter on the model, the model emits changed(), and sync() then redraws the
 * icon, priority, error and save state from the model. The widgets decide nothing about what may
 * be saved. The icon comes from a separate picker that is opened on demand and closed after a
 * pick, and the sheet is accepted once the model reports that it has finished.
 */
#include "features/Inventory/TagEditor.h"

#include "core/tagicons/TagIconLabels.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/ControlLabel.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/Popover.h"
#include "design/kit/ToggleSwitch.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventIconTile.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/SheetParts.h"
#include "features/Inventory/TagIconPicker.h"
#include "features/Inventory/TagKindPicker.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {
/// The Icon row's button: the tile and the label, or "No icon".
class IconButton : public QPushButton {
public:
    // The tile and label are child widgets laid out on top of the button, which has no text or
    // icon of its own.
    explicit IconButton(QWidget* parent)
        : QPushButton(parent)
    {
        setAutoDefault(false);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 2, 10, 2);
        row->setSpacing(6);
        m_tile = new EventIconTile(QString(), EventIconTile::Size::Row, this);
        m_label = new TokenLabel(QString(), Theme::label(), Typography::systemFont(13), this);
        row->addWidget(m_tile);
        row->addWidget(m_label);
        row->addStretch();
        // QPushButton works out its size hint from its own text and icon, not from a layout placed
        // on it, so the minimum size is what makes room for the tile and label.
        setMinimumHeight(28);
        setMinimumWidth(160);
    }
    void display(const std::optional<QString>& icon)
    {
        m_tile->setVisible(icon.has_value());
        if (icon) {
            m_tile->setIconID(*icon);
            m_label->setColor(Theme::label());
            m_label->setText(TagIconLabels::label(*icon));
        } else {
            m_label->setColor(Theme::secondaryLabel());
            m_label->setText(TagEditor::tr("No icon"));
        }
        // With no text on the button itself, assistive technology would find no name; it is
        // renamed on each display() so that it follows the icon shown.
        setAccessibleName(m_label->text());
    }

private:
    EventIconTile* m_tile;
    TokenLabel* m_label;
};
} // namespace

// Serves both as the popup's visible text and as its accessible description, so the two can't
// drift apart.
QString TagEditor::priorityExplanation()
{
    return tr("An event can have several tags with icons but shows only one. Turn this on to make this tag's icon "
              "win: an event tagged Car and Fuel shows the pump when Fuel has priority. If several of an event's tags "
              "have priority, the first one alphabetically wins; if none do, the first tag with an icon, "
              "alphabetically, is used.");
}

TagEditor::TagEditor(Target target, Session* session, QWidget* parent)
    : QDialog(parent)
    , m_model(new TagEditorModel(std::move(target), session, this))
{
    const bool create = m_model->target().isCreate();
    const auto body = SheetParts::beginEditor(this, create ? tr("New Tag") : tr("Edit Tag"), QSize(400, 350));
    auto* formBox = body.formBox;
    auto* form = body.form;

    m_name = new QLineEdit(m_model->name(), formBox);
    form->addRow(tr("Name"), m_name);
    m_iconButton = new IconButton(formBox);
    form->addRow(tr("Icon"), m_iconButton);

    auto* priorityBox = new QWidget(formBox);
    auto* priorityColumn = new QVBoxLayout(priorityBox);
    priorityColumn->setContentsMargins(0, 0, 0, 0);
    priorityColumn->setSpacing(3);
    auto* priorityRow = new QHBoxLayout;
    priorityRow->setSpacing(4);
    m_priorityLabel = new TokenLabel(tr("Icon priority"), Theme::label(), Typography::systemFont(13), priorityBox);
    auto* info = new BorderlessButton(QStringLiteral("info.circle"), Theme::secondaryLabel(), priorityBox);
    m_priorityInfo = info;
    info->setToolTip(tr("About icon priority"));
    info->setAccessibleName(tr("About icon priority"));
    m_priority = new ToggleSwitch(priorityBox);
    m_priority->setAccessibleName(tr("Icon priority"));
    ControlLabel::attach(m_priorityLabel, m_priority);
    // Set before toggled is connected below, so loading the stored value does not count as a
    // change by the user.
    m_priority->setChecked(m_model->isPriorityIcon());
    priorityRow->addWidget(m_priorityLabel);
    priorityRow->addWidget(info);
    priorityRow->addStretch();
    priorityRow->addWidget(m_priority);
    priorityColumn->addLayout(priorityRow);
    m_note = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(10.5), priorityBox);
    m_note->setWrapped();
    priorityColumn->addWidget(m_note);
    form->addRow(priorityBox);

    m_kind = new TagKindPicker(m_model->kind(), formBox);
    form->addRow(m_kind);
    // The model and the Cancel button are both children of the sheet, and the model, made first,
    // is deleted first. The guarded pointer lets the check answer "no changes" then instead of
    // reading a dead object.
    QPointer<TagEditorModel> model = m_model;
    const auto footer = SheetParts::addEditorFooter(
        this, body, create, tr("Saving the tag…"), [model] { return model && model->hasChanges(); });
    m_error = footer.error;
    m_busy = footer.busy;
    m_cancel = footer.cancel;
    m_save = footer.save;

    // textEdited fires for the user's typing only, not for setText(). sync() never writes the name
    // back, so the cursor stays where it is while typing.
    connect(m_name, &QLineEdit::textEdited, m_model, &TagEditorModel::setName);
    connect(m_iconButton, &QPushButton::clicked, this, &TagEditor::openIconPicker);
    connect(m_priority, &QCheckBox::toggled, m_model, &TagEditorModel::setPriorityIcon);
    connect(m_kind, &TagKindPicker::kindChanged, m_model, &TagEditorModel::setKind);
    connect(info, &QToolButton::clicked, this, [this, info] {
        auto* popup = new Popover(info);
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setAccessibleDescription(priorityExplanation()); // it holds the keyboard itself
        auto* column = new QVBoxLayout(popup);
        column->setContentsMargins(14, 14, 14, 14);
        auto* text = new TokenLabel(priorityExplanation(), Theme::label(), Typography::systemFont(12), popup);
        text->setWrapped();
        text->setFixedWidth(300);
        column->addWidget(text);
        // The popup deletes itself on close, and the QPointer member turns null with it, which is
        // how priorityExplanationPopup() returns null once it is closed.
        m_priorityExplanation = popup;
        popup->open(info);
    });
    // A QCoro task starts at once and runs on after the returned object is dropped, so nothing
    // waits here; the outcome arrives through the model's signals.
    connect(m_save, &QPushButton::clicked, this, [this] { m_model->save(); });
    connect(m_model, &TagEditorModel::changed, this, &TagEditor::sync);
    connect(m_model, &TagEditorModel::finished, this, [this] { QDialog::done(QDialog::Accepted); });
    // Fills what the constructor left blank: the icon button, the note under the switch and the
    // enabled state of Save.
    sync();
}

TagIconPicker* TagEditor::iconPicker() const
{
    return m_picker;
}

// Allows one picker at a time. The picker deletes itself on close, which clears m_picker, so the
// next click opens a new one that starts from the model's current icon.
void TagEditor::openIconPicker()
{
    if (m_picker)
        return;
    m_picker = new TagIconPicker(m_model->icon(), this);
    connect(m_picker, &TagIconPicker::picked, this, [this](std::optional<QString> icon) {
        // The model changes first, so sync() has already updated the sheet behind the picker by
        // the time it closes.
        m_model->pickIcon(icon);
        if (m_picker)
            m_picker->close();
    });
    m_picker->popUpBeside(m_iconButton);
}

// Runs after each changed() and must stay free of calls to the model's setters, or it would start
// itself again.
void TagEditor::sync()
{
    const bool hasIcon = m_model->priorityEnabled();
    // The cast holds because the constructor assigns an IconButton and nothing replaces it; the
    // member has the base type because IconButton is known in this file only.
    static_cast<IconButton*>(m_iconButton)->display(m_model->icon());
    // Keeps setChecked() from emitting toggled, which would send the model's own value back to it
    // as a user's change. For example, picking "No icon" with priority on clears both in the
    // model, and the switch then goes off and grey here without a second round.
    const QSignalBlocker block(m_priority);
    m_priority->setChecked(m_model->isPriorityIcon());
    m_priority->setEnabled(hasIcon);
    m_priorityLabel->setColor(hasIcon ? Theme::label() : Theme::tertiaryLabel());
    m_note->setText(hasIcon ? tr("Events with this tag show its icon, even when their other tags have icons too.")
                            : tr("Choose an icon first."));
    m_error->setText(m_model->error().value_or(QString()));
    // canSave() is already false during a save; isSaving() goes along separately so that a running
    // save can be told from a missing name.
    m_busy->enable(m_save, m_model->canSave(), m_model->isSaving());
}

} // namespace pennafor
