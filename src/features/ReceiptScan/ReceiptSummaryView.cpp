/*
 * Lays out a read receipt as one scrolling page, top to bottom: an introduction, the receipt's
 * header, then a numbered row for each event. The constructor builds all of it once from the scan
 * result. The currency is worked out first and kept, because the total, the discount and the event
 * amounts are written with it. The static helpers turn optional values into text and need no view.
 * What is missing shows as "?" or loses its line, and what the service marked for review takes the
 * warning colour.
 */
#include "features/ReceiptScan/ReceiptSummaryView.h"

#include "core/Discount.h"
#include "core/Format.h"
#include "core/TextRules.h"
#include "core/receipts/ReceiptAllocation.h"
#include "core/receipts/ReceiptReviewFlags.h"
#include "design/kit/FocusRingOverlay.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/records/PurchaseLocationMap.h"
#include "design/records/TagChips.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

// A missing field counts as not flagged, so a total that was not read at all shows "?" in the
// ordinary colour.
bool amountFlag(const std::optional<ReceiptAmountFieldDTO>& field)
{
    return field && field->marksForReview();
}

// A missing field and a field without a readable amount both come out as no value, so callers have
// a single case to test.
std::optional<double> readAmount(const std::optional<ReceiptAmountFieldDTO>& field)
{
    return field ? field->amount() : std::nullopt;
}

} // namespace

// The tags, the measurement system and the currency must be set before the body runs, since
// candidateRow() reads them while the page is being built.
ReceiptSummaryView::ReceiptSummaryView(
    const ReceiptScanResultDTO& result, const QList<TagDTO>& tags, MeasurementSystem system, QWidget* parent)
    : QScrollArea(parent)
    , m_result(result)
    , m_tags(tags)
    , m_system(system)
    , m_currency(receiptCurrency(result))
{
    namespace parts = ReceiptViewParts;
    setObjectName(QStringLiteral("receipt-summary"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard scrolls what was read: ringed while it does, over the page.
    FocusRingOverlay::attach(this);
    auto* page = new GroupedForm(this);

    auto* intro = new GroupedSection(QString(), page);
    intro->rows()->addWidget(
        parts::text(tr("This is what was read. Next, go through the events one by one and save them together."),
            Theme::tertiaryLabel(), 11));
    // The warning sits in the introduction rather than in the receipt's section, so it also shows
    // when the result has no receipt header. checkWarning() gives nothing for the status "ok", so
    // it cannot appear together with the confirmation further down.
    if (const auto warning = checkWarning(result)) {
        auto* label = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), *warning, Theme::warning(),
            Typography::systemFont(12, QFont::Medium));
        label->setName(QStringLiteral("receipt-total-warning"));
        intro->rows()->addWidget(label);
    }
    page->add(intro);

    // Without a header the whole section is left out, including the line that confirms the total.
    if (result.receipt) {
        const ReceiptHeaderDTO& header = *result.receipt;
        auto* section = new GroupedSection(QString(), page);
        QWidget* card = section->card();
        if (header.location) {
            auto* map = new PurchaseLocationMap(
                header.location->latitude, header.location->longitude, header.location->address, 150, card);
            map->setObjectName(QStringLiteral("receipt-location-map"));
            section->rows()->addWidget(map);
        } else {
            section->rows()->addWidget(new NoPurchaseLocation(card));
        }
        // An empty merchant name is treated like a missing one. The review mark is read
        // separately, so it can apply to either.
        const QString merchant
            = header.merchant && !header.merchant->value.isEmpty() ? header.merchant->value : QStringLiteral("?");
        section->rows()->addWidget(row(card, QStringLiteral("receipt-merchant"), tr("Merchant"), merchant,
            header.merchant && header.merchant->needsReview));
        // Both the date field and the value inside it are optional; the text is shown as it
        // arrived, without reformatting.
        const QString date = header.date && header.date->value ? *header.date->value : QStringLiteral("?");
        section->rows()->addWidget(
            row(card, QStringLiteral("receipt-date"), tr("Date"), date, header.date && header.date->needsReview));
        section->rows()->addWidget(row(card, QStringLiteral("receipt-total"), tr("Total"),
            money(readAmount(header.total), m_currency), amountFlag(header.total)));
        // A discount object may hold neither an amount nor a percentage, and receiptDiscountText()
        // would then return an empty text, so the row is made when at least one of them is there.
        if (header.discount && (header.discount->amount || header.discount->percent)) {
            section->rows()->addWidget(row(card, QStringLiteral("receipt-discount"), tr("Discount"),
                receiptDiscountText(*header.discount, m_currency), false));
        }
        if (result.totalCheck && result.totalCheck->status == QStringLiteral("ok")) {
            auto* ok = new SymbolLabel(QStringLiteral("checkmark.circle"), tr("Adds up to the receipt's total."),
                Theme::accent(), Typography::systemFont(12, QFont::Medium), card);
            ok->setName(QStringLiteral("receipt-total-ok"));
            section->rows()->addWidget(ok);
        }
        page->add(section);
    }

    // The heading counts the events of the result, so it reads zero when there are none and the
    // sentence below explains why.
    auto* events = new GroupedSection(tr("%1 events").arg(result.events.size()), page);
    events->setObjectName(QStringLiteral("receipt-candidates"));
    if (result.events.isEmpty()) {
        auto* none = parts::text(tr("Nothing could be read from this receipt."), Theme::secondaryLabel(), 12);
        none->setObjectName(QStringLiteral("receipt-candidates-none"));
        events->rows()->addWidget(none);
    }
    // Separators go between rows, not around them: three events get two. Rows are numbered from 1,
    // so the first event's widgets have names starting with "receipt-candidate-1".
    for (int i = 0; i < result.events.size(); ++i) {
        if (i > 0)
            events->rows()->addWidget(new SeparatorLine(Qt::Horizontal, events->card()));
        events->rows()->addWidget(candidateRow(events->card(), result.events[i], i + 1));
    }
    page->add(events);
    // Handed over once it is filled; from here the scroll area owns the page and, being resizable,
    // fits it to the viewport.
    setWidget(page);
}

