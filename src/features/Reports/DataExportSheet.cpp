/*
 * Builds the dialog for a data export and keeps it in step with its `DataExport` model. Controls
 * pass the user's input to the model, and the model's `changed` runs `sync()`, which writes the
 * state back into the widgets. Where `sync()` writes, the handlers listen to signals that only a
 * user's action sends, so writing back does not feed the model again. Export… starts `render()`,
 * and `exportReady` hands the finished file to the save location. The groups load when the sheet
 * first shows, and closing it wipes the password.
 */
#include "features/Reports/DataExportSheet.h"

#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/Described.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "features/Reports/ExportSheetBar.h"
#include "features/Reports/SaveLocation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace pennafor {

namespace {

// With `spread` the stretch sits between button and count and pushes the count to the far end;
// without it the stretch comes last, so the count stays beside the button. Adding the button to
// the layout makes it a child of the row, no longer of the host it was created in.
QWidget* groupRow(QAbstractButton* button, const ExportableGroupDTO& group, bool spread, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    button->setText(typedButtonText(group.name));
    layout->addWidget(button);
    if (spread)
        layout->addStretch();
    auto* count = new TokenLabel(DataExportSheet::tr("%n events", nullptr, int(group.events)), Theme::tertiaryLabel(),
        Typography::systemFont(11), row);
    // The count tells of the group its check box picks: a reader hears it with it.
    button->setAccessibleDescription(count->text());
    layout->addWidget(count);
    if (!spread)
        layout->addStretch();
    return row;
}

} // namespace

