/*
 * Shows the history of an event's subject as four figures and a running balance chart over a
 * chosen range. Edits of the range go to the EventOverviewModel, and its changed signal leads back
 * to rebuild, which also runs when the event is set. There the new state is compared with m_shown:
 * an equal one changes nothing in the body, figures following figures are updated in place by
 * showFigures, and any other step builds the body anew. The cell pointers are therefore valid only
 * while m_shown describes figures.
 */
#include "features/Events/EventOverviewPanel.h"

#include "core/AppNotices.h"
#include "core/Format.h"
#include "core/session/Session.h"
#include "design/charts/AreaMark.h"
#include "design/charts/ValueAxis.h"
#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/DayEdit.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Events/InspectorParts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {

/// The running balance as a line over a soft area, points spread evenly, on a
/// value axis of round ticks.
class CumulativeChart : public QWidget {
public:
    CumulativeChart(QList<EventOverviewModel::Point> points, bool negative, QWidget* parent)
        : QWidget(parent)
        , m_points(std::move(points))
        , m_negative(negative)
    {
        setObjectName(QStringLiteral("cumulativeChart"));
        setFixedHeight(90);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The spacing below divides by the number of points less one, so a single point cannot be
        // placed.
        if (m_points.size() < 2)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Starting both at zero keeps the zero line within the range. Balances from 40 to 100 give
        // 0 to 100, and balances from -30 to -10 give -30 to 0.
        double low = 0, high = 0;
        for (const auto& point : m_points) {
            low = std::min(low, point.running);
            high = std::max(high, point.running);
        }
        // The value axis: round ticks with their grid lines, their texts in a
        // band on the left, half a text's height kept free above and below.
        const QList<double> ticks = ValueAxis::ticks(low, high, 3);
        // The left band is as wide as the tick texts need, rounded up, plus a gap of 6.
        const qreal band = std::ceil(ValueAxis::textWidth(ticks)) + 6;
        const QRectF area = QRectF(rect()).adjusted(band, 7, -2, -7);
        ValueAxis::paint(p, area, ticks, 0, this);
        // Points are spaced by index, not by date: of five points, the third sits at 2/4 of the
        // width, however many days lie between them.
        auto at = [&](qsizetype i) {
            const double x = area.left() + area.width() * double(i) / double(m_points.size() - 1);
            return QPointF(x, ValueAxis::yOf(m_points.at(i).running, area, ticks));
        };
        const double zeroY = ValueAxis::yOf(0, area, ticks);
        // A long history has many points to a pixel column: each column draws
        // its first, lowest, highest and last point, which looks the same.
        QPainterPath line;
        line.moveTo(at(0));
        const qsizetype n = m_points.size();
        // Each turn handles the run of points that share a whole pixel column. If points 1 to 6
        // share one and hold 5, 9, 2, 7, 3, 4, then lowest is 3, highest is 2 and last is 6, so
        // points 1, 2, 3 and 6 are drawn and the next turn starts at 7. Point 0 is already the
        // start of the path.
        for (qsizetype i = 1; i < n;) {
            const int column = int(at(i).x());
            qsizetype lowest = i, highest = i, last = i;
            for (; last + 1 < n && int(at(last + 1).x()) == column; ++last) {
                // The strict comparison keeps the earliest of equal values, so a flat run leaves
                // lowest and highest at its first point.
                if (m_points.at(last + 1).running < m_points.at(lowest).running)
                    lowest = last + 1;
                if (m_points.at(last + 1).running > m_points.at(highest).running)
                    highest = last + 1;
            }
            // In their own order, each point once.
            const qsizetype shown[] = { i, std::min(lowest, highest), std::max(lowest, highest), last };
            // The four indexes never decrease, so a repeat can only follow its equal and a look at
            // the previous one is enough. A column with a single point gives four equal indexes
            // and one line segment.
            for (int k = 0; k < 4; ++k) {
                if (k == 0 || shown[k] != shown[k - 1])
                    line.lineTo(at(shown[k]));
            }
            i = last + 1;
        }
        // Resolved at each paint against this widget, so no fixed colour is stored.
        QColor color = (m_negative ? Theme::amountNegative() : Theme::amountPositive()).resolve(this);
        QColor soft = color;
        soft.setAlphaF(0.12f);
        // The area is filled before the line is stroked, which leaves the line at full strength on
        // top of it.
        p.fillPath(AreaMark::toZero(line, zeroY), soft);
        p.strokePath(line, QPen(color, 1.5));
    }

public:
    void setPoints(QList<EventOverviewModel::Point> points, bool negative)
    {
        m_points = std::move(points);
        m_negative = negative;
        update();
    }

private:
    QList<EventOverviewModel::Point> m_points;
    bool m_negative;
};