// A whole number gains ".0", so 12 becomes "12.0" while 12.5 stays as it is. Text with an
// exponent, infinity and not-a-number are left alone, as a suffix would spoil them.
QString ReceiptSummaryView::plainDecimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// The value is tested before the currency, so a missing amount reads "?" with or without one.
QString ReceiptSummaryView::money(const std::optional<double>& value, const std::optional<QString>& currency)
{
    if (!value)
        return QStringLiteral("?");
    if (!currency)
        return plainDecimal(*value);
    return Format::amount(*value, currency);
}

// An empty code becomes no currency here, so the other helpers need not test for an empty string.
std::optional<QString> ReceiptSummaryView::receiptCurrency(const ReceiptScanResultDTO& result)
{
    if (!result.receipt || !result.receipt->currency || result.receipt->currency->code.isEmpty())
        return std::nullopt;
    return result.receipt->currency->code;
}

// The status picks the sentence: "mismatch" and "incomplete" have their own, and any other status
// except "ok" ends at the last one, about an unreadable total. No check at all means no warning.
std::optional<QString> ReceiptSummaryView::checkWarning(const ReceiptScanResultDTO& result)
{
    if (!result.totalCheck || result.totalCheck->status == QStringLiteral("ok"))
        return std::nullopt;
    const ReceiptTotalCheckDTO& check = *result.totalCheck;
    const auto currency = receiptCurrency(result);
    if (check.status == QStringLiteral("mismatch")) {
        // Summed in whole cents so that 0.1 + 0.2 reads 0.30; one missing amount,
        // or a sum beyond exact cents, makes it meaningless, so the service's own
        // total stands then.
        QList<double> amounts;
        // Stops at the first event without an amount, which leaves the list shorter than the
        // events; the size comparison below detects the gap that way.
        for (const auto& candidate : result.events) {
            const auto amount = readAmount(candidate.amount);
            if (!amount)
                break;
            amounts << *amount;
        }
        // With 12.50 and 3.25 the sum is 1575 cents, shown as 15.75. If one of three amounts is
        // missing, the sizes differ, there is no sum, and the total from the check is used.
        const auto cents
            = amounts.size() == result.events.size() ? ReceiptAllocation::sumMinor(amounts, 2) : std::nullopt;
        const double eventsTotal = cents ? double(*cents) / 100 : check.eventsTotal;
        const QString events = currency ? Format::amount(eventsTotal, currency) : plainDecimal(eventsTotal);
        // The total read in the header comes first, so the warning quotes the same figure as the
        // total row; the check's own figure fills in when the header has none. If both are
        // missing, money() writes "?".
        std::optional<double> receiptTotal = result.receipt ? readAmount(result.receipt->total) : std::nullopt;
        if (!receiptTotal)
            receiptTotal = check.receiptTotal;
        return tr("The events add up to %1, but the receipt's total is %2. Check the amounts carefully in the next "
                  "step.")
            .arg(events, money(receiptTotal, currency));
    }
    if (check.status == QStringLiteral("incomplete"))
        return tr("Some amounts couldn't be read, so they couldn't be checked against the total. Check the amounts "
                  "carefully in the next step.");
    return tr("The receipt's total couldn't be read, so the amounts couldn't be checked against it. Check them "
              "carefully in the next step.");
}

