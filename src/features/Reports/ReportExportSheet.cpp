/*
 * Shows a fixed-size export form over a ReportExport model, which holds the state of the form.
 * Controls pass the user's choices to the model's setters, and the model's changed signal runs
 * sync(), which writes the model's state back into the controls. Session data travels separately:
 * readSession() hands the model a fresh context whenever the group, tags, accounts or members
 * change. A finished render arrives as exportReady and goes on to SaveLocation::offer, which asks
 * for a path, writes the file and accepts the dialog.
 */
#include "features/Reports/ReportExportSheet.h"

#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/Described.h"
#include "design/kit/DayEdit.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/NamePicker.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/HeightReveal.h"
#include "design/records/TagView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Budgets/AccountsPicker.h"
#include "features/Reports/ExportSheetBar.h"
#include "features/Reports/SaveLocation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace pennafor {

namespace {

/// A segmented picker of `titles`, each standing for its position.
IconSegmentedPicker* segmented(const QStringList& titles, QWidget* parent)
{
    // The value a segment reports is its index, and the handlers in the constructor cast that
    // number straight to an enum. The titles must therefore stand in the enum's order: picking the
    // third report title reports 2, which becomes ReportType(2). Inserting or moving a title
    // without the enum changes what the others mean.
    QList<IconSegmentedPicker::Segment> segments;
    for (int i = 0; i < titles.size(); ++i)
        segments.append({ titles[i], QString(), i });
    return new IconSegmentedPicker(segments, parent);
}

/// A row of a title and its control, the title being the control's label. The
/// title stands level with a one-line control and at the top of a taller one
/// (`alignment`). A control narrower than the row keeps its own width.
QWidget* labelled(const QString& label, QWidget* content, QWidget* parent, Qt::Alignment alignment = Qt::AlignVCenter,
    bool stretch = true)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label, row);
    // A common minimum width lets the controls of rows with short titles start at the same x.
    title->setMinimumWidth(70);
    layout->addWidget(title, 0, alignment);
    // With `stretch` the control takes all the width left over. Without it the control has factor
    // 0 and the spacer added below takes the rest, so the control stays next to its title.
    layout->addWidget(content, stretch ? 1 : 0);
    if (!stretch)
        layout->addStretch(1);
    ControlLabel::attach(title, content);
    return row;
}

} // namespace

