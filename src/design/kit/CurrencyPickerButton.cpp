#include "design/kit/CurrencyPickerButton.h"

#include "core/FuzzySearch.h"
#include "core/TextRules.h"
#include "design/kit/FocusRing.h"
#include "design/kit/Popover.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

// One currency in the popover: code in a fixed column, name, and a check for the chosen one.
class CurrencyRow : public QAbstractButton {
public:
    CurrencyRow(const CurrencyDTO& currency, bool chosen, QWidget* parent)
        : QAbstractButton(parent)
        , m_currency(currency)
        , m_chosen(chosen)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(currency.code + u' ' + currency.description);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }

    const CurrencyDTO& currency() const { return m_currency; }
    bool chosen() const { return m_chosen; }

    QSize sizeHint() const override { return QSize(240, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::subtleFill().resolve(this));
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        const QRect area = rect().adjusted(4, 0, -4, 0);
        painter.setFont(Typography::systemFont(12, QFont::DemiBold));
        painter.setPen(Theme::label().resolve(this));
        painter.drawText(
            QRect(area.left(), area.top(), 42, area.height()), Qt::AlignVCenter | Qt::AlignLeft, m_currency.code);
        const int checkSide = m_chosen ? 12 : 0;
        const QRect nameRect(area.left() + 48, area.top(), area.width() - 48 - checkSide - 6, area.height());
        painter.setFont(Typography::systemFont(11));
        painter.setPen(Theme::tertiaryLabel().resolve(this));
        painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(
                TextRules::onOneLine(m_currency.description), Qt::ElideRight, nameRect.width()));
        if (m_chosen) {
            Symbols::paint(painter, QStringLiteral("checkmark"),
                QRectF(area.right() - 10, area.center().y() - 5, 10, 10), Theme::label().resolve(this));
        }
        if (FocusRing::shows(this))
            FocusRing::paint(painter, QRectF(rect()), 4, this);
    }

private:
    CurrencyDTO m_currency;
    bool m_chosen;
};

/// What assistive technology reads of a row: a radio button named by the
/// currency's code and name, checked while it is the chosen currency (the row
/// that shows the checkmark); pressing it picks the currency as a click does.
class CurrencyRowAccessible : public QAccessibleWidget {
public:
    explicit CurrencyRowAccessible(CurrencyRow* row)
        : QAccessibleWidget(row, QAccessible::RadioButton)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = row()->chosen();
        state.pressed = row()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (row()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && row()->isEnabled())
            row()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    CurrencyRow* row() const { return static_cast<CurrencyRow*>(widget()); }
};

QAccessibleInterface* currencyRowAccessible(const QString& className, QObject* object)
{
    // A row has no class name of its own: it is asked for as a plain button.
    if (className != QLatin1String("QAbstractButton"))
        return nullptr;
    auto* row = dynamic_cast<CurrencyRow*>(object);
    return row ? new CurrencyRowAccessible(row) : nullptr;
}

} // namespace

CurrencyPickerButton::CurrencyPickerButton(std::optional<QString> code, QList<CurrencyDTO> currencies,
    QString placeholder, QStringList likely, QWidget* parent)
    : QPushButton(parent)
    , m_code(std::move(code))
    , m_currencies(std::move(currencies))
    , m_placeholder(std::move(placeholder))
    , m_likely(std::move(likely))
{
    static const bool rowsRead = (QAccessible::installFactory(currencyRowAccessible), true);
    Q_UNUSED(rowsRead);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 3, 8, 3);
    row->setSpacing(6);
    m_codeLabel = new TokenLabel(QString(), Theme::label(), Typography::systemFont(12, QFont::DemiBold), this);
    m_descriptionLabel = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(11), this);
    m_descriptionLabel->setElided(true);
    m_placeholderLabel = new TokenLabel(m_placeholder, Theme::tertiaryLabel(), font(), this);
    for (QWidget* w : { static_cast<QWidget*>(m_codeLabel), static_cast<QWidget*>(m_descriptionLabel),
             static_cast<QWidget*>(m_placeholderLabel) }) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(w);
    }
    row->addStretch(1);
    auto* chevron = new SymbolView(QStringLiteral("chevron.up.chevron.down"), Theme::tertiaryLabel(), 8, this);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    updateFace();
    connect(this, &QPushButton::clicked, this, &CurrencyPickerButton::openPopover);
}

void CurrencyPickerButton::setCode(std::optional<QString> code)
{
    m_code = std::move(code);
    updateFace();
    if (isOpen())
        rebuildRows();
}

void CurrencyPickerButton::setCurrencies(QList<CurrencyDTO> currencies)
{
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
    return found != m_currencies.cend() ? found->description : QString();
}

void CurrencyPickerButton::updateFace()
{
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

    if (query.trimmed().isEmpty())
        return ordered;
    return FuzzySearch::filter(
        ordered, query, [](const CurrencyDTO& c) -> QString { return c.code + u' ' + c.description; });
}

QString CurrencyPickerButton::title() const
{
    // The label the screen shows beside the button, as a reader takes it.
    if (QAccessibleInterface* button = QAccessible::queryAccessibleInterface(const_cast<CurrencyPickerButton*>(this))) {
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
        m_popover = new Popover(this);
        auto* column = new QVBoxLayout(m_popover);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(8);
        m_search = new QLineEdit(m_popover);
        m_search->setPlaceholderText(tr("Search currencies…"));
        m_search->setAccessibleName(m_search->placeholderText()); // the only title it shows
        setSmallControlSize(m_search);
        m_search->setClearButtonEnabled(true);
        column->addWidget(m_search);
        auto* scroll = new QScrollArea(m_popover);
        scroll->setFocusPolicy(Qt::NoFocus); // Tab reaches all it holds
        scroll->setFixedSize(260, 220);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_rowsHost = new QWidget(scroll);
        m_rows = new QVBoxLayout(m_rowsHost);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(2);
        m_rows->addStretch(1);
        scroll->setWidget(m_rowsHost);
        Popover::showPanelThrough(scroll);
        column->addWidget(scroll);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_query = text;
            rebuildRows();
        });
        // Return in the search field picks nothing.
        connect(m_search, &QLineEdit::returnPressed, this, [] {});
    }
    m_search->setText(m_query);
    m_popover->setAccessibleName(title());
    rebuildRows();
    m_popover->open(this, Popover::Edge::Bottom, m_search);
}

void CurrencyPickerButton::rebuildRows()
{
    if (!m_rows)
        return;
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const QString chosen = m_code.value_or(QString());
    int index = 0;
    for (const CurrencyDTO& currency : displayOrder(m_currencies, m_likely, m_query)) {
        auto* row = new CurrencyRow(currency, !chosen.isEmpty() && currency.code == chosen, m_rowsHost);
        connect(row, &QAbstractButton::clicked, this, [this, code = currency.code] { pick(code); });
        m_rows->insertWidget(index++, row);
    }
}

QStringList CurrencyPickerButton::shownCodes() const
{
    QStringList codes;
    if (!m_rows)
        return codes;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto* row = dynamic_cast<CurrencyRow*>(m_rows->itemAt(i)->widget()))
            codes.append(row->currency().code + (row->chosen() ? QStringLiteral(" ✓") : QString()));
    }
    return codes;
}

bool CurrencyPickerButton::pickRow(const QString& code)
{
    if (!m_rows)
        return false;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto* row = dynamic_cast<CurrencyRow*>(m_rows->itemAt(i)->widget()); row && row->currency().code == code) {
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
    if (m_popover)
        m_popover->hide();
    m_query.clear();
    Q_EMIT codeChanged(code);
}

} // namespace pennafor