// Gives the amount, the percentage, or the amount followed by the percentage in brackets; empty
// when the discount has neither.
QString ReceiptSummaryView::receiptDiscountText(
    const ReceiptDiscountDTO& discount, const std::optional<QString>& currency)
{
    QString amount;
    if (discount.amount) {
        // The sign is forced, so a discount of 5 and one of -5 both read as a deduction, "-5.0"
        // without a currency.
        const double negative = -std::abs(*discount.amount);
        amount = currency ? Format::amount(negative, currency) : plainDecimal(negative);
    }
    const QString percent = discount.percent ? Discount::formatPercent(*discount.percent) : QString();
    if (!amount.isEmpty() && !percent.isEmpty())
        return amount + QStringLiteral(" (") + percent + QLatin1Char(')');
    return amount.isEmpty() ? percent : amount;
}

// Names keep the order of the candidate's tags. A tag id takes precedence over a proposal, and an
// id that matches no tag in the list adds no name.
QStringList ReceiptSummaryView::tagNames(const ReceiptEventCandidateDTO& candidate, const QList<TagDTO>& tags)
{
    QStringList names;
    for (const auto& ref : candidate.tags) {
        if (ref.tagId) {
            for (const auto& tag : tags) {
                if (tag.id == *ref.tagId) {
                    names.append(tag.name);
                    break;
                }
            }
        } else if (ref.proposal) {
            names.append(tr("New tag: %1").arg(TextRules::isolated(ref.proposal->name)));
        }
    }
    return names;
}

// The value label is named after the row with "-value" added, so each can be found separately. A
// flagged value gets a trailing " ?" as well as the warning colour, so 12.5 reads "12.5 ?" and the
// mark does not rest on colour alone.
QWidget* ReceiptSummaryView::row(
    QWidget* parent, const QString& name, const QString& title, const QString& value, bool flagged)
{
    namespace parts = ReceiptViewParts;
    auto* host = new QWidget(parent);
    host->setObjectName(name);
    auto* line = new QHBoxLayout(host);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(parts::text(title, Theme::label(), 13, QFont::Normal, false, host));
    line->addStretch(1);
    auto* shown = parts::text(flagged ? value + QStringLiteral(" ?") : value,
        flagged ? Theme::warning() : Theme::label(), 13, QFont::Normal, false, host);
    // A long value is shortened instead of widening the row, since horizontal scrolling is
    // switched off.
    shown->setElided(true);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setObjectName(name + QStringLiteral("-value"));
    line->addWidget(shown, 2);
    return host;
}