DataExportSheet::DataExportSheet(APIClient& api, QWidget* parent)
    : QDialog(parent)
    , m_model(new DataExport(api, this))
{
    setWindowTitle(tr("Export Data"));
    setFixedSize(440, 470);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* sections = new GroupedForm;

    GroupedSection* groups
        = sections->addSection(tr("Groups"), tr("A package holds one group — pick the one to export."));
    // Both footers speak of packages, so `sync()` shows them only while the format is "kvpk".
    m_groupsFooter = groups->footer();
    QWidget* form = groups->card();
    QVBoxLayout* column = groups->rows();
    m_loading = new QWidget(form);
    auto* loadingRow = new QHBoxLayout(m_loading);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, m_loading);
    spinner->setObjectName(QStringLiteral("groupsSpinner"));
    loadingRow->addWidget(spinner);
    loadingRow->addWidget(new QLabel(tr("Loading…"), m_loading));
    loadingRow->addStretch();
    column->addWidget(m_loading);
    m_empty = new QWidget(form);
    auto* emptyRow = new QHBoxLayout(m_empty);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(5);
    emptyRow->addWidget(new SymbolView(QStringLiteral("lock"), Theme::secondaryLabel(), 12, m_empty), 0, Qt::AlignTop);
    auto* emptyText = new TokenLabel(tr("No exportable groups — export is a contributor privilege."),
        Theme::secondaryLabel(), Typography::systemFont(11), m_empty);
    emptyText->setObjectName(QStringLiteral("noGroups"));
    emptyText->setWrapped();
    emptyRow->addWidget(emptyText, 1);
    column->addWidget(m_empty);
    // The group rows have a host of their own, so `rebuildGroups()` can empty its layout without
    // touching the loading and empty rows beside it.
    m_groupsHost = new QWidget(form);
    m_groupRows = new QVBoxLayout(m_groupsHost);
    m_groupRows->setContentsMargins(0, 0, 0, 0);
    m_groupRows->setSpacing(4);
    column->addWidget(m_groupsHost);

    GroupedSection* options = sections->addSection(
        tr("Options"), tr("A Lumerant package: one group, every member's events, as a private device-only vault."));
    m_optionsFooter = options->footer();
    // From here on `form` is the options card, the parent of the controls below.
    form = options->card();
    QFormLayout* fields = options->form();
    auto* formatTitle = new QLabel(tr("Format"), form);
    m_format = new QComboBox(form);
    ControlLabel::attach(formatTitle, m_format);
    m_format->setObjectName(QStringLiteral("format"));
    // The item data holds the model's format id and the text is translated, so code reads and
    // finds formats by the data alone.
    m_format->addItem(tr("Excel (.xlsx)"), QStringLiteral("xlsx"));
    m_format->addItem(tr("CSV"), QStringLiteral("csv"));
    m_format->addItem(tr("KVPK"), QStringLiteral("kvpk"));
    fields->addRow(formatTitle, m_format);
    auto* attachments = new QCheckBox(tr("Include attachment images"), form);
    // Read from the model once: `sync()` does not write the two check boxes, so a later change
    // made elsewhere would not show here.
    attachments->setChecked(m_model->includeAttachments());
    fields->addRow(attachments);
    auto* hidden = new QCheckBox(tr("Include hidden events"), form);
    hidden->setChecked(m_model->includeHidden());
    fields->addRow(hidden);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(6);
    // Created without text, since the label and the field's placeholder depend on the format;
    // `sync()` fills them in.
    m_passwordLabel = new QLabel(form);
    m_password = new QLineEdit(form);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    ControlLabel::attach(m_passwordLabel, m_password);
    passwordRow->addWidget(m_password, 1);
    m_reveal = new BorderlessButton(form);
    m_reveal->setObjectName(QStringLiteral("reveal"));
    passwordRow->addWidget(m_reveal);
    fields->addRow(m_passwordLabel, passwordRow);
    m_failure = sections->addFailureSection();
    m_failure->setObjectName(QStringLiteral("exportFailure"));
    outer->addWidget(sections->scrolling(this), 1);

    // No busy text yet: `sync()` picks the words by format and by whether the file is being
    // prepared or saved.
    const ExportSheetBar foot = addExportSheetBar(this, outer, QString());
    m_busy = foot.busy;
    m_busyText = foot.busyText;
    m_export = foot.exportButton;
    // While the file is prepared, the keyboard waits on the form, then goes
    // into the save panel and comes back to Export…, which says why an
    // export failed.
    m_busyHolder = new BusyHolder(sections, QString(), m_export);

    // `activated` comes only from the user's choice, not from `setCurrentIndex()` in `sync()`.
    connect(m_format, &QComboBox::activated, this,
        [this](int index) { m_model->setFormat(m_format->itemData(index).toString()); });
    connect(attachments, &QCheckBox::toggled, m_model, &DataExport::setIncludeAttachments);
    connect(hidden, &QCheckBox::toggled, m_model, &DataExport::setIncludeHidden);
    // `textEdited` stays silent on `setText()` and `clear()`, so only typing reaches the model
    // this way.
    connect(m_password, &QLineEdit::textEdited, m_model, &DataExport::setPassword);
    connect(
        m_reveal, &QToolButton::clicked, this, [this] { m_model->setPasswordRevealed(!m_model->passwordRevealed()); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_model->render(); });
    connect(m_model, &DataExport::changed, this, &DataExportSheet::sync);
    // Emitted from within `renderFile()`, while the model still counts as offering and so as busy.
    // The proposed name is made at this moment, so its date is the day the file arrived, not the
    // day Export… was pressed.
    connect(m_model, &DataExport::exportReady, this, [this](const ExportedFile& file) {
        SaveLocation::offer(this, m_model, file, m_model->defaultName(), m_export);
    });
    // Must stay last: `sync()` uses nearly all the widget members, which have no value until the
    // lines above set them.
    sync();
}

// Defined here because turning a `QPushButton*` into a `QAbstractButton*` needs the full class,
// which the header only declares.
QAbstractButton* DataExportSheet::exportButton() const
{
    return m_export;
}

void DataExportSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again, so the flag keeps the groups from
    // loading twice. It is set before the call, not when the load ends.
    if (!m_loadStarted) {
        m_loadStarted = true;
        m_model->loadGroups();
    }
}

// Cancel and Escape arrive here through `reject()`. `clear()` does not send `textEdited`, so the
// model's copy has to be emptied separately; both go before the base class hides the dialog and
// reports the result.
void DataExportSheet::done(int result)
{
    m_password->clear();
    m_model->setPassword(QString());
    QDialog::done(result);
}

