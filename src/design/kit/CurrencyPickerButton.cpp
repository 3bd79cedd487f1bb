/*
 * Shows the chosen currency on a push button and opens a searchable list of currencies in a
 * popover. The code, the currencies and the query decide what is listed: a change to one of them
 * while the popover is open rebuilds the rows in display order. A click on a row runs pick, which
 * updates the face, closes the popover and emits codeChanged. The popover and its list are made at
 * the first opening, so the pointers to them are null until then and are checked before use.
 */
#include "design/kit/CurrencyPickerButton.h"

#include "core/FuzzySearch.h"
#include "design/kit/PickerList.h"
#include "design/kit/PickerRow.h"
#include "design/kit/Popover.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSet>

#include <algorithm>

namespace pennafor {

CurrencyPickerButton::CurrencyPickerButton(std::optional<QString> code, QList<CurrencyDTO> currencies,
    QString placeholder, QStringList likely, QWidget* parent)
    : QPushButton(parent)
    , m_code(std::move(code))
    , m_currencies(std::move(currencies))
    , m_placeholder(std::move(placeholder))
    , m_likely(std::move(likely))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 3, 8, 3);
    row->setSpacing(6);
    m_codeLabel = new TokenLabel(QString(), Theme::label(), Typography::systemFont(12, QFont::DemiBold), this);
    m_descriptionLabel = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(11), this);
    m_descriptionLabel->setElided(true);
    m_placeholderLabel = new TokenLabel(m_placeholder, Theme::tertiaryLabel(), font(), this);
    for (QWidget* w : { static_cast<QWidget*>(m_codeLabel), static_cast<QWidget*>(m_descriptionLabel),
             static_cast<QWidget*>(m_placeholderLabel) }) {
        // Presses and hovering over the labels must land on the button itself.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(w);
    }
    row->addStretch(1);
    auto* chevron = new SymbolView(QStringLiteral("chevron.up.chevron.down"), Theme::tertiaryLabel(), 8, this);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    // Needs all three labels to exist, so it comes after they are made.
    updateFace();
    connect(this, &QPushButton::clicked, this, &CurrencyPickerButton::openPopover);
}

// Does not emit codeChanged; only a pick from the list does, so a host may set the code from its
// own handler without a loop.
void CurrencyPickerButton::setCode(std::optional<QString> code)
{
    // The same again (the host read its settings anew) leaves the open list
    // standing, and the keyboard on its row: a list rebuilt would move it.
    if (code == m_code)
        return;
    m_code = std::move(code);
    updateFace();
    // A closed list may go stale here, since openPopover rebuilds it anyway.
    if (isOpen())
        rebuildRows();
}

void CurrencyPickerButton::setCurrencies(QList<CurrencyDTO> currencies)
{
    if (currencies == m_currencies)
        return;
    m_currencies = std::move(currencies);
    updateFace();
    if (isOpen())
        rebuildRows();
}

QString CurrencyPickerButton::faceTitle() const
{
    return m_code && !m_code->isEmpty() ? *m_code : m_placeholder;
}

QString CurrencyPickerButton::faceDescription() const
{
    if (!m_code || m_code->isEmpty())
        return {};
    const auto found = std::find_if(
        m_currencies.cbegin(), m_currencies.cend(), [this](const CurrencyDTO& c) { return c.code == *m_code; });
    // A code missing from the currencies still shows on the face, only without a description.
    return found != m_currencies.cend() ? found->description : QString();
}

void CurrencyPickerButton::updateFace()
{
    // An empty code counts as no choice, as in faceTitle.
    const bool chosen = m_code && !m_code->isEmpty();
    m_codeLabel->setVisible(chosen);
    m_descriptionLabel->setVisible(chosen);
    m_placeholderLabel->setVisible(!chosen);
    m_codeLabel->setText(chosen ? *m_code : QString());
    m_descriptionLabel->setText(faceDescription());
    // Named anew only when the words change: each naming is told to a reader.
    if (const QString name = chosen ? *m_code + u' ' + faceDescription() : m_placeholder; accessibleName() != name)
        setAccessibleName(name);
}

