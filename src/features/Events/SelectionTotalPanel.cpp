/*
 * Shows the count, the sums in and out and the balance of the events selected in the feed. Both
 * setSelection() forms store the ids and a lookup, and both end in showTotal(), which computes the
 * total and builds all rows anew. When rates, accounts, currencies or preferences change in the
 * feed, rebuild() finds the events again through the stored lookup and takes the same path. The
 * row layout and count pill made in the constructor are kept and refilled.
 */
#include "features/Events/SelectionTotalPanel.h"

#include "core/Format.h"
#include "core/events/FeedSession.h"
#include "core/events/SelectionTotal.h"
#include "core/session/Session.h"
#include "design/kit/AmountButton.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Events/InspectorParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace pennafor {

SelectionTotalPanel::SelectionTotalPanel(Session& session, FeedSession& feed, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_feed(feed)
{
    setObjectName(QStringLiteral("selectionTotal"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The section's header, over its card: the title with its symbol, the count at the far end.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("selectionHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    headerRow->addWidget(new SymbolView(QStringLiteral("checkmark.square"), Theme::secondaryLabel(), 12, header));
    headerRow->addWidget(new TokenLabel(
        tr("Selection total"), Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), header));
    headerRow->addStretch(1);
    m_pill = new CountPill(QStringLiteral("0"), CountPill::Tone::SoftAccent, header);
    m_pill->setObjectName(QStringLiteral("selectionCount"));
    headerRow->addWidget(m_pill);
    auto* section = new GroupedSection(header, this);
    column->addWidget(section);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    section->rows()->addLayout(m_rows);
    // The four signals share one signature, so a single loop can connect them. Each can alter a
    // converted sum without the selection changing.
    for (auto signal : { &FeedSession::ratesChanged, &FeedSession::accountsChanged, &FeedSession::currenciesChanged,
             &FeedSession::preferencesChanged })
        connect(&m_feed, signal, this, &SelectionTotalPanel::rebuild);
    // No lookup is set yet, so this shows the total over an empty list and the rows exist from the
    // start.
    rebuild();
}

void SelectionTotalPanel::setSelection(const QSet<QString>& ids, InspectorLayout::Lookup lookup)
{
    m_ids = ids;
    m_lookup = std::move(lookup);
    rebuild();
}

void SelectionTotalPanel::setSelection(
    const QSet<QString>& ids, InspectorLayout::Lookup lookup, const QList<const EventDTO*>& loaded)
{
    // The ids and lookup are stored even though the events are already at hand, because a later
    // feed signal goes through rebuild(). The list itself is used for this call only, so no event
    // pointer is kept; it should hold the same events the lookup would find.
    m_ids = ids;
    m_lookup = std::move(lookup);
    showTotal(loaded);
}

void SelectionTotalPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asked for each time the panel is shown, so a panel that stays hidden causes no request from
    // here.
    m_session.loadRates();
}

void SelectionTotalPanel::rebuild()
{
    QList<const EventDTO*> loaded;
    if (m_lookup) {
        loaded.reserve(m_ids.size());
        for (const QString& id : m_ids) {
            // An id the lookup does not know is left out: of five ids with three found, the total
            // covers three.
            if (const EventDTO* e = m_lookup(id))
                loaded.append(e);
        }
    }
    showTotal(loaded);
}

void SelectionTotalPanel::showTotal(const QList<const EventDTO*>& loaded)
{
    InspectorParts::clear(m_rows);
    const SelectionTotal total = SelectionTotal::computeOver(loaded, m_feed);
    // In the user's locale, with its digit grouping: "1,234".
    m_pill->setLabel(QLocale().toString(qint64(total.count)));

    auto amountRow = [this, &total](const QString& label, double amount, ThemeColor tone, bool strong) {
        QWidget* value = nullptr;
        QFont font = Typography::systemFont(strong ? 13 : 12, strong ? QFont::DemiBold : QFont::Normal);
        // Without a common sum, In, Out and Balance all show a dash in place of a number.
        if (total.summed) {
            AmountButton::Options options;
            options.currency = total.currency;
            options.font = font;
            options.tone = std::move(tone);
            value = new AmountButton(amount, options);
        } else {
            value = new TokenLabel(QStringLiteral("—"), Theme::tertiaryLabel(), font);
        }
        QWidget* line = InspectorParts::row(label, value, this);
        if (strong) {
            // Only the value's font was chosen above, so the name is looked up in the finished row
            // and made to match the heavier balance.
            if (auto* name = line->findChild<TokenLabel*>())
                name->setFont(Typography::systemFont(12, QFont::DemiBold));
        }
        m_rows->addWidget(line);
    };
    amountRow(tr("In"), total.totalIn, Theme::amountPositive(), false);
    amountRow(tr("Out"), total.totalOut, Theme::amountNegative(), false);
    // A balance of exactly zero takes the positive tone.
    amountRow(
        tr("Balance"), total.balance, total.balance < 0 ? Theme::amountNegative() : Theme::amountPositive(), true);
    // Sums left out of the conversion get a row each in their own currency: two such currencies
    // add two rows below the balance.
    for (const auto& apart : total.unconverted) {
        AmountButton::Options options;
        options.currency = apart.currency;
        options.font = Typography::systemFont(12);
        options.tone = Theme::secondaryLabel();
        auto* line = InspectorParts::row(tr("Not converted"), new AmountButton(apart.sum, options), this);
        line->setObjectName(QStringLiteral("notConverted"));
        m_rows->addWidget(line);
    }
}

QStringList SelectionTotalPanel::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* line = m_rows->itemAt(i)->widget();
        // A layout item that is a spacer or a nested layout has no widget and is skipped.
        if (!line)
            continue;
        const auto labels = line->findChildren<QLabel*>();
        const auto buttons = line->findChildren<QAbstractButton*>();
        QString name = labels.isEmpty() ? QString() : labels.first()->text();
        // An amount is a button, so its text is taken first. A row with a dash has no button, and
        // its value is then the second label, which reads as "In: —".
        QString value
            = !buttons.isEmpty() ? buttons.first()->text() : (labels.size() > 1 ? labels.at(1)->text() : QString());
        texts << name + QStringLiteral(": ") + value;
    }
    return texts;
}

QString SelectionTotalPanel::countText() const
{
    return m_pill->label();
}

QWidget* SelectionTotalPanel::countPill() const
{
    return m_pill;
}

} // namespace pennafor