ReportExportSheet::ReportExportSheet(
    const Navigator::ExportSheet& request, Session* session, APIClient& api, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_model(new ReportExport(api, this))
{
    setWindowTitle(tr("Export Report"));
    setFixedSize(460, 470);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* sections = new GroupedForm;

    GroupedSection* choice = sections->addSection();
    QWidget* form = choice->card();
    QVBoxLayout* column = choice->rows();
    m_reportPicker = segmented({ tr("Events"), tr("Insights"), tr("Tag") }, form);
    m_reportPicker->setObjectName(QStringLiteral("reportPicker"));
    column->addWidget(labelled(tr("Report"), m_reportPicker, form, Qt::AlignVCenter, false));

    m_tagPicker = new NamePicker(form);
    m_tagPicker->setObjectName(QStringLiteral("tagPicker"));
    m_tagRow = new HeightReveal(labelled(tr("Tag"), m_tagPicker, form), form);
    m_tagRow->addTo(column);
    m_hint = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(10.5), form);
    m_hint->setWrapped();
    column->addWidget(m_hint);

    // Headed by the kind of report, which changes with the choice above.
    m_range = sections->addSection(QString(), tr("Rendered on the server as a signed PDF, in the app's language."));
    m_range->header()->setObjectName(QStringLiteral("reportHeader"));
    // Both variables are pointed at the second section here, so the rows added from now on land
    // under the range heading and no longer in the report card.
    form = m_range->card();
    column = m_range->rows();
    // These titles follow the order of RangePreset, for the same reason as the report titles: the
    // index is cast to the enum.
    m_rangePicker = segmented({ tr("Day"), tr("Month"), tr("Year"), tr("Custom") }, form);
    m_rangePicker->setObjectName(QStringLiteral("rangePicker"));
    // Its title is hidden.
    m_rangePicker->setAccessibleName(tr("Range"));
    column->addWidget(m_rangePicker, 0, Qt::AlignLeft);

    m_from = new DayEdit(form);
    m_from->setObjectName(QStringLiteral("from"));
    m_to = new DayEdit(form);
    m_to->setObjectName(QStringLiteral("to"));
    column->addWidget(labelled(tr("From"), m_from, form));
    column->addWidget(labelled(tr("To"), m_to, form));

    m_accountPicker = new NamePicker(form);
    m_accountPicker->setObjectName(QStringLiteral("accountPicker"));
    m_accountRow = new HeightReveal(labelled(tr("Account"), m_accountPicker, form), form);
    m_accountRow->addTo(column);
    // Starts with no accounts and no selection. sync() fills it once the model's context has
    // active accounts.
    m_accountsPicker = new AccountsPicker({}, {}, form);
    m_accountsRow = new HeightReveal(labelled(tr("Accounts"), m_accountsPicker, form, Qt::AlignTop), form);
    m_accountsRow->addTo(column);
    m_hidden = new QCheckBox(tr("Include hidden events"), form);
    column->addWidget(m_hidden);

    m_failure = sections->addFailureSection();
    m_failure->setObjectName(QStringLiteral("exportFailure"));
    // The form scrolls and takes the height the bar below leaves, so rows easing in lengthen the
    // scrolled content and not the fixed-size dialog.
    outer->addWidget(sections->scrolling(this), 1);

    const ExportSheetBar foot = addExportSheetBar(this, outer, tr("Rendering…"));
    m_busy = foot.busy;
    m_busyText = foot.busyText;
    m_export = foot.exportButton;
    // While the report renders, the keyboard waits on the form, then goes
    // into the save panel and comes back to Export…, which says why an
    // export failed.
    m_busyHolder = new BusyHolder(sections, tr("Rendering…"), m_export);

    // The connections are made only after every control exists, because sync() touches all of them
    // and can run as soon as the model signals a change.
    connect(m_reportPicker, &IconSegmentedPicker::valueChanged, this,
        [this](const QVariant& value) { m_model->setReportType(ReportExport::ReportType(value.toInt())); });
    connect(m_rangePicker, &IconSegmentedPicker::valueChanged, this,
        [this](const QVariant& value) { m_model->choosePreset(ReportExport::RangePreset(value.toInt())); });
    // QComboBox emits activated only when the user picks an entry, so refilling the list or
    // setting its index in sync() does not come back here. An entry without an id becomes nullopt,
    // that is, no tag chosen.
    connect(m_tagPicker, &QComboBox::activated, this, [this](int index) {
        const QString id = m_tagPicker->itemData(index).toString();
        m_model->setSelectedTagID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    // Unlike activated, dateChanged also fires when code sets the date, which is why sync() blocks
    // both editors while it writes them.
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate day) { m_model->setFrom(day); });
    connect(m_to, &QDateEdit::dateChanged, this, [this](QDate day) { m_model->setTo(day); });
    connect(m_accountPicker, &QComboBox::activated, this, [this](int index) {
        const QString id = m_accountPicker->itemData(index).toString();
        m_model->setAccountID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    connect(m_accountsPicker, &AccountsPicker::selectedChanged, this,
        [this](const QSet<QString>& ids) { m_model->setTagAccountIDs(ids); });
    connect(m_hidden, &QCheckBox::toggled, this, [this](bool on) { m_model->setIncludeHidden(on); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_model->render(); });
    connect(m_model, &ReportExport::changed, this, &ReportExportSheet::sync);
    // m_export goes along as the control that started the save: after a failed write the keyboard
    // returns to it. The reason of the failure lands in the model's error, from which sync() fills
    // the failure line.
    connect(m_model, &ReportExport::exportReady, this, [this](const ExportedFile& file) {
        SaveLocation::offer(this, m_model, file, m_model->defaultName(), m_export);
    });

    // The session may be null; the context is then left as the model has it. One slot serves the
    // four signals because readSession() reads everything anew, whichever part changed.
    if (m_session) {
        for (auto signal : { &Session::tagsChanged, &Session::accountsChanged, &Session::membersChanged,
                 &Session::activeGroupIDChanged })
            connect(m_session, signal, this, &ReportExportSheet::readSession);
    }
    // The context goes in before the request, so seed() works on a model that already has the
    // session's tags and accounts. The closing sync() fills the controls even if neither step
    // signalled a change.
    readSession();
    m_model->seed(request);
    sync();
}

// Defined here because the header only forward-declares QPushButton, and turning it into a
// QAbstractButton pointer needs the full class.
QAbstractButton* ReportExportSheet::exportButton() const
{
    return m_export;
}

void ReportExportSheet::readSession()
{
    if (!m_session)
        return;
    // The context is replaced as a whole, never patched, so its parts come from one moment of the
    // session. Of the members only their number is passed.
    m_model->setContext(ReportContext {
        m_session->activeGroupID(), m_session->tags(), m_session->accounts(), m_session->members().size() });
}

// Brings every control in line with the model. It runs on each change, however small, so it must
// be repeatable: lists are refilled only when their content differs, and writes that would signal
// back into the model are blocked.
void ReportExportSheet::sync()
{
    const ReportExport& model = *m_model;
    // Two values decide which rows show. The tag row follows the report chosen, while the two
    // account rows and the heading follow the active kind.
    const auto kind = model.activeKind();
    const bool tagReport = model.reportType() == ReportExport::ReportType::Tag;

    m_reportPicker->setValue(int(model.reportType()));
    m_rangePicker->setValue(int(model.rangePreset()));

    // Only a change of the report eases the rows it brings in or out; a tag
    // picked or let go shows or hides the accounts' rows at once.
    const bool reportChanged = std::exchange(m_shownReportType, model.reportType()) != model.reportType();
    // A row already on its way to the wanted state is left alone, since setting its level would
    // cut short an ease that an earlier sync began.
    const auto reveal = [reportChanged](HeightReveal* row, bool shown) {
        if (reportChanged)
            row->setShown(shown);
        else if (row->isShownOrShowing() != shown)
            row->setLevel(shown ? 1 : 0);
    };
    reveal(m_tagRow, tagReport);
    const QList<TagDTO> tags = model.sortedTags();
    // The key of each tag joins id and name, so a rename refills the picker as well as an added,
    // removed or moved tag. Tag "a1" renamed from "Food" to "Meals" changes its key although its
    // id stays.
    QList<QString> tagIDs;
    for (const auto& tag : tags)
        tagIDs.append(tag.id + QLatin1Char('\n') + tag.name);
    {
        const QSignalBlocker blocker(m_tagPicker);
        if (tagIDs != m_shownTagIDs) {
            m_shownTagIDs = tagIDs;
            m_tagPicker->clear();
            m_tagPicker->addItem(tr("Choose a tag…"), QString());
            for (const auto& tag : tags) {
                const auto label = TagView::menuLabel(tag.name, tag.id);
                m_tagPicker->addItem(label.icon, label.title, tag.id);
            }
        }
        // findData() gives -1 for an id that is not in the list, such as a tag deleted meanwhile,
        // and max() turns that into the first entry. The index is set on every sync because a
        // refill loses it.
        const int index = m_tagPicker->findData(model.selectedTagID().value_or(QString()));
        m_tagPicker->setCurrentIndex(std::max(index, 0));
    }
    m_hint->setText(model.kindHint());
    m_range->setHeader(kind.title());

    {
        // Without the blockers, setting the start would call setFrom() on the model in the middle
        // of this sync, before the end is written.
        const QSignalBlocker fromBlocker(m_from);
        const QSignalBlocker toBlocker(m_to);
        m_from->setDate(model.from());
        // Days from the start on, yet never above the end that is sent: a start
        // moved past the end leaves it as set.
        m_to->setMinimumDate(std::min(model.from(), model.to()));
        m_to->setDate(model.to());
    }
    // With a preset the two fields are read-only displays of the dates the model holds; only
    // Custom opens them for editing.
    const bool custom = model.rangePreset() == ReportExport::RangePreset::Custom;
    m_from->setEnabled(custom);
    m_to->setEnabled(custom);

    const QList<TransactionAccountDTO> active = model.context().activeAccounts();
    QList<QString> accountIDs;
    for (const auto& account : active)
        accountIDs.append(account.id + QLatin1Char('\n') + account.name);
    // One comparison guards both account controls, as they list the same active accounts.
    if (accountIDs != m_shownAccountIDs) {
        m_shownAccountIDs = accountIDs;
        const QSignalBlocker blocker(m_accountPicker);
        m_accountPicker->clear();
        m_accountPicker->addItem(tr("All accounts"), QString());
        for (const auto& account : active)
            m_accountPicker->addItem(account.name, account.id);
        m_accountsPicker->setAccounts(active);
    }
    {
        const QSignalBlocker blocker(m_accountPicker);
        m_accountPicker->setCurrentIndex(std::max(m_accountPicker->findData(model.accountID().value_or(QString())), 0));
    }
    // Keeps a selectedChanged from this write from reaching setTagAccountIDs(). It comes after
    // setAccounts(), so the selection meets the current list.
    m_accountsPicker->blockSignals(true);
    m_accountsPicker->setSelected(model.tagAccountIDs());
    m_accountsPicker->blockSignals(false);
    reveal(m_accountRow, kind.type == ReportExport::ReportType::Insights);
    reveal(m_accountsRow, kind.type == ReportExport::ReportType::Tag);
    {
        // setChecked() emits toggled when the state flips, which would write the value back into
        // the model.
        const QSignalBlocker blocker(m_hidden);
        m_hidden->setChecked(model.includeHidden());
    }
    m_hidden->setVisible(model.showsHiddenToggle());

    // Shown with its words: not a label on screen renamed as the keyboard
    // moves on, but what Export…, where the keyboard comes back, says.
    m_failure->setText(model.error().value_or(QString()));
    describeAs(m_export, model.error().value_or(QString()));
    const bool busy = model.isBusy();
    m_busy->setVisible(busy);
    m_busyText->setText(model.isSaving() ? tr("Saving…") : tr("Rendering…"));
    // The words of work under way: a holder the keyboard still is on after
    // the work keeps reading as what it waited for.
    if (busy)
        m_busyHolder->setDoing(m_busyText->text());
    // Comes last, when Export… already carries the error's words, as the keyboard may return to it
    // once the work is over.
    m_busyHolder->enable(m_export, model.canExport(), busy);
}

} // namespace pennafor
