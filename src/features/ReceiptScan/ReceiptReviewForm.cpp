/*
 * Shows a receipt draft as a scrolling form and turns edits into changed copies of the draft that
 * are handed to writeDraft(). The constructor builds the widgets once, then refresh() pushes the
 * draft's present state into them, header first and event sections after, and does so again when
 * the session's accounts or tags change. During that push m_syncing is set, and the date and tag
 * handlers return without writing. The display follows draft(), so a change has to be written
 * before refresh() is called. After setAttempted(true) the missing parts are marked more strongly,
 * and focusProblem() and scrollToEvent() take the user to them.
 */
#include "features/ReceiptScan/ReceiptReviewForm.h"

#include "core/Discount.h"
#include "core/Format.h"
#include "core/TextRules.h"
#include "core/session/Session.h"
#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/Described.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/CurrencyPickerButton.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/LinkButton.h"
#include "design/kit/NamePicker.h"
#include "design/kit/TokenLabel.h"
#include "design/records/PurchaseLocationMap.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/EventEditor/TagField.h"
#include "features/ReceiptScan/ReceiptEventSection.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include "support/ScrollMotion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

// Gives the fewest digits that read back as the same double, with a point whatever the locale:
// 12.5 becomes "12.5", not "12.50". Used for amounts with no known currency to format them by.
QString plainNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The length test admits only the bare yyyy-MM-dd form: a longer text such as 2024-03-05T10:00
// falls back to today even where its start would parse, and so does an empty one.
QDate dayOrToday(const QString& day)
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    return date.isValid() && day.size() == 10 ? date : QDate::currentDate();
}

/// `title` on the left of a row, `content` on its right; a control given as
/// the content takes the title as its label.
QWidget* labelledRow(const QString& title, QWidget* content, QWidget* parent, TokenLabel** titleLabel = nullptr)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = ReceiptViewParts::text(title, Theme::label(), 13, QFont::Normal, false, row);
    line->addWidget(label);
    line->addStretch(1);
    content->setParent(row);
    line->addWidget(content);
    // A plain container takes no focus and so gets no label here. The box around the charged
    // amount is one, which is why syncHeader() names the field inside it itself.
    if (content->focusPolicy() != Qt::NoFocus)
        ControlLabel::attach(label, content);
    // Handed out for a row whose title changes later, as the charged amount's does with the
    // account's name.
    if (titleLabel)
        *titleLabel = label;
    return row;
}

} // namespace

// Order matters here: the page is filled before it goes into the scroll area, and refresh() comes
// last because it touches the widgets of both the header and the events. Texts left empty on the
// way are filled by it.
ReceiptReviewForm::ReceiptReviewForm(Session& session, Binding draft, Inputs inputs, QWidget* parent)
    : QScrollArea(parent)
    , m_session(session)
    , m_binding(std::move(draft))
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("receipt-review-form"));
    setFocusPolicy(Qt::NoFocus); // Tab reaches every field and scrolls it into view
    // The page takes the viewport's width. With the horizontal bar off, anything wider than the
    // view could not be scrolled to.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page = new GroupedForm(this);

    m_blockedSection = new GroupedSection(QString(), m_page);
    m_blocked = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), tr("Fill in the highlighted events."),
        Theme::amountNegative(), Typography::systemFont(12), m_blockedSection->card());
    m_blocked->setName(QStringLiteral("receipt-edit-blocked"));
    m_blockedSection->rows()->addWidget(m_blocked);
    m_page->add(m_blockedSection);

    // Made from the inputs once and not touched by refresh(), so the map keeps the place it was
    // opened with.
    if (m_inputs.batchLocation) {
        auto* section = new GroupedSection(QString(), m_page);
        auto* map = new PurchaseLocationMap(
            m_inputs.batchLocation->latitude, m_inputs.batchLocation->longitude, std::nullopt, 140, section->card());
        map->setObjectName(QStringLiteral("receipt-batch-location-map"));
        section->rows()->addWidget(map);
        m_page->add(section);
    }
    buildHeader();

    // Stands in for the event sections while the draft has none, hence the fixed count of 0.
    // Otherwise the first event's section carries the title with the count.
    m_emptySection = new GroupedSection(tr("%1 events").arg(0), m_page);
    m_empty = ReceiptViewParts::text(QString(), Theme::secondaryLabel(), 12, QFont::Normal, true, m_emptySection);
    m_empty->setObjectName(QStringLiteral("receipt-edit-empty"));
    m_emptySection->rows()->addWidget(m_empty);
    m_page->add(m_emptySection);
    // The event sections have a column of their own, so syncEvents() can rebuild them without
    // disturbing the order of the page's other sections.
    m_eventsHost = new QWidget(m_page);
    m_eventsColumn = new QVBoxLayout(m_eventsHost);
    m_eventsColumn->setContentsMargins(0, 0, 0, 0);
    m_eventsColumn->setSpacing(14);
    m_page->add(m_eventsHost);
    setWidget(m_page);
    m_scrollMotion = new ScrollMotion(verticalScrollBar(), this);

    connect(&m_session, &Session::accountsChanged, this, &ReceiptReviewForm::refresh);
    connect(&m_session, &Session::tagsChanged, this, &ReceiptReviewForm::refresh);
    refresh();
}

