/*
 * Builds the information sheet's column of facts once, then refills its figures whenever the store
 * reports a change. The constructor lays the widgets out from top to bottom and reads the target's
 * own details a single time; a refresh does not touch those. The pickers write the chosen measure
 * or period into the store, and infoChanged leads to refresh, which copies the store's state back
 * into the widgets, pickers included. A refresh may replace the two amount buttons, so m_figure
 * and m_total have to be read afresh rather than kept elsewhere.
 */
#include "features/Info/InfoFacts.h"

#include "core/info/InfoText.h"
#include "core/info/ItemInfoStore.h"
#include "core/session/Session.h"
#include "design/keyboard/HiddenFromAccessibility.h"
#include "design/kit/AmountButton.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/LinkButton.h"
#include "design/kit/Placard.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/records/PurchaseLocationMap.h"
#include "design/records/TagChips.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Info/InfoCard.h"
#include "features/Info/InfoSpendChart.h"
#include "support/Navigator.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {

/// Small upper-case caption in the tertiary colour.
TokenLabel* infoCaption(const QString& text, qreal size, QWidget* parent)
{
    auto* label
        = new TokenLabel(text.toUpper(), Theme::tertiaryLabel(), Typography::systemFont(size, QFont::Medium), parent);
    return label;
}

QFont figureFont(qreal size, QFont::Weight weight)
{
    QFont font = Typography::systemFont(size, weight);
    return font;
}

} // namespace