/// The chart under its caption, the first and last days under it. New figures
/// change it in place: a reader is told nothing of parts gone a moment later.
class CumulativeBlock : public QWidget {
public:
    explicit CumulativeBlock(QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        m_caption
            = new TokenLabel(QString(), Theme::quaternaryLabel(), Typography::systemFont(9, QFont::DemiBold), this);
        column->addWidget(m_caption);
        m_chart = new CumulativeChart({}, false, this);
        column->addWidget(m_chart);
        auto* days = new QHBoxLayout;
        m_first = new TokenLabel(QString(), Theme::quaternaryLabel(), Typography::systemFont(9), this);
        m_last = new TokenLabel(QString(), Theme::quaternaryLabel(), Typography::systemFont(9), this);
        days->addWidget(m_first);
        days->addStretch(1);
        days->addWidget(m_last);
        column->addLayout(days);
    }

    /// Shows `points` (two or more) under `caption`.
    void setFigures(const QList<EventOverviewModel::Point>& points, bool negative, const QString& caption)
    {
        // Each text is set only when it differs, so a reload with the same caption and days leaves
        // the labels untouched. The list must not be empty, because first() and last() are read
        // without a test.
        if (m_caption->text() != caption)
            m_caption->setText(caption);
        if (m_first->text() != points.first().date)
            m_first->setText(points.first().date);
        if (m_last->text() != points.last().date)
            m_last->setText(points.last().date);
        m_chart->setPoints(points, negative);
    }

private:
    TokenLabel* m_caption;
    CumulativeChart* m_chart;
    TokenLabel* m_first;
    TokenLabel* m_last;
};

/// A metric cell on a soft rounded box.
class MetricCell : public QWidget {
public:
    MetricCell(QWidget* value, const QString& label, QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(1);
        // The value arrives without a parent; from here on the cell owns it.
        value->setParent(this);
        column->addWidget(value, 0, Qt::AlignLeft);
        QFont font = Typography::systemFont(8.5, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        auto* name = new TokenLabel(label.toUpper(), Theme::quaternaryLabel(), font, this);
        // metricTexts finds the caption by this name and takes the other label in the cell for the
        // value.
        name->setObjectName(QStringLiteral("metricLabel"));
        column->addWidget(name);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        InspectorParts::paintTile(painter, *this, 7);
    }
};

} // namespace