// Creates the header's rows in the order they are shown and connects them. Which rows are visible,
// and the texts that depend on the draft, are left to syncHeader().
void ReceiptReviewForm::buildHeader()
{
    namespace parts = ReceiptViewParts;
    m_header = new GroupedSection(QString(), m_page);
    QWidget* card = m_header->card();
    QVBoxLayout* rows = m_header->rows();

    m_account = new NamePicker;
    m_account->setObjectName(QStringLiteral("receipt-edit-account"));
    m_account->setMinimumWidth(220);
    rows->addWidget(labelledRow(tr("Account"), m_account, card));
    // activated comes only from the user's choice, not from the setCurrentIndex() in
    // fillAccounts(), so this handler needs no m_syncing test.
    connect(m_account, &QComboBox::activated, this, [this](int index) {
        // m_accountChoices runs parallel to the picker's rows. An index outside it yields an empty
        // id, which is ignored just like the "—" row.
        const QString id = m_accountChoices.value(index);
        if (id.isEmpty())
            return; // "—" stands for no account and changes nothing
        ReceiptDraft d = draft();
        d.accountId = id;
        // The account's currency takes part in the conversion, so the change is flagged with
        // resplit, as are changes of the receipt's currency and of the charged amount.
        d.resplit = true;
        writeDraft(d);
    });
    m_mixedAccounts = parts::text(tr("These events are on different accounts. Pick one above to move them all to it."),
        Theme::secondaryLabel(), 11, QFont::Normal, true, card);
    m_mixedAccounts->setObjectName(QStringLiteral("receipt-edit-mixed-accounts"));
    rows->addWidget(m_mixedAccounts);
    m_accountMissing
        = parts::text(tr("Pick the account these events go to."), Theme::warning(), 11, QFont::Normal, true, card);
    m_accountMissing->setObjectName(QStringLiteral("receipt-edit-account-missing"));
    rows->addWidget(m_accountMissing);
    auto* newAccount = new LinkButton(tr("New account"), card);
    newAccount->setSymbol(QStringLiteral("plus"));
    newAccount->setObjectName(QStringLiteral("receipt-edit-new-account"));
    connect(newAccount, &QPushButton::clicked, this, &ReceiptReviewForm::newAccountRequested);
    rows->addWidget(newAccount, 0, Qt::AlignLeft);

    // Kept so that syncHeader() can tell when the list has changed. The picker receives it at
    // construction, and a different list means a new picker.
    m_likely = likelyCurrencies();
    m_currency = new CurrencyPickerButton(
        std::nullopt, m_session.currencies(), tr("Pick the currency the receipt is in."), m_likely);
    // In a dialog, Qt lets Enter in another field press an auto-default button, which would open
    // this picker by surprise.
    m_currency->setAutoDefault(false);
    m_currency->setMinimumWidth(220);
    m_currencyRow = labelledRow(tr("Receipt currency"), m_currency, card);
    m_currencyRow->setObjectName(QStringLiteral("receipt-edit-currency"));
    rows->addWidget(m_currencyRow);
    connect(m_currency, &CurrencyPickerButton::codeChanged, this, [this](const QString& code) {
        ReceiptDraft d = draft();
        d.receiptCurrency = code;
        d.resplit = true;
        writeDraft(d);
    });
    m_currencyMissing
        = parts::text(tr("Pick the currency the receipt is in."), Theme::warning(), 11, QFont::Normal, true, card);
    m_currencyMissing->setObjectName(QStringLiteral("receipt-edit-currency-missing"));
    rows->addWidget(m_currencyMissing);

    // Has no parent until labelledRow() puts it into its row, which then owns it together with the
    // field and the currency code.
    auto* chargedContent = new QWidget;
    auto* chargedLine = new QHBoxLayout(chargedContent);
    chargedLine->setContentsMargins(0, 0, 0, 0);
    chargedLine->setSpacing(6);
    m_charged = new QLineEdit(chargedContent);
    m_charged->setObjectName(QStringLiteral("receipt-edit-charged-amount"));
    m_charged->setPlaceholderText(QStringLiteral("0.00"));
    m_charged->setAlignment(Qt::AlignRight);
    m_charged->setFixedWidth(110);
    m_charged->setFont(Typography::systemFont(13, QFont::DemiBold));
    chargedLine->addWidget(m_charged);
    m_chargedCode = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::rowSecondary(), chargedContent);
    chargedLine->addWidget(m_chargedCode);
    m_chargedRow = labelledRow(QString(), chargedContent, card, &m_chargedTitle);
    m_chargedRow->setObjectName(QStringLiteral("receipt-edit-charged"));
    rows->addWidget(m_chargedRow);
    // textEdited reports typing only, so the setText() in syncHeader() does not come back here as
    // an edit.
    connect(m_charged, &QLineEdit::textEdited, this, [this](const QString& text) {
        ReceiptDraft d = draft();
        // The draft holds the filtered text. If it differs from what was typed, the next
        // syncHeader() sees the difference and puts the draft's text into the field.
        d.chargedText = ReceiptDraft::digitsOnly(text);
        d.resplit = true;
        writeDraft(d);
    });
    m_chargedNote = parts::text(QString(), Theme::tertiaryLabel(), 11, QFont::Normal, true, card);
    m_chargedNote->setObjectName(QStringLiteral("receipt-edit-charged-note"));
    rows->addWidget(m_chargedNote);

    m_total = new SymbolLabel(QStringLiteral("checkmark.circle"), QString(), Theme::accent(),
        Typography::systemFont(12, QFont::Medium), card);
    m_total->setName(QStringLiteral("receipt-edit-total"));
    m_total->setTextColor(Theme::label()); // only the symbol tells the check's outcome
    rows->addWidget(m_total);
    m_discount = new SymbolLabel(
        QStringLiteral("tag"), QString(), Theme::accent(), Typography::systemFont(12, QFont::Medium), card);
    m_discount->setName(QStringLiteral("receipt-edit-discount"));
    rows->addWidget(m_discount);

    m_dateAll = new DayEdit;
    m_dateAll->setObjectName(QStringLiteral("receipt-edit-date-all"));
    m_dateAll->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    rows->addWidget(labelledRow(tr("Date for all events"), m_dateAll, card));
    // dateChanged also fires for setDate() from code, so the m_syncing test is essential: without
    // it, showing a draft whose date doesn't parse would write today into the draft and into every
    // event.
    connect(m_dateAll, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (m_syncing)
            return;
        ReceiptDraft d = draft();
        const QString day = date.toString(Qt::ISODate);
        d.date = day;
        // Replaces the day of every event, including those that had a day of their own.
        for (auto& e : d.events)
            e.date = day;
        // A day chosen by hand settles the doubt, and the next syncHeader() hides the "Check the
        // date" line.
        d.dateNeedsReview = false;
        writeDraft(d);
    });
    m_dateCheck = new SymbolLabel(QStringLiteral("questionmark.circle"), tr("Check the date"), Theme::warning(),
        Typography::systemFont(12, QFont::Medium), card);
    m_dateCheck->setName(QStringLiteral("receipt-edit-date-check"));
    rows->addWidget(m_dateCheck);

    m_hideAll = new QCheckBox(tr("Hide all events"), card);
    m_hideAll->setObjectName(QStringLiteral("receipt-edit-hide-all"));
    rows->addWidget(m_hideAll);
    // clicked, unlike toggled, is not sent for the setChecked() in syncHeader(). With toggled, a
    // refresh that unticks the box because one event is shown would unhide all the others.
    connect(m_hideAll, &QCheckBox::clicked, this, [this](bool on) {
        ReceiptDraft d = draft();
        for (auto& e : d.events)
            e.hidden = on;
        writeDraft(d);
    });

    m_tagsAll = new QWidget(card);
    m_tagsAll->setObjectName(QStringLiteral("receipt-edit-tags-all"));
    auto* tagsColumn = new QVBoxLayout(m_tagsAll);
    tagsColumn->setContentsMargins(0, 0, 0, 0);
    tagsColumn->setSpacing(6);
    tagsColumn->addWidget(parts::text(tr("Tags for all events"), Theme::label(), 12, QFont::Medium, false, m_tagsAll));
    // The tag field may call back when the form is already gone. The pointer is then null and the
    // callback answers with no tag.
    QPointer<ReceiptReviewForm> self(this);
    m_tagsAllField = new TagField(
        tagItems(), {}, true,
        [self](QString name, TagKind kind) -> QCoro::Task<std::optional<QString>> {
            // "all" is the key under which a rejected name's message is stored in m_tagErrors, and
            // syncHeader() reads it back under the same key.
            co_return self ? self->quickAddTag(name, kind, QStringLiteral("all")) : std::nullopt;
        },
        m_tagsAll);
    tagsColumn->addWidget(m_tagsAllField);
    connect(m_tagsAllField, &TagField::selectedChanged, this, [this](const QSet<QString>& chosen) {
        if (m_syncing)
            return;
        ReceiptDraft d = draft();
        // The change is a toggle, so only the differences may be passed on. If every event has
        // food and trip and the field now holds trip and gift, toggleTagForAll() is called for
        // gift and then for food, while trip is left alone. A tag that only some events have does
        // not count as current.
        const QStringList every = d.tagsOnEveryEvent();
        const QSet<QString> current(every.begin(), every.end());
        for (const QString& tag : chosen) {
            if (!current.contains(tag))
                d.toggleTagForAll(tag);
        }
        for (const QString& tag : current) {
            if (!chosen.contains(tag))
                d.toggleTagForAll(tag);
        }
        writeDraft(d);
    });
    m_tagsAllError = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(),
        Theme::amountNegative(), Typography::systemFont(11), m_tagsAll);
    m_tagsAllError->setName(QStringLiteral("receipt-edit-tags-all-error"));
    tagsColumn->addWidget(m_tagsAllError);
    rows->addWidget(m_tagsAll);
    m_page->add(m_header);
}