// The store is held by reference and must outlive this widget. Session, navigator and dismiss may
// be null or empty, and each is tested before use. refresh writes to the widgets without null
// checks, so it can run only once they have all been built.
InfoFacts::InfoFacts(
    ItemInfoStore& store, Session* session, Navigator* navigator, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_session(session)
    , m_navigator(navigator)
    , m_dismiss(std::move(dismiss))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    addTargetDetails(column);

    // Each option carries its enum value as an int, which the handler below casts back to
    // ReportMeasure. Reordering or relabelling the options therefore does not change what the
    // store receives.
    m_measure = new IconSegmentedPicker({ { measureTitle(ReportMeasure::Outgo), {}, int(ReportMeasure::Outgo) },
                                            { measureTitle(ReportMeasure::Income), {}, int(ReportMeasure::Income) },
                                            { measureTitle(ReportMeasure::Balance), {}, int(ReportMeasure::Balance) } },
        this);
    m_measure->setObjectName(QStringLiteral("info-measure"));
    m_measure->setAccessibleName(infoTr("Measure"));
    // The value is set before the signal is connected, so showing the store's current measure
    // cannot write back into the store.
    m_measure->setValue(int(m_store.measure()));
    connect(m_measure, &IconSegmentedPicker::valueChanged, this,
        [this](const QVariant& value) { m_store.setMeasure(ReportMeasure(value.toInt())); });
    column->addWidget(m_measure, 0, Qt::AlignLeft);

    // The all-time headline.
    auto* headline = new InfoCard(InfoCard::Style::Plain, this);
    headline->setObjectName(QStringLiteral("info-headline"));
    auto* lines = new QVBoxLayout(headline);
    lines->setContentsMargins(14, 14, 14, 14);
    lines->setSpacing(3);
    m_caption = infoCaption(QString(), 10, headline);
    m_caption->setObjectName(QStringLiteral("info-headline-caption"));
    lines->addWidget(m_caption);
    // The headline is either an amount or a plain count. Both widgets are built here in the same
    // place, and refresh shows one and hides the other.
    m_figure
        = new AmountButton(0, { std::nullopt, figureFont(22, QFont::DemiBold), Theme::label(), false, {} }, headline);
    m_figure->setObjectName(QStringLiteral("info-headline-amount"));
    lines->addWidget(m_figure, 0, Qt::AlignLeft);
    m_count = new QLabel(headline);
    m_count->setObjectName(QStringLiteral("info-headline-count"));
    m_count->setFont(figureFont(22, QFont::DemiBold));
    lines->addWidget(m_count);
    m_events = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(10), headline);
    m_events->setObjectName(QStringLiteral("info-headline-events"));
    lines->addWidget(m_events);
    column->addWidget(headline);

    m_period = new IconSegmentedPicker({ { InfoPeriods::label(InfoPeriod::Day), {}, int(InfoPeriod::Day) },
                                           { InfoPeriods::label(InfoPeriod::Month), {}, int(InfoPeriod::Month) },
                                           { InfoPeriods::label(InfoPeriod::Year), {}, int(InfoPeriod::Year) } },
        this);
    m_period->setObjectName(QStringLiteral("info-period"));
    m_period->setAccessibleName(infoTr("Period"));
    // As with the measure, the current period goes in before the connection exists.
    m_period->setValue(int(m_store.period()));
    connect(m_period, &IconSegmentedPicker::valueChanged, this,
        [this](const QVariant& value) { m_store.setPeriod(InfoPeriod(value.toInt())); });
    column->addWidget(m_period, 0, Qt::AlignLeft);

    // The window's dynamics.
    auto* dynamics = new InfoCard(InfoCard::Style::Outlined, this);
    dynamics->setObjectName(QStringLiteral("info-dynamics"));
    auto* stack = new QVBoxLayout(dynamics);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    m_dynamicsTitle
        = new TokenLabel(QString(), Theme::label(), Typography::systemFont(12.5, QFont::DemiBold), dynamics);
    m_dynamicsTitle->setObjectName(QStringLiteral("info-dynamics-title"));
    stack->addWidget(m_dynamicsTitle);
    m_chart = new InfoSpendChart(dynamics);
    stack->addWidget(m_chart);
    // The two date labels sit in a widget of their own rather than in a bare layout, so refresh
    // can hide or show both with one call.
    m_edges = new QWidget(dynamics);
    auto* edges = new QHBoxLayout(m_edges);
    edges->setContentsMargins(0, 0, 0, 0);
    m_firstDay = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(9), m_edges);
    m_lastDay = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(9), m_edges);
    edges->addWidget(m_firstDay);
    edges->addStretch(1);
    edges->addWidget(m_lastDay);
    stack->addWidget(m_edges);
    m_empty = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(11), dynamics);
    m_empty->setObjectName(QStringLiteral("info-chart-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // This equals the chart's fixed height, so the message fills the room the chart leaves when
    // there are no points.
    m_empty->setMinimumHeight(76);
    stack->addWidget(m_empty);
    stack->addSpacing(8);
    stack->addWidget(new SeparatorLine(Qt::Horizontal, dynamics));
    stack->addSpacing(8);
    auto* kpis = new QHBoxLayout;
    kpis->setSpacing(0);
    // Stacks a caption over its figure. Both columns get a stretch of 1 and the bar between them
    // gets 0, so the two figures share the width evenly and the bar stays in the middle.
    auto kpi = [&](const QString& title, QWidget* content) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(infoCaption(title, 9, dynamics), 0, Qt::AlignHCenter);
        box->addWidget(content, 0, Qt::AlignHCenter);
        kpis->addLayout(box, 1);
    };
    m_total = new AmountButton(
        0, { std::nullopt, figureFont(14, QFont::Medium), Theme::label(), true, {}, 1, infoTr("Total") }, dynamics);
    m_total->setObjectName(QStringLiteral("info-total"));
    kpi(infoTr("Total"), m_total);
    auto* bar = new SeparatorLine(Qt::Vertical, dynamics);
    bar->setFixedHeight(26);
    kpis->addWidget(bar, 0, Qt::AlignVCenter);
    m_periodCount = new QLabel(dynamics);
    m_periodCount->setObjectName(QStringLiteral("info-period-count"));
    m_periodCount->setFont(figureFont(14, QFont::Medium));
    kpi(infoTr("Events"), m_periodCount);
    stack->addLayout(kpis);
    column->addWidget(dynamics);

    // The figures did not load.
    m_failure = new Placard({ QStringLiteral("exclamationmark.triangle"), infoTr("Couldn't load these figures"),
                                QString(), infoTr("Try Again") },
        this);
    m_failure->setObjectName(QStringLiteral("info-failed"));
    m_failure->actionButton()->setObjectName(QStringLiteral("info-retry"));
    // A retry reloads the figures only, not the list of events. The placard disappears when a
    // later refresh finds that loadFailed is false.
    connect(m_failure, &Placard::actionTriggered, this, [this] { m_store.loadInfo(); });
    column->addWidget(m_failure);
    column->addStretch(1);

    // The first refresh is called by hand so that captions, visibility and empty texts are right
    // before the store has reported anything.
    connect(&m_store, &ItemInfoStore::infoChanged, this, &InfoFacts::refresh);
    refresh();
}

