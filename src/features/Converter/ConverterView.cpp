/*
 * Shows the converter as three stacked pages (loading, failure and the currency rows) and keeps no
 * amounts of its own. User input goes to the model, whose changed signal runs sync, and sync
 * brings page, rows, field texts and picker in line with the model. Showing the view starts a
 * load. Focus moves pass through an event filter to tell the model which row is being edited.
 * Since focus changes and picker closing can lead back into sync, the code records what it has
 * shown before it acts and skips updates that would change nothing.
 */
#include "features/Converter/ConverterView.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "design/keyboard/SpokenRow.h"
#include "design/keyboard/StaticTextAccessible.h"
#include "design/keyboard/WindowAccessible.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/FocusRingOverlay.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/PickerList.h"
#include "design/kit/PickerRow.h"
#include "design/kit/PlainButton.h"
#include "design/kit/Popover.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Converter/ConverterModel.h"
#include "support/Navigator.h"
#include "support/ShellEnvironment.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace pennafor {

namespace {

// Ties each amount field to its currency; the lookup, the sync and the event filter all read it.
const char* codeProperty = "currencyCode";

/// "SOURCE" on a small rounded fill.
class SourceBadge : public QWidget {
public:
    explicit SourceBadge(QWidget* parent)
        : QWidget(parent)
    {
        QFont font = Typography::systemFont(8, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        // Set on the widget so that the size hint measures with the same font the painter uses.
        setFont(font);
        setObjectName(QStringLiteral("sourceBadge"));
        // The word is painted by hand and belongs to no label, so its text is handed over
        // separately for accessibility.
        readAsStaticText(this, text());
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Leaves 4 pixels at the left and right of the text and 1 above and below.
        return { metrics.horizontalAdvance(text()) + 8, metrics.height() + 2 };
    }
    static QString text() { return QStringLiteral("SOURCE"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Colours are resolved at each paint rather than stored, so a repaint picks up the current
        // ones.
        painter.setBrush(Theme::subtleFill().resolve(this));
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        painter.setPen(Theme::tertiaryLabel().resolve(this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

ConverterView::ConverterView(const ShellEnvironment& env, QWidget* parent)
    : ConverterView(env.appSession, env.navigator, APIClient::shared(), parent)
{ }

ConverterView::ConverterView(Session* session, Navigator* navigator, APIClient& api, QWidget* parent)
    : QWidget(parent)
    , m_model(new ConverterModel(session, navigator, api, this))
{
    WindowAccessible::install(); // it is a window of its own
    setWindowTitle(tr("Currency Converter"));
    setFixedSize(380, 420);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order in which pages are added is their index: 0 loading, 1 failure, 2 loaded. The sync
    // and the first-focus check rely on these numbers.
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    auto* loading = new GroupedForm(m_stack);
    GroupedSection* loadingSection = loading->addSection();
    auto* loadingRow = new QHBoxLayout;
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, loadingSection);
    spinner->setObjectName(QStringLiteral("ratesSpinner"));
    loadingRow->addWidget(spinner);
    loadingRow->addWidget(new QLabel(tr("Loading rates…"), loadingSection));
    loadingRow->addStretch();
    loadingSection->rows()->addLayout(loadingRow);
    m_stack->addWidget(loading);

    auto* failed = new GroupedForm(m_stack);
    GroupedSection* failedSection = failed->addSection();
    auto* failure = new InlineFailure(failedSection);
    failure->setObjectName(QStringLiteral("loadFailure"));
    failedSection->rows()->addWidget(failure);
    m_stack->addWidget(failed);
    m_failure = failure;

    auto* loaded = new GroupedForm;
    GroupedSection* currencies = loaded->addSection(
        QString(), tr("Type in any row to convert from it. Added currencies are remembered on every device."));
    currencies->footer()->setFont(Typography::systemFont(10.5));
    // Holds the currency rows and nothing else, so searching it for line edits finds just the
    // amount fields and not the picker's search field.
    m_rowsHost = new QWidget(currencies);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    currencies->rows()->addWidget(m_rowsHost);
    auto* add = new PlainButton(Symbols::icon(QStringLiteral("plus"), Theme::accent()), tr("Add currency"), currencies);
    add->setPadding(QMargins(4, 4, 4, 4));
    add->setIconSpacing(6);
    m_addButton = add;
    m_addButton->setObjectName(QStringLiteral("addCurrency"));
    // The button only sets the model's flag; the sync that follows opens the picker.
    connect(m_addButton, &QPushButton::clicked, this, [this] { m_model->setAddPickerShown(true); });
    currencies->rows()->addWidget(m_addButton, 0, Qt::AlignLeft);
    GroupedSection* fetched = loaded->addSection();
    m_fetched = new TokenLabel(QString(), Theme::quaternaryLabel(), Typography::systemFont(10), fetched);
    m_fetched->setObjectName(QStringLiteral("ratesFetched"));
    fetched->rows()->addWidget(m_fetched);
    m_stack->addWidget(loaded->scrolling(m_stack));

    connect(m_model, &ConverterModel::changed, this, &ConverterView::sync);
    if (navigator) {
        connect(navigator, &Navigator::converterSeedChanged, this, [this] {
            // A hidden view leaves the seed with the navigator, where the load started by the next
            // show picks it up.
            if (isVisible())
                m_model->consumeSeed();
        });
    }
    // Brings the widgets in line with the model once by hand, as no change has been signalled yet.
    sync();
}

void ConverterView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring a minimized window,
    // and do not reload.
    if (event->spontaneous())
        return;
    // The task is not awaited: a QCoro task starts at once and carries on after its handle is
    // dropped. A load still running from an earlier show is superseded by this one.
    m_model->load();
    // A window of its own: the keyboard starts in the first amount, once Qt
    // has placed it on the window's first control and the rows stand.
    m_focusFirstAmount = isWindow();
    QMetaObject::invokeMethod(this, &ConverterView::focusFirstAmount, Qt::QueuedConnection);
}

void ConverterView::focusFirstAmount()
{
    // The request stays pending until the loaded page is up, so either the queued call or a later
    // sync fulfils it. Clearing the flag afterwards keeps further syncs from pulling the focus
    // back to the first row.
    if (!m_focusFirstAmount || !isVisible() || m_stack->currentIndex() != 2)
        return;
    if (QLineEdit* first = m_rowsHost->findChild<QLineEdit*>()) {
        first->setFocus(Qt::ActiveWindowFocusReason);
        m_focusFirstAmount = false;
    }
}

QLineEdit* ConverterView::field(const QString& code) const
{
    for (QLineEdit* edit : m_rowsHost->findChildren<QLineEdit*>()) {
        if (edit->property(codeProperty).toString() == code)
            return edit;
    }
    // Null when the code has no row at the moment.
    return nullptr;
}

void ConverterView::sync()
{
    const auto phase = m_model->phase();
    m_stack->setCurrentIndex(phase == ConverterModel::Phase::Loading ? 0
            : phase == ConverterModel::Phase::Failed                 ? 1
                                                                     : 2);
    if (m_failure)
        m_failure->setText(m_model->error().value_or(QString()));
    if (m_model->rates())
        m_fetched->setText(tr("Rates fetched ") + Format::relative(m_model->rates()->fetchedOn));

    // Rows are rebuilt only when the codes or the source differ. Rebuilding on each change would
    // destroy the field the user is typing in.
    if (m_model->displayCodes() != m_shownCodes || m_model->sourceCode() != m_shownSource)
        rebuildRows();
    // Must follow the rebuild, so that the focus goes to a field that stays.
    focusFirstAmount();
    for (QLineEdit* edit : m_rowsHost->findChildren<QLineEdit*>()) {
        const QString text = m_model->fieldText(edit->property(codeProperty).toString());
        // Setting a text moves the cursor and drops the selection, so a field that already matches
        // is left alone.
        if (edit->text() != text)
            edit->setText(text);
    }
    // The model's flag states what is wanted and the guarded pointer what exists; the picker is
    // opened or closed only when the two disagree.
    if (m_model->addPickerShown() && !m_picker)
        openPicker();
    else if (!m_model->addPickerShown() && m_picker)
        m_picker->close();
    if (m_picker)
        syncPicker();
}

void ConverterView::rebuildRows()
{
    // Recorded before any row is removed. Hiding a focused field sends a focus loss, which can run
    // sync again through the model; that inner sync finds the lists equal and does not start a
    // second rebuild.
    m_shownCodes = m_model->displayCodes();
    m_shownSource = m_model->sourceCode();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree now; deleted once the click that removed it has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt passes ownership of the layout item to the caller, and deleting the item does not
        // delete its widget, so the two are disposed of separately.
        delete item;
    }
    for (const QString& code : m_shownCodes)
        m_rows->addWidget(makeRow(code));
}

QWidget* ConverterView::makeRow(const QString& code)
{
    auto* row = new QWidget(m_rowsHost);
    row->setObjectName(QStringLiteral("row-") + code);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* label = new TokenLabel(code, Theme::label(), Typography::systemFont(12, QFont::DemiBold), row);
    label->setFixedWidth(42);
    layout->addWidget(label);
    // The source row carries the badge and has no remove button, as the model refuses to remove
    // the source.
    const bool isSource = code == m_model->sourceCode();
    if (isSource)
        layout->addWidget(new SourceBadge(row));
    layout->addSpacing(8);
    layout->addStretch();

    auto* edit = new QLineEdit(row);
    edit->setProperty(codeProperty, code);
    // Every row's field is an amount: the currency tells them apart.
    edit->setAccessibleName(spokenRow({ tr("Amount"), code }));
    edit->setFrame(false);
    // Without a frame to show it, the keyboard in the field shows as the ring round it.
    FocusRingOverlay::attach(edit);
    edit->setTextMargins(3, 0, 3, 0);
    // Borderless on the window's own background, as a plain field.
    QPalette clear = edit->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(clear);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = Typography::systemFont(14, QFont::DemiBold);
    edit->setFont(font);
    edit->setMaximumWidth(140);
    edit->setText(m_model->fieldText(code));
    edit->installEventFilter(this);
    // textEdited fires for the user's typing and not for setText, so texts written by sync do not
    // come back as edits and move the pivot.
    connect(edit, &QLineEdit::textEdited, this, [this, code](const QString& text) { m_model->editText(code, text); });
    layout->addWidget(edit);

    if (!isSource) {
        auto* remove = new BorderlessButton(QStringLiteral("xmark.circle.fill"), Theme::quaternaryLabel(), row);
        remove->setObjectName(QStringLiteral("remove-") + code);
        remove->setToolTip(tr("Remove from your currencies"));
        remove->setAccessibleName(spokenRow({ remove->toolTip(), code }));
        connect(remove, &QToolButton::clicked, this, [this, code] { m_model->remove(code); });
        layout->addWidget(remove);
    } else {
        // Stands in for the remove button, so the source's amount does not run to the row's edge.
        layout->addSpacing(26);
    }
    return row;
}

bool ConverterView::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const QString code = edit->property(codeProperty).toString();
        const bool begins = event->type() == QEvent::FocusIn;
        // Called before the field handles the event itself. The model's signal runs sync, so on
        // gaining focus the field already holds its editing text, for instance empty instead of
        // "0.00". On losing it, a typed "5" becomes "5.00".
        m_model->editingChanged(code, begins);
        if (begins) {
            // After the field has taken the focus and its text, so the first key replaces it.
            QPointer<QLineEdit> guarded(edit);
            QTimer::singleShot(0, edit, [guarded] {
                if (guarded)
                    guarded->selectAll();
            });
        }
    }
    // The filter only observes; the event goes on to the field, which needs it for its cursor and
    // selection.
    return QWidget::eventFilter(watched, event);
}

void ConverterView::openPicker()
{
    // Made at each opening and gone with each close: the model keeps the search.
    auto* picker = new Popover(this);
    // Closing deletes the popover, which resets the guarded pointer and lets the next opening
    // build a new one.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setObjectName(QStringLiteral("addCurrencyPicker"));
    m_pickerList = new PickerList(tr("Search currencies…"), QSize(240, 200), picker);
    QLineEdit* search = m_pickerList->searchField();
    search->setText(m_model->addQuery());
    connect(search, &QLineEdit::textEdited, this, [this](const QString& text) { m_model->setAddQuery(text); });
    // Held by the model: when the window goes with the picker open, the model
    // goes first and the picker's end has nothing left to tell.
    connect(picker, &QObject::destroyed, m_model, [this] {
        // The list goes away with its popover and this pointer is a plain one, so it has to be
        // cleared here. Resetting the flag covers a picker that was dismissed directly; if the
        // model asked for the close, the flag is already false and nothing is signalled.
        m_pickerList = nullptr;
        m_model->setAddPickerShown(false);
    });
    // Stored before the popover opens, because the amount field losing focus can run sync, which
    // would otherwise see no picker and open a second one.
    m_picker = picker;
    syncPicker();
    picker->open(m_addButton, Popover::Edge::Bottom, search);
}

QList<QAbstractButton*> ConverterView::pickerRows() const
{
    QList<QAbstractButton*> rows;
    if (m_pickerList) {
        // Copied one by one because a list of derived pointers does not convert to a list of base
        // pointers.
        for (PickerRow* row : m_pickerList->rows())
            rows.append(row);
    }
    return rows;
}

void ConverterView::syncPicker()
{
    if (!m_pickerList)
        return;
    QStringList codes;
    for (const auto& entry : m_model->availableToAdd())
        codes.append(entry.currencyCode);
    QStringList shown;
    for (const PickerRow* row : m_pickerList->rows())
        shown.append(row->property(PickerList::kCodeProperty).toString());
    // Sync also runs for each typed amount, so the rows are replaced only when the codes or their
    // order have changed.
    if (shown == codes)
        return;
    QList<PickerRow*> rows;
    for (const QString& code : std::as_const(codes)) {
        PickerRow* row = PickerList::currencyRow(code, m_model->description(code));
        // Adding clears the model's picker flag, so a click on a row also closes the picker.
        connect(row, &QAbstractButton::clicked, this, [this, code] { m_model->add(code); });
        rows.append(row);
    }
    m_pickerList->setRows(rows);
}

} // namespace pennafor