// Records which events were hidden when the form was first shown. Later shows keep that record,
// even an empty one, because the optional is then set. The refresh is needed since the one in the
// constructor ran without the record that offersHidden() consults.
void ReceiptReviewForm::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (!m_hiddenAtOpen) {
        QSet<QString> hidden;
        for (const auto& e : draft().events) {
            if (e.hidden)
                hidden.insert(e.id);
        }
        m_hiddenAtOpen = hidden;
        refresh();
    }
}

// Both sync functions work on the same copy of the draft, but helpers such as conversion() and
// moneyCode() read draft() again. The two agree only if nothing writes the draft in between, which
// is one more reason for m_syncing.
void ReceiptReviewForm::refresh()
{
    const ReceiptDraft d = draft();
    m_syncing = true;
    // Only the presence of a note counts here, since the label got its text in the constructor.
    const auto note = blockedNote();
    m_blockedSection->setVisible(note.has_value());
    syncHeader(d);
    syncEvents(d);
    m_syncing = false;
}

// Switches between the quiet and the strong display of problems: the colour of the header's notes,
// the blocked note at the top and the problems passed to the event sections.
void ReceiptReviewForm::setAttempted(bool attempted)
{
    if (m_attempted == attempted)
        return;
    m_attempted = attempted;
    refresh();
}