// Adds the blocks that depend on the target alone, each only if the target has something for it:
// the created line, the receipt scan, an event's amount, the tags and an event's details. It runs
// once from the constructor, before the pickers are added, which puts these blocks at the top of
// the column.
void InfoFacts::addTargetDetails(QVBoxLayout* column)
{
    const InfoTarget& target = m_store.target();
    // Without a session no name can be looked up, so a dash stands in for the member.
    const auto member
        = [this](const QString& id) { return m_session ? m_session->memberName(id) : QStringLiteral("—"); };
    // The label starts as a child of this widget. Adding it to a layout that belongs to another
    // widget moves it there, so the same helper serves the column and the scan block.
    auto secondary = [this](const QString& text) {
        auto* label = new TokenLabel(text, Theme::secondaryLabel(), Typography::systemFont(11), this);
        label->setWrapped();
        return label;
    };
    if (const auto line = InfoTexts::createdLine(target, member)) {
        auto* created = secondary(*line);
        created->setObjectName(QStringLiteral("info-created"));
        column->addWidget(created);
    }
    if (const auto scanned = InfoTexts::scannedLine(target)) {
        auto* block = new QWidget(this);
        block->setObjectName(QStringLiteral("info-receipt-scan"));
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* sentence = secondary(*scanned);
        lines->addWidget(sentence);
        // The sentence is put together from three widgets: the text before the link, the link
        // itself and the text after it. Zero spacing makes them read as one line, and the stretch
        // at the end keeps them to the left.
        if (InfoTexts::canEditBatch(target)) {
            const auto [before, after] = InfoTexts::editBatch();
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            row->addWidget(secondary(before));
            auto* link = new LinkButton(infoTr("edit the whole batch"), 11, block);
            link->setInSentence();
            link->setObjectName(QStringLiteral("info-edit-batch"));
            // The target is read from the store again at the click, because the local reference
            // above is not captured. Both ids are dereferenced without a test, so the link may
            // exist only for targets that carry a scan id and a group id. Navigation comes before
            // the dismissal, which closes the sheet this widget lives in.
            connect(link, &QAbstractButton::clicked, this, [this] {
                const InfoTarget& t = m_store.target();
                if (m_navigator)
                    m_navigator->openReceiptBatch(*t.receiptScanId, *t.groupID);
                if (m_dismiss)
                    m_dismiss();
            });
            row->addWidget(link);
            row->addWidget(secondary(after));
            row->addStretch(1);
            lines->addLayout(row);
        }
        column->addWidget(block);
    }
    if (target.kind == InfoTarget::Kind::Event && target.amount) {
        auto* card = new InfoCard(InfoCard::Style::Plain, this);
        card->setObjectName(QStringLiteral("info-event-amount"));
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(14, 14, 14, 14);
        lines->setSpacing(3);
        // One element for a reader: the group "Amount" holding the amount it converts.
        auto* caption = infoCaption(infoTr("Amount"), 10, card);
        hideFromAccessibility(caption);
        card->readAsGroup(infoTr("Amount"));
        lines->addWidget(caption);
        // Read alone: the group around it is its label.
        auto* amount = new AmountButton(
            *target.amount, { target.currencyCode, figureFont(22, QFont::DemiBold), Theme::label(), false, {} }, card);
        amount->setObjectName(QStringLiteral("info-event-amount-value"));
        // An event's amount is always coloured: transfers blue, negative tones in the negative
        // colour, and everything else, Default included, in the positive colour. The headline
        // differs, since it falls back to the plain label colour.
        const InfoTexts::Tone tone = InfoTexts::amountTone(target);
        amount->setTone(tone == InfoTexts::Tone::Transfer ? Theme::brandBlue()
                : tone == InfoTexts::Tone::Negative       ? Theme::amountNegative()
                                                          : Theme::amountPositive());
        lines->addWidget(amount, 0, Qt::AlignLeft);
        column->addWidget(card);
    }
    if (!target.tagNames.isEmpty()) {
        auto* chips = new TagChips(target.tagNames, 8, this);
        chips->setObjectName(QStringLiteral("info-tags"));
        column->addWidget(chips);
    }
    // Accounts and tags end here; the details card below belongs to events alone.
    if (target.kind != InfoTarget::Kind::Event)
        return;
    // Metric applies both when there is no session and when the session's raw value matches no
    // known system.
    const MeasurementSystem system = m_session
        ? enumFromRaw<MeasurementSystem>(m_session->measurementSystemRaw()).value_or(MeasurementSystem::metric)
        : MeasurementSystem::metric;
    const auto note = InfoTexts::noteText(target);
    const auto rows = InfoTexts::detailRows(target, system);
    // Leaving before the card is created avoids an empty frame in the column.
    if (!note && rows.isEmpty())
        return;
    auto* card = new InfoCard(InfoCard::Style::Plain, this);
    card->setObjectName(QStringLiteral("info-event-details"));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(14, 14, 14, 14);
    lines->setSpacing(8);
    if (target.location) {
        auto* map
            = new PurchaseLocationMap(target.location->latitude, target.location->longitude, std::nullopt, 150, card);
        map->setObjectName(QStringLiteral("info-location"));
        lines->addWidget(map);
    }
    if (note) {
        auto* notes = new QWidget(card);
        notes->setObjectName(QStringLiteral("info-detail-notes"));
        auto* stack = new QVBoxLayout(notes);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(new TokenLabel(infoTr("Notes"), Theme::label(), Typography::systemFont(12), notes));
        auto* text = new TokenLabel(*note, Theme::secondaryLabel(), Typography::systemFont(12), notes);
        text->setWrapped();
        // Setting the flags to mouse selection lets the note be copied, and the values in the rows
        // below get the same treatment.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        stack->addWidget(text);
        lines->addWidget(notes);
    }
    for (const auto& row : rows) {
        auto* line = new QWidget(card);
        // The row's key makes its object name unique, so a key of "x" gives "info-detail-x". The
        // label inside is named "value" in each row and has to be looked up through its row.
        line->setObjectName(QStringLiteral("info-detail-") + row.key);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new TokenLabel(row.label, Theme::label(), Typography::systemFont(12), line));
        h->addStretch(1);
        auto* value = new TokenLabel(row.value, Theme::secondaryLabel(), Typography::systemFont(12), line);
        value->setObjectName(QStringLiteral("value"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        h->addWidget(value);
        lines->addWidget(line);
    }
    column->addWidget(card);
}

// Returns the button itself if its magnitude option already matches, otherwise a new one that has
// taken its place in the layout. The caller must store the result, because the old button is about
// to be deleted. Only the options, amount and object name are copied here, so refresh sets amount
// and tone again afterwards.
AmountButton* InfoFacts::reshaped(AmountButton* button, bool magnitude)
{
    // Whether the sign shows is fixed per button: a change of measure swaps in a new one.
    if (button->options().magnitude == magnitude)
        return button;
    AmountButton::Options options = button->options();
    options.magnitude = magnitude;
    auto* fresh = new AmountButton(button->amount(), options, button->parentWidget());
    fresh->setObjectName(button->objectName());
    // replaceWidget searches nested layouts by default, which matters for m_total: it sits two
    // layouts below the one its parent owns. The call hands back the old layout item, which no
    // longer has an owner and is deleted here; the button itself is not deleted with it.
    delete button->parentWidget()->layout()->replaceWidget(button, fresh);
    // The old button lives on until the event loop runs, so it gives up its name to keep lookups
    // by name from finding it instead of the new one. Hiding it stops it from being painted
    // outside the layout meanwhile.
    button->setObjectName(QString());
    button->deleteLater();
    button->hide();
    return fresh;
}

QColor InfoFacts::toneColor(InfoTexts::Tone tone, const QWidget* widget)
{
    switch (tone) {
    case InfoTexts::Tone::Positive:
        return Theme::amountPositive().resolve(widget);
    case InfoTexts::Tone::Negative:
        return Theme::amountNegative().resolve(widget);
    case InfoTexts::Tone::Transfer:
        return Theme::brandBlue().resolve(widget);
    case InfoTexts::Tone::Default:
        break;
    }
    return Theme::label().resolve(widget);
}

// Rewrites the figures from the store's present state, whatever changed. It also runs before
// anything has loaded, when info is empty, so each figure taken from info needs a fallback: no
// points, a total of 0 and a count of 0.
void InfoFacts::refresh()
{
    const auto& info = m_store.info();
    const ReportMeasure measure = m_store.measure();
    // Stays empty without a session or its preferences, in which case the amounts are given no
    // currency from here.
    const std::optional<QString> base = m_session && m_session->preferences()
        ? std::optional<QString>(m_session->preferences()->baseCurrency)
        : std::nullopt;
    const InfoTexts::Headline h = InfoTexts::headline(m_store.target().kind, measure, info, base);
    // The caption was upper-cased only when it was created, with an empty text, so each new text
    // has to be upper-cased again.
    m_caption->setText(h.caption.toUpper());
    m_figure->setVisible(!h.isCount);
    m_count->setVisible(h.isCount);
    if (h.isCount) {
        m_count->setText(QString::number(h.count));
    } else {
        // The swap has to come before the label, amount and tone are set, or they would go to the
        // button being thrown away. For a count the hidden button is left as it was.
        m_figure = reshaped(m_figure, h.magnitude);
        m_figure->setLabel(h.caption);
        m_figure->setAmount(h.amount, h.currency);
        m_figure->setTone(h.tone == InfoTexts::Tone::Negative ? Theme::amountNegative()
                : h.tone == InfoTexts::Tone::Positive         ? Theme::amountPositive()
                                                              : Theme::label());
    }
    m_events->setVisible(h.eventsLine);
    // The text is set even when the line is hidden, and %n lets the translation choose the plural
    // form.
    m_events->setText(tr("%n events", nullptr, int(h.lifetimeEvents)));

    m_dynamicsTitle->setText(InfoTexts::dynamicsTitle(measure));
    // The chart with its dates and the empty message exclude each other, and this one list decides
    // between them. While it is empty the date labels keep their old texts, which do not show
    // because m_edges is hidden.
    const QList<SpendPoint> points = InfoSeries::points(info ? info->dailySpend : QList<DailySpendPoint> {});
    m_chart->setPoints(points);
    m_chart->setVisible(!points.isEmpty());
    m_edges->setVisible(!points.isEmpty());
    m_empty->setVisible(points.isEmpty());
    m_empty->setText(InfoTexts::emptyChartText(measure));
    if (!points.isEmpty()) {
        m_firstDay->setText(InfoSeries::shortDay(points.first().date));
        m_lastDay->setText(InfoSeries::shortDay(points.last().date));
    }
    const double total = info ? info->periodTotalBase : 0;
    // Only the balance asks for a button without the magnitude option, because its sign carries
    // meaning. Switching from Outgo to Income keeps the button, while switching to Balance
    // replaces it.
    m_total = reshaped(m_total, measure != ReportMeasure::Balance);
    // The loaded report's own currency goes with its total; the preference's currency serves only
    // while there is no report.
    m_total->setAmount(total, info ? std::optional<QString>(info->baseCurrencyCode) : base);
    // A balance of -12.50 gets the negative colour, while 0 counts as positive. The other measures
    // stay neutral.
    if (measure == ReportMeasure::Balance)
        m_total->setTone(total < 0 ? Theme::amountNegative() : Theme::amountPositive());
    else
        m_total->setTone(Theme::label());
    m_periodCount->setText(QString::number(info ? info->periodEventCount : 0));
    m_failure->setVisible(m_store.loadFailed());
    // The pickers follow the store, so a measure or period changed elsewhere shows here too.
    m_measure->setValue(int(measure));
    m_period->setValue(int(m_store.period()));
}

} // namespace pennafor
