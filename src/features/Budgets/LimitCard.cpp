#include "features/Budgets/LimitCard.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/CapsuleShape.h"
#include "design/kit/FocusRing.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/FairShareRowLayout.h"
#include "design/records/TagChips.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Budgets/LimitPill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

/// The card's padding on every edge.
constexpr int kCardPadding = 8;

} // namespace

/// The card's info line: the window's dates, then the warning level and the
/// reset or end line, 6 apart. Where the card is too narrow for all of it on
/// one line, the dates keep the first line and the rest follows beneath,
/// breaking only between pieces; a line never starts with a separating "·".
class LimitCard::InfoLine : public TokenLabel {
public:
    InfoLine(QStringList pieces, QWidget* parent)
        : TokenLabel(pieces.join(QStringLiteral("  ")), Theme::tertiaryLabel(), LimitCard::infoFont(), parent)
        , m_pieces(std::move(pieces))
    {
        setObjectName(QStringLiteral("limitInfoLine"));
        setShowsLaidLines();
    }

    QSize sizeHint() const override
    {
        const int width = oneLineWidth();
        return { width, heightForWidth(width) };
    }
    QSize minimumSizeHint() const override { return { 40, fontMetrics().lineSpacing() }; }
    const QStringList& pieces() const { return m_pieces; }

protected:
    QStringList layLines(int width) const override { return LimitCard::infoLines(m_pieces, font(), width); }

private:
    int oneLineWidth() const
    {
        const QStringList one = shownLines(QWIDGETSIZE_MAX);
        return one.isEmpty() ? 0 : fontMetrics().horizontalAdvance(one.first()) + 1;
    }

    QStringList m_pieces;
};

LimitBar::LimitBar(double fraction, ThemeColor fill, std::optional<double> marker, QWidget* parent)
    : QWidget(parent)
    , m_fraction(std::clamp(LimitRules::finite(fraction), 0.0, 1.0))
    , m_fill(std::move(fill))
    , m_marker(marker)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LimitBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal w = width();
    const QRectF track(0, (height() - 6) / 2.0, w, 6);
    CapsuleShape::paint(p, track, Theme::subtleFill().resolve(this));
    // The share's own width, however narrow: a sliver keeps round ends as far as its width allows.
    const qreal filled = w * m_fraction;
    if (filled > 0)
        CapsuleShape::paint(p, QRectF(track.left(), track.top(), filled, track.height()), m_fill.resolve(this));
    if (m_marker) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Centred on the level, kept inside the bar at either end.
        const qreal x = std::clamp(w * *m_marker - 1, 0.0, std::max(0.0, w - 2));
        p.setBrush(Theme::warning().resolve(this));
        p.drawRect(QRectF(x, 0, 2, 10));
    }
}

LimitCard::LimitCard(const LimitDTO& limit, Context context, QWidget* parent)
    : QWidget(parent)
    , m_limit(limit)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("limit-") + limit.id);
    // Reached with Tab, so its context menu opens from the keyboard too.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(8);

    // Header: name, window badge, scope symbol.
    auto* header = new QHBoxLayout;
    auto* name = new TokenLabel(
        TextRules::shownCharacters(limit.name), Theme::label(), Typography::systemFont(13, QFont::DemiBold), this);
    name->setTextFormat(Qt::PlainText);
    name->setElided(true);
    header->addWidget(name, 1);
    auto* badge
        = new LimitPill(badgeText(), Typography::systemFont(9, QFont::Medium), Theme::secondaryLabel(), -1, this);
    // The badge shows whole; the name gives way.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    header->addWidget(badge);
    if (limit.scope == QLatin1String("individual")) {
        m_person = new SymbolView(QStringLiteral("person"), Theme::tertiaryLabel(), 9, this);
        m_person->setToolTip(tr("Tracks only your own spending"));
        header->addWidget(m_person);
    }
    column->addLayout(header);

    const ThemeColor tone = toneColor(LimitRules::progressTone(limit));
    std::optional<double> marker;
    if (LimitRules::showsMarker(limit))
        marker = limit.triggerPercentage / 100.0;
    m_bar = new LimitBar(LimitRules::fillFraction(limit), tone, marker, this);
    if (marker)
        m_bar->setToolTip(markerTip());
    column->addWidget(m_bar);

    // Amounts: spent of limit, share used.
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(3);
    const QFont amountFont = Typography::figures(11);
    m_spent = new AmountButton(LimitRules::finite(limit.currentSpending),
        AmountButton::Options { m_context.currency, amountFont, Theme::secondaryLabel(), false, {}, 1, tr("Spent") },
        this);
    m_limitButton = new AmountButton(LimitRules::finite(limit.amountLimit),
        AmountButton::Options { m_context.currency, amountFont, Theme::secondaryLabel(), false, {}, 1, tr("Limit") },
        this);
    amounts->addWidget(m_spent);
    amounts->addWidget(new TokenLabel(tr("of"), Theme::secondaryLabel(), Typography::systemFont(11), this));
    amounts->addWidget(m_limitButton);
    amounts->addStretch(1);
    m_used = new TokenLabel(usedText(), tone, Typography::figures(11, QFont::Medium), this);
    amounts->addWidget(m_used);
    column->addLayout(amounts);

    // Window, warning level, reset or end: one line, wrapping in narrow cards.
    m_info = new InfoLine(infoPieces(m_limit, m_context.today), this);
    column->addWidget(m_info);

    // Accounts and tags counted.
    // One line: where the pills and chips are wider than the card, the widest
    // pills are cut with "…" first, and chips join the count.
    m_scope = new FairShareRowLayout;
    m_scope->setSpacing(4);
    fillScope();
    column->addLayout(m_scope);
    setMinimumWidth(260);
    nameByFigures();
}