// Built anew at each call, so the draft's checks see the session's present accounts and
// currencies.
SessionCurrencies ReceiptReviewForm::lookup() const
{
    return SessionCurrencies { m_session.accounts(), m_session.currencies() };
}

// Without an account there is no account currency to look up. Whether a conversion is needed is
// the draft's own decision, not a comparison made here.
DraftConversion ReceiptReviewForm::conversion() const
{
    const ReceiptDraft d = draft();
    DraftConversion c;
    c.receiptCurrency = d.receiptCurrency;
    c.accountCurrency = d.accountId ? lookup().accountCurrency(d.accountId) : std::nullopt;
    c.needed = d.needsConversion(lookup());
    return c;
}

// Takes the first code found: the draft's receipt currency, then the account's, then the one read
// from the photos. With none chosen, an account in EUR and USD read, the result is EUR. An empty
// result makes money() print the bare number.
QString ReceiptReviewForm::moneyCode() const
{
    const ReceiptDraft d = draft();
    if (d.receiptCurrency)
        return *d.receiptCurrency;
    const auto account = conversion().accountCurrency;
    if (account && !account->isEmpty())
        return *account;
    return m_inputs.readCurrency.value_or(QString());
}

QString ReceiptReviewForm::money(const std::optional<double>& value) const
{
    if (!value)
        return QStringLiteral("?");
    const QString code = moneyCode();
    return code.isEmpty() ? plainNumber(*value) : Format::amount(*value, code);
}

// Speaks up for events only. If just the account, the currency or the charge is missing, the
// header's own notes say so and this one stays away; as soon as an event has a problem too, it
// appears.
std::optional<QString> ReceiptReviewForm::blockedNote() const
{
    if (!m_attempted)
        return std::nullopt;
    const DraftProblems p = draft().problems(lookup());
    if (p.ok)
        return std::nullopt;
    if (p.events.isEmpty() && (p.accountMissing || p.currencyMissing || p.chargedMissing))
        return std::nullopt;
    return tr("Fill in the highlighted events.");
}