// Puts the likely codes first, in their given order, then the rest by code. With likely USD, EUR,
// USD and currencies EUR, GBP, CHF, USD the result is USD, EUR, CHF, GBP. A likely code that is
// not among the currencies is left out.
QList<CurrencyDTO> CurrencyPickerButton::displayOrder(
    const QList<CurrencyDTO>& currencies, const QStringList& likely, const QString& query)
{
    QList<CurrencyDTO> ordered;
    QSet<QString> likelyCodes;
    for (const QString& code : likely) {
        // A code listed twice is shown once.
        if (likelyCodes.contains(code))
            continue;
        likelyCodes.insert(code);
        const auto found = std::find_if(
            currencies.cbegin(), currencies.cend(), [&code](const CurrencyDTO& c) { return c.code == code; });
        if (found != currencies.cend())
            ordered.append(*found);
    }
    QList<CurrencyDTO> rest;
    for (const CurrencyDTO& c : currencies) {
        if (!likelyCodes.contains(c.code))
            rest.append(c);
    }
    // Code order by Unicode scalar values; stable for equal codes.
    std::stable_sort(rest.begin(), rest.end(),
        [](const CurrencyDTO& a, const CurrencyDTO& b) { return a.code.toUcs4() < b.code.toUcs4(); });
    ordered.append(rest);

    // A query of blanks alone counts as none and keeps the full order.
    if (query.trimmed().isEmpty())
        return ordered;
    // Code and description are searched as one text, so either can match.
    return FuzzySearch::filter(
        ordered, query, [](const CurrencyDTO& c) -> QString { return c.code + u' ' + c.description; });
}

QString CurrencyPickerButton::title() const
{
    // The label the screen shows beside the button, as a reader takes it.
    if (QAccessibleInterface* button = QAccessible::queryAccessibleInterface(const_cast<CurrencyPickerButton*>(this))) {
        // The first label with a name that is not blank wins; without one the placeholder serves
        // as the title.
        for (const auto& [label, relation] : button->relations(QAccessible::Label)) {
            if (const QString text = label ? label->text(QAccessible::Name).trimmed() : QString(); !text.isEmpty())
                return text;
        }
    }
    return m_placeholder;
}

bool CurrencyPickerButton::isOpen() const
{
    return m_popover && m_popover->isVisible();
}

void CurrencyPickerButton::openPopover()
{
    if (!m_popover) {
        // Kept while the button stands: a dismissal keeps the search for the next opening.
        m_popover = new Popover(this);
        m_list = new PickerList(tr("Search currencies…"), QSize(260, 220), m_popover);
        connect(m_list->searchField(), &QLineEdit::textChanged, this, [this](const QString& text) {
            m_query = text;
            rebuildRows();
        });
        // Return in the search field picks nothing.
        connect(m_list->searchField(), &QLineEdit::returnPressed, this, [] {});
    }
    // After a pick the query is empty while the field still holds the old text; this brings them
    // into line.
    m_list->searchField()->setText(m_query);
    m_popover->setAccessibleName(title());
    // Needed even when the text above did not change and sent no signal: the code or currencies
    // may have been set while the list was closed.
    rebuildRows();
    m_popover->open(this, Popover::Edge::Bottom, m_list->searchField());
}

QLineEdit* CurrencyPickerButton::searchField() const
{
    return m_list ? m_list->searchField() : nullptr;
}

void CurrencyPickerButton::rebuildRows()
{
    if (!m_list)
        return;
    const QString chosen = m_code.value_or(QString());
    QList<PickerRow*> rows;
    for (const CurrencyDTO& currency : displayOrder(m_currencies, m_likely, m_query)) {
        PickerRow* row = PickerList::currencyRow(currency.code, currency.description);
        // Without a choice no row is marked, not even one whose code is empty.
        row->setChoice(!chosen.isEmpty() && currency.code == chosen);
        // The code is captured by value, because the list being walked is gone by the time a row
        // is clicked.
        connect(row, &QAbstractButton::clicked, this, [this, code = currency.code] { pick(code); });
        rows.append(row);
    }
    m_list->setRows(rows);
}

QStringList CurrencyPickerButton::shownCodes() const
{
    QStringList codes;
    if (!m_list)
        return codes;
    for (const PickerRow* row : m_list->rows())
        codes.append(
            row->property(PickerList::kCodeProperty).toString() + (row->isChosen() ? QStringLiteral(" ✓") : QString()));
    return codes;
}

// Clicks the row as a user would, so the whole of pick runs. Returns false before the first
// opening and for a code the search has filtered out.
bool CurrencyPickerButton::pickRow(const QString& code)
{
    if (!m_list)
        return false;
    for (PickerRow* row : m_list->rows()) {
        if (row->property(PickerList::kCodeProperty).toString() == code) {
            row->click();
            return true;
        }
    }
    return false;
}

void CurrencyPickerButton::pick(const QString& code)
{
    m_code = code;
    updateFace();
    // Hidden before the signal goes out, so a host that answers with new currencies finds the list
    // closed and no rows are rebuilt.
    if (m_popover)
        m_popover->hide();
    // A pick ends the search, while a mere dismissal keeps it. The signal follows even when the
    // same code is picked again.
    m_query.clear();
    Q_EMIT codeChanged(code);
}

} // namespace pennafor