void DataExportSheet::rebuildGroups()
{
    // `takeAt()` hands over the layout item, which must be deleted here, but not the widget inside
    // it.
    while (QLayoutItem* item = m_groupRows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Without a parent the old row leaves the host at once, so the `findChildren()` in
            // `sync()` no longer meets its button, although `deleteLater()` destroys it only when
            // control is back in the event loop.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const bool package = m_model->isPackage();
    // The package's radio group carries its hidden label as its name.
    m_groupsHost->setAccessibleName(package ? tr("Group") : QString());
    // Radio buttons exclude each other by themselves only under a common parent. Each one ends up
    // in its own row widget, so the button group is what keeps a single choice.
    auto* radios = package ? new QButtonGroup(m_groupsHost) : nullptr;
    for (const auto& group : m_model->groups()) {
        // A package offers only groups that can be exported; an archive lists the others too,
        // switched off and with a tooltip that says why.
        if (package && !group.canExport)
            continue;
        // Copied for the handlers, as the button can outlive the list entry that `group` refers
        // to.
        const QString id = group.id;
        QAbstractButton* button = nullptr;
        if (package) {
            auto* radio = new QRadioButton(m_groupsHost);
            radios->addButton(radio);
            connect(radio, &QRadioButton::clicked, this, [this, id] { m_model->choose(id); });
            button = radio;
        } else {
            auto* check = new QCheckBox(m_groupsHost);
            check->setEnabled(group.canExport);
            if (!group.canExport)
                check->setToolTip(tr("Export is a contributor privilege — this is an observer group."));
            connect(check, &QCheckBox::clicked, this, [this, id](bool on) { m_model->setChosen(id, on); });
            button = check;
        }
        // `sync()` reads this property back to match a button with the model's selection.
        button->setProperty("groupID", id);
        button->setObjectName(QStringLiteral("group-") + id);
        button->setChecked(m_model->selected().contains(id));
        m_groupRows->addWidget(groupRow(button, group, !package, m_groupsHost));
    }
}

void DataExportSheet::sync()
{
    const DataExport& model = *m_model;
    const bool package = model.isPackage();
    m_loading->setVisible(model.groups().isEmpty() && !model.groupsLoaded());
    m_empty->setVisible(model.groups().isEmpty() && model.groupsLoaded());

    // The key holds what the rows depend on: one letter for radio buttons or check boxes, then the
    // group ids in order. Groups g1 and g2 give "a", "g1", "g2" for both xlsx and csv, so that
    // switch keeps the rows; kvpk starts with "p" and rebuilds them. The stored key starts empty,
    // so the first call builds too.
    QString key = package ? QStringLiteral("p") : QStringLiteral("a");
    for (const auto& group : model.groups())
        key += group.id + QLatin1Char('\n');
    if (key != m_shownGroupsKey) {
        m_shownGroupsKey = key;
        rebuildGroups();
    }
    // The search goes through all levels, as the buttons sit inside row widgets. Setting false on
    // the checked radio of an exclusive group does nothing; it is cleared when the chosen one is
    // set to true.
    for (auto* button : m_groupsHost->findChildren<QAbstractButton*>())
        button->setChecked(model.selected().contains(button->property("groupID").toString()));
    m_groupsFooter->setVisible(package);

    {
        const QSignalBlocker blocker(m_format);
        // `findData()` gives -1 for a format not in the list, which would leave the box blank;
        // `max` turns that into 0, the Excel entry.
        m_format->setCurrentIndex(std::max(m_format->findData(model.format()), 0));
    }
    m_passwordLabel->setText(package ? tr("Package password") : tr("Archive password"));
    m_password->setPlaceholderText(package ? tr("Required — at least 8 characters") : tr("Optional — AES-256"));
    // Writing the same text again would move the cursor to the end, which would disturb typing in
    // the middle of the password.
    if (m_password->text() != model.password())
        m_password->setText(model.password());
    m_password->setEchoMode(model.passwordRevealed() ? QLineEdit::Normal : QLineEdit::Password);
    m_reveal->setSymbol(model.passwordRevealed() ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    m_reveal->setToolTip(model.passwordRevealed() ? tr("Hide password") : tr("Show password"));
    m_reveal->setAccessibleName(m_reveal->toolTip());
    m_optionsFooter->setVisible(package);

    // Shown with its words: not a label on screen renamed as the keyboard
    // moves on, but what Export…, where the keyboard comes back, says.
    m_failure->setText(model.error().value_or(QString()));
    describeAs(m_export, model.error().value_or(QString()));
    const bool busy = model.isBusy();
    m_busy->setVisible(busy);
    // Offering also counts as busy but is not saving, so the "Preparing…" words stay until the
    // file is being written.
    m_busyText->setText(model.isSaving() ? tr("Saving…")
            : package                    ? tr("Preparing package…")
                                         : tr("Preparing archive…"));
    // The words of work under way: a holder the keyboard still is on after
    // the work keeps reading as what it waited for.
    if (busy)
        m_busyHolder->setDoing(m_busyText->text());
    // Export… stays off through rendering, offering and saving, so a second click cannot start
    // another export meanwhile.
    m_busyHolder->enable(m_export, model.canExport() && !busy, busy);
}

} // namespace pennafor