// In a group of exactly one member, hiding is offered only for events that were already hidden
// when the form was first shown, so it can still be undone. They keep the control after being
// unhidden, because the record doesn't change. Before the first show the answer is no for such a
// group.
bool ReceiptReviewForm::offersHidden(const QString& eventID) const
{
    if (m_session.members().size() != 1)
        return true;
    return m_hiddenAtOpen && m_hiddenAtOpen->contains(eventID);
}

QString ReceiptReviewForm::checkText(const DraftTotalCheck& check) const
{
    switch (check.status) {
    case DraftTotalCheck::Status::Matches:
        return tr("Adds up to the receipt's total: %1").arg(money(check.receiptTotal));
    case DraftTotalCheck::Status::Mismatch: {
        const QString code = moneyCode();
        const QString events
            = code.isEmpty() ? plainNumber(check.eventsTotal) : Format::amount(check.eventsTotal, code);
        return tr("Check the amounts carefully: the events add up to %1, the receipt's total is %2.")
            .arg(events, money(check.receiptTotal));
    }
    case DraftTotalCheck::Status::AmountsMissing:
        return tr("Some amounts are missing: check every amount against the receipt.");
    // Leaves the switch for the text after it, which also serves as the return value the function
    // needs on every path.
    case DraftTotalCheck::Status::TotalNotRead:
        break;
    }
    return tr("The receipt's total couldn't be read: check every amount against the receipt.");
}

// The amount joins the percentage only when there is a currency to format it in and no conversion
// is needed. It is shown as a reduction whatever its stored sign: 5 and -5 both appear as minus 5.
QString ReceiptReviewForm::receiptDiscountText(double percent) const
{
    const ReceiptDraft d = draft();
    const QString code = moneyCode();
    if (d.receiptDiscountAmount && !code.isEmpty() && !conversion().needed) {
        return tr("Receipt discount: %1 (%2)")
            .arg(Format::amount(-std::abs(*d.receiptDiscountAmount), code), Discount::formatPercent(percent));
    }
    return tr("Receipt discount: %1").arg(Discount::formatPercent(percent));
}

// The currency read from the photos comes first, then those of the accounts, each once. With "eur"
// read and accounts in USD and EUR, the list is EUR, USD.
QStringList ReceiptReviewForm::likelyCurrencies() const
{
    QStringList codes;
    if (m_inputs.readCurrency && !m_inputs.readCurrency->isEmpty())
        codes.append(m_inputs.readCurrency->toUpper());
    for (const auto& account : m_session.accounts()) {
        const auto code = m_session.currencyCode(account.id);
        if (code && !codes.contains(*code))
            codes.append(*code);
    }
    QStringList known;
    // Codes the session doesn't know are dropped. The outer loop runs over the codes, not the
    // currencies, to keep the order of likelihood.
    for (const QString& code : codes) {
        for (const auto& currency : m_session.currencies()) {
            if (currency.code == code) {
                known.append(code);
                break;
            }
        }
    }
    return known;
}

// The session's tags followed by those that exist only in the draft. A new tag whose id the
// session already has is skipped, so it isn't listed twice.
QList<TagDTO> ReceiptReviewForm::tagItems() const
{
    QList<TagDTO> items = m_session.tags();
    QSet<QString> ids;
    for (const auto& tag : items)
        ids.insert(tag.id);
    const ReceiptDraft d = draft();
    for (const auto& tag : d.newTags) {
        if (ids.contains(tag.id))
            continue;
        TagDTO item;
        item.id = tag.id;
        item.groupId = d.groupId;
        item.name = tag.name;
        item.kind = TagKind::Category;
        items.append(item);
    }
    return items;
}

// Adds the tag to the draft and returns its id for the field to select. The name is trimmed before
// it is measured, so spaces around it don't count towards the limit. A name that is too long
// leaves the draft alone and stores a message under the scope; the next accepted name in that
// scope clears it.
std::optional<QString> ReceiptReviewForm::quickAddTag(const QString& name, TagKind kind, const QString& scope)
{
    const QString trimmed = TextRules::trimHorizontal(name);
    if (!TextRules::withinCharacters(trimmed, kTagNameLimit)) {
        m_tagErrors.insert(scope, tr("Tag name must not exceed 80 characters."));
        refresh();
        return std::nullopt;
    }
    m_tagErrors.remove(scope);
    ReceiptDraft d = draft();
    // The id comes from a callback, which leaves it to ensureTag() whether a fresh one is needed.
    const auto id = d.ensureTag(
        m_session.tags(), trimmed, kind, [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); });
    // Written before the refresh, which takes its list of tags from draft().
    writeDraft(d);
    refresh();
    return id;
}