EventOverviewPanel::EventOverviewPanel(Session& session, EventOverviewModel::Fetch fetch, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_model(new EventOverviewModel([&session] { return session.activeGroupID(); }, std::move(fetch), {}, this))
{
    setObjectName(QStringLiteral("eventOverview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    column->addWidget(InspectorParts::section(QString(), &rows, this));

    QList<IconSegmentedPicker::Segment> segments;
    for (EventOverviewModel::Mode mode : EventOverviewModel::modes())
        segments.append({ EventOverviewModel::title(mode), QString(), EventOverviewModel::raw(mode) });
    m_modes = new IconSegmentedPicker(segments, this);
    m_modes->setObjectName(QStringLiteral("overviewModes"));
    m_modes->setAccessibleName(tr("Range"));
    // Five ranges in a column as narrow as 240 points.
    m_modes->setSmall(true);
    rows->addWidget(m_modes);

    m_customRow = new QWidget(this);
    auto* custom = new QHBoxLayout(m_customRow);
    custom->setContentsMargins(0, 0, 0, 0);
    m_from = new DayEdit(m_customRow);
    m_to = new DayEdit(m_customRow);
    for (QDateEdit* edit : { m_from, m_to })
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    auto* fromTitle = new QLabel(tr("From"), m_customRow);
    auto* toTitle = new QLabel(tr("To"), m_customRow);
    ControlLabel::attach(fromTitle, m_from);
    ControlLabel::attach(toTitle, m_to);
    custom->addWidget(fromTitle);
    custom->addWidget(m_from, 1);
    custom->addWidget(toTitle);
    custom->addWidget(m_to, 1);
    rows->addWidget(m_customRow);

    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("overviewLoading"));
    auto* loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, m_loading);
    spinner->setObjectName(QStringLiteral("overviewLoadingSpinner"));
    loading->addWidget(spinner);
    loading->addWidget(InspectorParts::note(tr("Loading…"), Theme::secondaryLabel(), 11, m_loading), 1);
    m_loading->hide();
    rows->addWidget(m_loading);

    // The body is a layout of its own below the picker, the dates and the loading row, so rebuild
    // can empty it without touching them.
    m_body = new QVBoxLayout;
    m_body->setSpacing(6);
    rows->addLayout(m_body);

    connect(m_modes, &IconSegmentedPicker::valueChanged, this, [this](const QVariant& value) {
        // A value that fromRaw does not know selects Month.
        m_model->setMode(EventOverviewModel::fromRaw(value.toString()).value_or(EventOverviewModel::Mode::Month));
    });
    // Both dates are sent whichever one was edited, so the model always gets a whole range.
    auto pushCustom = [this] { m_model->setCustomRange(m_from->date(), m_to->date()); };
    connect(m_from, &QDateEdit::dateChanged, this, pushCustom);
    connect(m_to, &QDateEdit::dateChanged, this, pushCustom);
    // The figures come converted into the base currency of their request, and keep its label.
    m_model->setBaseCurrencySource([this] { return baseCurrency(); });
    connect(m_model, &EventOverviewModel::changed, this, &EventOverviewPanel::rebuild);
    connect(&AppNotices::instance(), &AppNotices::domain, m_model, &EventOverviewModel::notice);
    m_model->restoreMode();
    // Called outright so that the first body stands whether or not restoreMode emitted changed. If
    // it did, the state is equal and this call leaves the body alone.
    rebuild();
}

void EventOverviewPanel::setEvent(const EventDTO& event)
{
    // Stored before the model is told, because baseCurrency reads the event's account and the
    // model may ask for it through the source set in the constructor.
    m_event = event;
    m_model->setSubject(event.subject);
    // Two events can share a subject but differ in account, and so in the fallback currency; this
    // call picks that up even if the model has nothing new to tell.
    rebuild();
}

std::optional<QString> EventOverviewPanel::baseCurrency() const
{
    const auto& prefs = m_session.preferences();
    if (prefs && prefs->baseCurrency)
        return prefs->baseCurrency;
    return m_session.currencyCode(m_event.transactionAccountId);
}

void EventOverviewPanel::rebuild()
{
    // The picker and the dates are brought in line with the model before the comparison below, so
    // they follow it even when the figures stay the same.
    m_modes->setValue(EventOverviewModel::raw(m_model->mode()));
    const bool custom = m_model->mode() == EventOverviewModel::Mode::Custom;
    m_customRow->setVisible(custom);
    {
        // Without the blockers, setting the first date would emit dateChanged and send the model a
        // pair made of one new and one old date.
        const QSignalBlocker a(m_from), b(m_to);
        m_from->setDate(m_model->customFrom());
        m_to->setDate(m_model->customTo());
        // Each date limits the other, so the user cannot pick a From later than To.
        m_from->setMaximumDate(m_model->customTo());
        m_to->setMinimumDate(m_model->customFrom());
    }

    const auto metrics = m_model->metrics();
    // The currency that came with the figures goes first; the panel's own answer serves only when
    // the metrics carry none.
    const auto base = metrics.baseCurrency ? metrics.baseCurrency : baseCurrency();
    Shown shown { m_model->showsLoadingRow(), m_model->failed(), metrics, base };
    if (m_shown == shown)
        return;
    // Has to be read before m_shown is overwritten on the next statement. It tells whether the
    // cells that showFigures writes to are standing.
    const bool figuresBefore = m_shown && !m_shown->loadingRow && !m_shown->failed;
    m_shown = std::move(shown);
    const bool figures = !m_model->showsLoadingRow() && !m_model->failed();

    // New figures (a reload after another member's change) change in place:
    // the keyboard on one stays on it, told nothing but its new name.
    if (figuresBefore && figures) {
        showFigures(metrics, base);
        return;
    }

    // Another face (loading, failed, the figures): the figures and the
    // failure built anew, "Loading…" shown or hidden, the keyboard on the
    // control standing in its place.
    FocusKeeper keepKeyboard(this);
    InspectorParts::clear(m_body);
    // These pointers lead into the body just emptied. Resetting them also makes showFigures build
    // a new chart block instead of using the old one.
    m_chartBlock = nullptr;
    m_count = nullptr;
    m_amounts = {};
    // The loading row lies outside the body, so it is only shown or hidden here and survives the
    // clearing.
    m_loading->setVisible(m_model->showsLoadingRow());
    // The body stays empty while loading and the cell pointers stay null. The next state finds
    // loadingRow set in m_shown, so it takes the full path again and never reaches showFigures
    // without cells.
    if (m_model->showsLoadingRow())
        return;

    // Each value on one line, shrinking down to 70 % of its size in a narrow
    // column and cut beyond that, never widening its cell.
    constexpr qreal leastScale = 0.7;
    QFont valueFont = Typography::systemFont(13, QFont::DemiBold);
    const QString labels[] = { tr("Events"), tr("In"), tr("Out"), tr("Balance") };
    // Makes a button with the amount 0 and no parent; showFigures fills in the figure and tone,
    // and a MetricCell takes ownership.
    auto amount = [&](const char* name, const QString& label) -> AmountButton* {
        AmountButton::Options options;
        options.currency = base;
        options.font = valueFont;
        options.leastScale = leastScale;
        options.label = label;
        auto* button = new AmountButton(0, options);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(tr("Open in the currency converter"));
        return button;
    };
    auto text = [&](const QString& value, ThemeColor tone) -> TokenLabel* {
        auto* label = new TokenLabel(value, std::move(tone), valueFont);
        label->setFitting(leastScale);
        return label;
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    QList<QWidget*> values;
    if (m_model->failed()) {
        // The history could not be read: its figures are unknown, not zero.
        for (int i = 0; i < 4; ++i)
            values << text(QStringLiteral("—"), Theme::tertiaryLabel());
    } else {
        m_count = text(QString(), Theme::label());
        m_amounts
            = { amount("historyIn", labels[1]), amount("historyOut", labels[2]), amount("historyBalance", labels[3]) };
        // The order must match labels, since both lists are read with the same index below.
        values << m_count << m_amounts[0] << m_amounts[1] << m_amounts[2];
    }
    // Two cells to a row: index 2, the money out, lands in row 1, column 0.
    for (int at = 0; at < int(values.size()); ++at)
        grid->addWidget(new MetricCell(values[at], labels[at], this), at / 2, at % 2);
    m_body->addLayout(grid);
    // After a failure there are neither amount buttons nor a chart, so there is nothing to fill.
    if (!m_model->failed())
        showFigures(metrics, base);
}

void EventOverviewPanel::showFigures(const EventOverviewModel::Metrics& metrics, const std::optional<QString>& base)
{
    // The count label and the three buttons must exist, so this may run only while the figures'
    // cells are standing.
    m_count->setText(QString::number(metrics.count));
    // A balance of exactly zero takes the positive tone.
    const std::pair<double, ThemeColor> shown[] = {
        { metrics.totalIn, Theme::amountPositive() },
        { metrics.totalOut, Theme::amountNegative() },
        { metrics.net, metrics.net < 0 ? Theme::amountNegative() : Theme::amountPositive() },
    };
    for (int i = 0; i < 3; ++i) {
        AmountButton* button = m_amounts[i];
        // A button is touched only when its amount or currency differs, so an unchanged figure is
        // not set again while the keyboard may be on it.
        if (button->amount() != shown[i].first || button->options().currency != base)
            button->setAmount(shown[i].first, base);
        if (!shown[i].second.looksLike(button->options().tone))
            button->setTone(shown[i].second);
    }

    // The chart holds no control; it changes in place like the figures, and
    // stands aside while there are fewer than two points to draw.
    auto* block = static_cast<CumulativeBlock*>(m_chartBlock);
    if (metrics.points.size() < 2) {
        // Hidden rather than deleted, so the same block can return when there are two points
        // again.
        if (block)
            block->hide();
        return;
    }
    if (!block) {
        block = new CumulativeBlock(this);
        m_body->addWidget(block);
        m_chartBlock = block;
    }
    block->setFigures(metrics.points, metrics.net < 0, tr("Cumulative (%1)").arg(base.value_or(QString())).toUpper());
    // Also brings back a block that an earlier answer with too few points had hidden.
    block->show();
}

QStringList EventOverviewPanel::metricTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_body->count(); ++i) {
        // The chart block is a widget item without a layout, so the cast yields null for it and
        // only the grid of cells is read.
        auto* grid = qobject_cast<QGridLayout*>(m_body->itemAt(i)->layout());
        if (!grid)
            continue;
        for (int c = 0; c < grid->count(); ++c) {
            QWidget* cell = grid->itemAt(c)->widget();
            const auto name = cell->findChild<QLabel*>(QStringLiteral("metricLabel"));
            QString value;
            // Amounts are buttons, while the count and the dashes of a failed history are labels.
            // A count of 12 reads "EVENTS: 12", with the caption in capitals as the cell shows it.
            // While loading there is no grid and the list is empty.
            if (auto* b = cell->findChild<QAbstractButton*>())
                value = b->text();
            else
                for (auto* l : cell->findChildren<QLabel*>())
                    if (l != name)
                        value = l->text();
            texts << (name ? name->text() : QString()) + QStringLiteral(": ") + value;
        }
    }
    return texts;
}

bool EventOverviewPanel::chartShown() const
{
    // Tests the block's own hidden state instead of isVisible, so the answer does not depend on
    // the panel being on screen.
    return m_chartBlock && !m_chartBlock->isHidden();
}

} // namespace pennafor