void LimitCard::setContext(Context context)
{
    m_context = std::move(context);
    m_spent->setAmount(m_spent->amount(), m_context.currency);
    m_limitButton->setAmount(m_limitButton->amount(), m_context.currency);
    fillScope();
    nameByFigures();
}

void LimitCard::nameByFigures()
{
    // A reader hears the card's figures with its name, as the keyboard comes
    // to it and as a change reads it again: "Groceries" alone says nothing of
    // how much is left. Words that stay the same are not set again, as Qt
    // tells the bus of every setting.
    const QString name = spokenRow({ m_limit.name,
        m_spent->text() + QLatin1Char(' ') + tr("of") + QLatin1Char(' ') + m_limitButton->text(), usedText() });
    if (accessibleName() != name)
        setAccessibleName(name);
}

void LimitCard::fillScope()
{
    while (QLayoutItem* item = m_scope->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_accountPills.clear();
    m_moreAccounts.clear();
    m_tags = nullptr;
    if (m_limit.transactionAccountIds.isEmpty()) {
        m_accountPills << tr("All accounts");
        m_scope->addWidget(new LimitPill(m_accountPills.last(), Typography::chip(), Theme::tertiaryLabel(), 4, this));
    } else {
        for (const QString& id : m_limit.transactionAccountIds.mid(0, 3)) {
            const std::optional<QString> found = m_context.accountName ? m_context.accountName(id) : std::nullopt;
            m_accountPills << found.value_or(QStringLiteral("—"));
            m_scope->addWidget(
                new LimitPill(m_accountPills.last(), Typography::chip(), Theme::secondaryLabel(), 4, this));
        }
        if (m_limit.transactionAccountIds.size() > 3) {
            m_moreAccounts = QStringLiteral("+%1").arg(m_limit.transactionAccountIds.size() - 3);
            m_scope->addWidget(new TokenLabel(m_moreAccounts, Theme::tertiaryLabel(), Typography::chip(), this));
        }
    }
    if (!m_limit.tagIds.isEmpty()) {
        m_tags = new TagChips(m_context.tagNames ? m_context.tagNames(m_limit.tagIds) : QStringList(), 3, this);
        m_scope->addWidget(m_tags);
    }
}

ThemeColor LimitCard::toneColor(LimitRules::Tone tone)
{
    switch (tone) {
    case LimitRules::Tone::Negative:
        return Theme::amountNegative();
    case LimitRules::Tone::Warning:
        return Theme::warning();
    case LimitRules::Tone::Accent:
        break;
    }
    return Theme::accent();
}

void LimitCard::setRingOpacity(qreal opacity)
{
    m_ring = std::clamp(opacity, 0.0, 1.0);
    update();
}

QString LimitCard::badgeText() const
{
    return m_limit.isMonthly() ? tr("Monthly") : tr("One-off");
}

QString LimitCard::markerTip() const
{
    return tr("Alerts at %1%").arg(LimitRules::wholeTrigger(m_limit.triggerPercentage));
}

QString LimitCard::usedText() const
{
    return LimitRules::usedText(m_limit);
}

QString LimitCard::datesText() const
{
    return infoPieces(m_limit, m_context.today).at(0);
}

QString LimitCard::alertText() const
{
    return infoPieces(m_limit, m_context.today).at(1);
}

QStringList LimitCard::infoPieces(const LimitDTO& limit, const QDate& today, DayLabels* labels)
{
    const auto day = [labels](const QString& wire) {
        if (!labels)
            return Format::dayLabel(wire);
        auto found = labels->constFind(wire);
        if (found == labels->cend())
            found = labels->insert(wire, Format::dayLabel(wire));
        return *found;
    };
    QStringList pieces { day(limit.periodStart) + QStringLiteral(" – ") + day(limit.periodEnd),
        tr("· Alert at %1%").arg(LimitRules::wholeTrigger(limit.triggerPercentage)) };
    if (const auto reset = LimitRules::resetsLine(limit, today))
        pieces << QStringLiteral("· ") + *reset;
    return pieces;
}

QFont LimitCard::infoFont()
{
    return Typography::systemFont(10);
}

LimitCard::Shape LimitCard::shapeOf(const LimitDTO& limit, const Context& context, DayLabels& labels)
{
    return { infoPieces(limit, context.today, &labels), context.tagNames && !context.tagNames(limit.tagIds).isEmpty() };
}

LimitCard::Measures LimitCard::measures(int width) const
{
    const QFont font = m_info->font();
    const int lineSpacing = m_info->fontMetrics().lineSpacing();
    const qsizetype lines = std::max<qsizetype>(1, infoLines(m_info->pieces(), font, width - 2 * kCardPadding).size());
    return { heightForWidth(width) - int(lines - 1) * lineSpacing, font, lineSpacing };
}

int LimitCard::heightFor(const Shape& shape, int width, const Measures& measured)
{
    const qsizetype lines
        = std::max<qsizetype>(1, infoLines(shape.info, measured.infoFont, width - 2 * kCardPadding).size());
    return measured.oneLineHeight + int(lines - 1) * measured.lineSpacing;
}

std::optional<QString> LimitCard::resetText() const
{
    return LimitRules::resetsLine(m_limit, m_context.today);
}

QStringList LimitCard::infoLines() const
{
    return m_info->shownLines(m_info->width());
}

QStringList LimitCard::infoLines(const QStringList& pieces, const QFont& font, int width)
{
    if (pieces.isEmpty())
        return {};
    // Shaping the text is the dear part, and a screen built anew asks for the
    // same lines again: every budget's height at each column width.
    static QHash<QString, QStringList> known;
    const QString key
        = font.key() + QChar(u'\x1e') + QString::number(width) + QChar(u'\x1e') + pieces.join(QChar(u'\x1f'));
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    if (known.size() >= 4096)
        known.clear();
    return *known.insert(key, layInfoLines(pieces, font, width));
}

QStringList LimitCard::layInfoLines(const QStringList& pieces, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    // Pieces stand 6 apart: two spaces of this size come close enough in text.
    const QString gap = QStringLiteral("  ");
    const auto fits = [&](const QString& line) { return metrics.horizontalAdvance(line) <= width; };
    const QString whole = pieces.join(gap);
    if (fits(whole))
        return { whole };
    // The dates on a line of their own; a piece wider than a line wraps at its words.
    QStringList lines = TokenLabel::wrapLines(pieces.first(), font, width, 0);
    QString line;
    for (const QString& piece : pieces.mid(1)) {
        if (!line.isEmpty() && fits(line + gap + piece)) {
            line += gap + piece;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        // A line does not start with the separator of the piece before it.
        line = piece.startsWith(QStringLiteral("· ")) ? piece.mid(2) : piece;
        if (!fits(line)) {
            lines << TokenLabel::wrapLines(line, font, width, 0);
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

void LimitCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::separator().resolve(this), 1));
    p.setBrush(Theme::contentBackground().resolve(this));
    p.drawRoundedRect(box, 8, 8);
    if (m_ring > 0) {
        QColor ring = Theme::accent().resolve(this);
        ring.setAlphaF(ring.alphaF() * m_ring);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    } else if (FocusRing::shows(this)) {
        FocusRing::paint(p, rect(), 9, this);
    }
}

void LimitCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

QVariant LimitCard::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Under the card's name, rather than its corner.
    if (query == Qt::ImCursorRectangle)
        return QRect(kCardPadding, kCardPadding, 1, 16);
    return QWidget::inputMethodQuery(query);
}

} // namespace pennafor