// The open state is kept here by event id rather than in a section, so it outlives the rebuilding
// of the sections in syncEvents().
void ReceiptReviewForm::setDetailsOpen(const QString& eventID, bool open)
{
    if (open)
        m_detailsOpen.insert(eventID);
    else
        m_detailsOpen.remove(eventID);
    refresh();
}

void ReceiptReviewForm::fillAccounts(const ReceiptDraft& d)
{
    QStringList ids;
    QStringList titles;
    // The "—" row exists only while no account is set. Once one is chosen, the next fill drops the
    // row and the draft can't be returned to no account from here.
    if (!d.accountId) {
        ids.append(QString());
        titles.append(QStringLiteral("—"));
    }
    for (const auto& account : m_session.selectableAccounts(d.accountId)) {
        const auto code = m_session.currencyCode(account.id);
        ids.append(account.id);
        titles.append(code ? QStringLiteral("%1 (%2)").arg(TextRules::isolated(account.name), *code) : account.name);
    }
    // The rows are rebuilt only if something differs, so edits elsewhere leave the picker alone.
    // Titles are compared as well as ids, which catches a renamed account, and the count is
    // checked first so that no row beyond the picker's last is asked for.
    bool same = ids == m_accountChoices && m_account->count() == titles.size();
    for (int i = 0; same && i < titles.size(); ++i)
        same = m_account->shownText(i) == titles[i];
    if (!same) {
        m_account->clear();
        // The picker reads its item as its name: without the marks that isolate the account's name.
        for (const QString& title : std::as_const(titles))
            m_account->addItem(spokenText(title), title);
        m_accountChoices = ids;
    }
    // Has to follow the rebuild, since clear() loses the current row. An account that is not in
    // the list gives -1, which leaves nothing selected.
    m_account->setCurrentIndex(d.accountId ? int(ids.indexOf(*d.accountId)) : 0);
}