// Subject and amount are present in each row; discount, tags, measures, notes and the check line
// are added when they have something to show, so a sparse event takes less height.
QWidget* ReceiptSummaryView::candidateRow(QWidget* parent, const ReceiptEventCandidateDTO& candidate, int number)
{
    namespace parts = ReceiptViewParts;
    const QString name = QStringLiteral("receipt-candidate-%1").arg(number);
    auto* host = new QWidget(parent);
    host->setObjectName(name);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(3);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    const bool subjectFlag = candidate.subject && candidate.subject->needsReview;
    // Two lines at most: a line break in the text shows as a space.
    auto* subject = parts::text(TextRules::onOneLine(candidate.subject ? candidate.subject->text : QString()),
        subjectFlag ? Theme::warning() : Theme::label(), 13, QFont::DemiBold, true, host);
    subject->setObjectName(name + QStringLiteral("-subject"));
    subject->setMaximumLines(2);
    top->addWidget(subject, 1, Qt::AlignTop);
    const auto amount = readAmount(candidate.amount);
    QFont amountFont = Typography::systemFont(13, QFont::DemiBold);
    // A missing amount shows "?" in the positive colour, as does zero; just a value below zero
    // takes the negative one.
    auto* amountLabel = new TokenLabel(money(amount, m_currency),
        amount && *amount < 0 ? Theme::amountNegative() : Theme::amountPositive(), amountFont, host);
    amountLabel->setTextFormat(Qt::PlainText);
    amountLabel->setObjectName(name + QStringLiteral("-amount"));
    top->addWidget(amountLabel, 0, Qt::AlignTop);
    column->addLayout(top);

    const QString discounted = Discount::discountedLabel(candidate.discountPercent);
    if (!discounted.isEmpty()) {
        auto* label = parts::text(discounted, Theme::accent(), 11, QFont::Normal, false, host);
        label->setAlignment(Qt::AlignRight);
        label->setObjectName(name + QStringLiteral("-discount"));
        column->addWidget(label);
    }
    const QStringList names = tagNames(candidate, m_tags);
    if (!names.isEmpty()) {
        auto* chips = new TagChips(names, 8, host);
        chips->setObjectName(name + QStringLiteral("-tags"));
        column->addWidget(chips);
    }
    const QString measures = Measures::format(candidate.measures, m_system);
    if (!measures.isEmpty()) {
        auto* label = parts::text(measures, Theme::secondaryLabel(), 11, QFont::Normal, false, host);
        label->setObjectName(name + QStringLiteral("-details"));
        column->addWidget(label);
    }
    if (!candidate.notes.isEmpty()) {
        auto* notes = parts::text(
            TextRules::onOneLine(candidate.notes), Theme::secondaryLabel(), 11, QFont::Normal, true, host);
        QFont italic = notes->font();
        italic.setItalic(true);
        notes->setFont(italic);
        notes->setMaximumLines(2);
        notes->setObjectName(name + QStringLiteral("-notes"));
        column->addWidget(notes);
    }
    // Just the subject and the amount can raise this line. The amount has no mark of its own in
    // the row above, so a doubtful amount is pointed out here.
    const auto sentence = ReceiptReviewFlags::checkSentence(
        ReceiptReviewFlags::fieldsToCheck(subjectFlag, amountFlag(candidate.amount)));
    if (sentence) {
        auto* check = new SymbolLabel(QStringLiteral("questionmark.circle"), *sentence, Theme::warning(),
            Typography::systemFont(11, QFont::Medium), host);
        check->setName(name + QStringLiteral("-check"));
        column->addWidget(check);
        // The printed lines are there to compare a doubtful reading with the paper, so they depend
        // on the check sentence: an event with nothing to check does not show its items.
        if (!candidate.items.isEmpty()) {
            QList<DraftEvent::DraftItem> lines;
            for (const auto& item : candidate.items)
                lines.append({ item.text, item.amount });
            auto* printed = parts::text(tr("On the receipt: %1").arg(ReceiptReviewFlags::printedLines(lines)),
                Theme::tertiaryLabel(), 11, QFont::Normal, true, host);
            printed->setObjectName(name + QStringLiteral("-printed"));
            column->addWidget(printed);
        }
    }
    return host;
}

} // namespace pennafor