// Brings the header in line with the draft. The account comes first, then the currency, the
// charge, the total, the date and the controls for all events; rows that don't apply are hidden
// rather than removed.
void ReceiptReviewForm::syncHeader(const ReceiptDraft& d)
{
    const ThemeColor& alert = m_attempted ? Theme::amountNegative() : Theme::warning();
    const DraftProblems problems = d.problems(lookup());
    const DraftConversion conv = conversion();
    fillAccounts(d);
    // No account means two things: in batch mode the events are on different accounts, otherwise
    // none has been picked yet. So at most one of the two notes shows.
    m_mixedAccounts->setVisible(m_inputs.batchMode && !d.accountId);
    m_accountMissing->setVisible(!m_inputs.batchMode && !d.accountId);
    m_accountMissing->setColor(alert);
    // Each field describes to assistive technology the note under it that says what it lacks.
    describeAs(m_account,
        d.accountId              ? QString()
            : m_inputs.batchMode ? m_mixedAccounts->text()
                                 : m_accountMissing->text());

    // Events spread over several accounts have no single currency setting to offer, so the row and
    // its note wait until one account is picked.
    const bool currencyShown = !(m_inputs.batchMode && !d.accountId);
    m_currencyRow->setVisible(currencyShown);
    const QStringList likely = likelyCurrencies();
    if (likely != m_likely) {
        m_likely = likely;
        auto* replacement = new CurrencyPickerButton(
            std::nullopt, m_session.currencies(), tr("Pick the currency the receipt is in."), m_likely);
        replacement->setAutoDefault(false);
        replacement->setMinimumWidth(220);
        // replaceWidget() returns the old layout item, which the caller then owns, hence the
        // delete. The old button itself goes later, as its own signal may still be running.
        delete m_currencyRow->layout()->replaceWidget(m_currency, replacement);
        m_currency->deleteLater();
        m_currency = replacement;
        // The connection belonged to the old button, so the new one needs the same handler again.
        connect(m_currency, &CurrencyPickerButton::codeChanged, this, [this](const QString& code) {
            ReceiptDraft next = draft();
            next.receiptCurrency = code;
            next.resplit = true;
            writeDraft(next);
        });
    }
    // Comes after a possible replacement, because a new picker starts without a code.
    m_currency->setCode(d.receiptCurrency);
    m_currencyMissing->setVisible(currencyShown && problems.currencyMissing);
    m_currencyMissing->setColor(alert);
    describeAs(m_currency, problems.currencyMissing ? m_currencyMissing->text() : QString());

    const auto account = m_session.account(d.accountId);
    // An account id that the session can't resolve hides the row, since its title needs the
    // account's name.
    const bool chargedShown = conv.needed && account.has_value();
    m_chargedRow->setVisible(chargedShown);
    m_chargedNote->setVisible(chargedShown);
    if (chargedShown) {
        m_chargedTitle->setText(tr("Charged to %1").arg(TextRules::isolated(account->name)));
        // Set only on a change, because each call tells assistive technology of a new name.
        if (const QString name = spokenText(m_chargedTitle->text()); m_charged->accessibleName() != name)
            m_charged->setAccessibleName(name);
        // setText() moves the cursor to the end, so rewriting an equal text would disturb someone
        // typing in the middle of the amount.
        if (m_charged->text() != d.chargedText)
            m_charged->setText(d.chargedText);
        m_chargedCode->setText(conv.accountCurrency.value_or(QString()));
        // Before an attempt to save, a missing charge is not complained about and the note
        // explains the split instead. The note has one label for both texts, so the colour is set
        // in each branch.
        if (problems.chargedMissing && m_attempted) {
            m_chargedNote->setText(tr("Enter what %1 was charged.").arg(TextRules::isolated(account->name)));
            m_chargedNote->setColor(Theme::amountNegative());
            describeAs(m_charged, spokenText(m_chargedNote->text()));
        } else {
            describeAs(m_charged, QString());
            m_chargedNote->setText(
                tr("The receipt is in %1 and the account in %2: each event gets its share of the "
                   "charge, so together they make exactly what was charged.")
                    .arg(conv.receiptCurrency.value_or(QString()), conv.accountCurrency.value_or(QString())));
            m_chargedNote->setColor(Theme::tertiaryLabel());
        }
    }

    // In batch mode a missing total hides the line. Elsewhere the line stays and asks for every
    // amount to be checked.
    const bool totalShown = !(m_inputs.batchMode && !d.receiptTotal);
    m_total->setVisible(totalShown);
    if (totalShown) {
        const DraftTotalCheck check = d.totalCheck();
        const bool matches = check.status == DraftTotalCheck::Status::Matches;
        m_total->setContent(matches ? QStringLiteral("checkmark.circle") : QStringLiteral("exclamationmark.triangle"),
            checkText(check), matches ? Theme::accent() : Theme::warning());
    }
    m_discount->setVisible(d.receiptDiscountPercent.has_value());
    if (d.receiptDiscountPercent)
        m_discount->setContent(QStringLiteral("tag"), receiptDiscountText(*d.receiptDiscountPercent), Theme::accent());

    m_dateAll->setLatestDay();
    // A date that can't be parsed is shown as today while the draft keeps its own value, because
    // m_syncing stops the handler from writing.
    const QDate day = dayOrToday(d.date);
    if (m_dateAll->date() != day)
        m_dateAll->setDate(day);
    m_dateCheck->setVisible(d.dateNeedsReview);

    bool anyOffered = false;
    for (const auto& e : d.events)
        anyOffered = anyOffered || offersHidden(e.id);
    // The member count matters on its own only when there are no events: the loop then finds
    // nothing to offer, yet in a larger group the box stays in view, disabled.
    const bool hideShown = m_session.members().size() != 1 || anyOffered;
    m_hideAll->setVisible(hideShown);
    m_hideAll->setEnabled(!d.events.isEmpty());
    m_hideAll->setChecked(d.allHidden());

    m_tagsAll->setVisible(!d.events.isEmpty());
    // The tags go in before the selection, so that a tag just made by quickAddTag() is already
    // listed when it is selected.
    m_tagsAllField->setTags(tagItems());
    const QStringList every = d.tagsOnEveryEvent();
    const QSet<QString> everySet(every.begin(), every.end());
    if (m_tagsAllField->selected() != everySet)
        m_tagsAllField->setSelected(everySet);
    const QString error = m_tagErrors.value(QStringLiteral("all"));
    m_tagsAllError->setVisible(!error.isEmpty());
    m_tagsAllError->setContent(QStringLiteral("exclamationmark.triangle.fill"), error, Theme::amountNegative());
}

void ReceiptReviewForm::syncEvents(const ReceiptDraft& d)
{
    QStringList ids;
    for (const auto& e : d.events)
        ids.append(e.id);
    // Sections are kept while the ids and their order are unchanged, and an edit only syncs them.
    // Otherwise all are made anew, because each gets its number at construction: removing b from
    // a, b, c turns c from number 3 into number 2.
    if (ids != m_sectionIDs) {
        // Deleted later rather than at once, since the change may have started in a handler of one
        // of these sections.
        for (ReceiptEventSection* section : std::as_const(m_sections))
            section->deleteLater();
        m_sections.clear();
        for (int i = 0; i < d.events.size(); ++i) {
            auto* section = new ReceiptEventSection(*this, d.events[i].id, i + 1, m_eventsHost);
            m_eventsColumn->addWidget(section);
            m_sections.append(section);
        }
        m_sectionIDs = ids;
    }
    m_emptySection->setVisible(d.events.isEmpty());
    if (d.events.isEmpty()) {
        // In batch mode, an empty list with recorded deletions means that saving deletes the
        // receipt's events, so the text warns of that.
        if (m_inputs.batchMode) {
            m_empty->setText(d.deletedEventIds && !d.deletedEventIds->isEmpty()
                    ? tr("Saving will delete every event of this receipt.")
                    : tr("None of this receipt's events are left."));
        } else {
            m_empty->setText(tr("Nothing left to save."));
        }
    }
    const DraftProblems problems = d.problems(lookup());
    const DraftAmounts amounts = d.amounts(lookup());
    const DraftConversion conv = conversion();
    // The same index serves both lists, which holds because the comparison above has just made the
    // sections match the events in number and order.
    for (int i = 0; i < m_sections.size(); ++i) {
        std::optional<DraftProblems::EventProblems> eventProblems;
        if (m_attempted && problems.events.contains(d.events[i].id))
            eventProblems = problems.events.value(d.events[i].id);
        m_sections[i]->sync(
            d.events[i], i == 0 ? tr("%1 events").arg(d.events.size()) : QString(), eventProblems, amounts, conv);
    }
}

// With an event id, the answer comes from that event's section, or is null if the id is unknown.
// Without one, the header's fields are tried from top to bottom. isHidden() asks whether the row
// itself was hidden by syncHeader(), so the result doesn't depend on the form being on screen.
QWidget* ReceiptReviewForm::faultyField(const std::optional<QString>& eventID) const
{
    if (eventID) {
        const qsizetype index = m_sectionIDs.indexOf(*eventID);
        return index >= 0 ? m_sections[index]->faultyField() : nullptr;
    }
    const DraftProblems problems = draft().problems(lookup());
    if (problems.accountMissing)
        return m_account;
    if (problems.currencyMissing && !m_currencyRow->isHidden())
        return m_currency;
    if (problems.chargedMissing && !m_chargedRow->isHidden())
        return m_charged;
    return nullptr;
}

void ReceiptReviewForm::focusProblem(const std::optional<QString>& eventID)
{
    QWidget* field = faultyField(eventID);
    if (!field)
        return;
    // A field of the header, to which the save scrolls nothing: the view
    // moves as little as brings it into sight, before it takes the keyboard,
    // so that it is in sight as a reader is told of it. An event's field
    // shows with its section, which the save scrolls to the top.
    if (!eventID)
        bringIntoSight(field);
    // Given as the app gives it, not as Tab moves it, which would scroll the
    // field into view once more.
    field->setFocus(Qt::OtherFocusReason);
}

void ReceiptReviewForm::bringIntoSight(QWidget* field)
{
    // Placed as the save's changes to the form (the problems it now shows) leave it.
    if (QLayout* layout = m_page->layout())
        layout->activate();
    constexpr int margin = 12;
    // Worked in page coordinates with the margin on both sides. With a view 400 high scrolled to
    // 100, a field at 600 that is 30 high spans 588 to 642, so the bar goes to 242; a field at 90
    // takes it to 78.
    const int top = field->mapTo(m_page, QPoint(0, 0)).y() - margin;
    const int bottom = top + field->height() + 2 * margin;
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    int target = bar->value();
    if (top < target)
        target = top;
    else if (bottom > target + height)
        target = std::min(top, bottom - height);
    if (target == bar->value())
        return;
    // A scroll still under way would go on moving the bar and carry the field out of sight again.
    m_scrollMotion->stop();
    bar->setValue(target);
}

// An id without a section is ignored. The position is worked out only when the timer fires; by
// then syncEvents() may have replaced the section, which the guarded pointer detects, and having
// the form as context drops the call if the form is gone.
void ReceiptReviewForm::scrollToEvent(const QString& eventID)
{
    const int index = int(m_sectionIDs.indexOf(eventID));
    if (index < 0)
        return;
    ReceiptEventSection* section = m_sections[index];
    // After the layout has placed the sections.
    QTimer::singleShot(0, this, [this, section = QPointer<ReceiptEventSection>(section)] {
        if (!section)
            return;
        // With the default animation, the section's top at the top of the view.
        const QPoint at = section->mapTo(m_page, QPoint(0, 0));
        m_scrollMotion->scrollTo(at.y());
    });
}

} // namespace pennafor
