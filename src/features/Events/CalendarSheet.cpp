/*
 * Builds a window-modal calendar dialog around a store and keeps its widgets in step with it. The
 * buttons, the arrow keys, the view picker and the wheel only ask the store to move, switch view
 * or load. The store's changed signal then leads to refresh(), which rereads its state into the
 * widgets, and its shifted signal starts the slide. A pressed cell goes through a delayed pick
 * that hands a day to the host and closes the sheet. The first show starts the first load, and an
 * application-wide wheel filter lives only while the sheet is shown.
 */
#include "features/Events/CalendarSheet.h"

#include "core/AppNotices.h"
#include "core/IcuSupport.h"
#include "core/events/CalendarStore.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/ControlSize.h"
#include "design/theme/DefaultMotion.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Events/CalendarGridView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace pennafor {

namespace {

// The button shows a symbol and no words, so the help text serves both as its tooltip and as the
// name assistive technology reads. The close button is made here too.
QToolButton* chevron(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new BorderlessButton(symbol, Theme::secondaryLabel(), parent);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

CalendarSheet::CalendarSheet(CalendarStore* store, std::function<void(const QString&)> onPick,
    std::function<void()> onToday, QWidget* parent, Delay delay)
    : QDialog(parent)
    , m_store(store)
    , m_onPick(std::move(onPick))
    , m_onToday(std::move(onToday))
    , m_delay(std::move(delay))
{
    setObjectName(QStringLiteral("calendarSheet"));
    setWindowTitle(tr("Calendar"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(560, 640);
    // From here the sheet owns the store: it must be heap-allocated, is destroyed along with the
    // sheet, and must not be deleted or reparented by the caller while the sheet lives.
    store->setParent(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    // Header
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* todayBox = new QWidget(this);
    // The same width as the box around the close button at the other end. With an equal stretch on
    // each side, that keeps the title centred whatever the two boxes hold.
    todayBox->setFixedWidth(72);
    auto* todayRow = new QHBoxLayout(todayBox);
    todayRow->setContentsMargins(0, 0, 0, 0);
    auto* today = new QPushButton(tr("Today"), todayBox);
    today->setObjectName(QStringLiteral("calendarToday"));
    // Push buttons in a QDialog are auto-default, so without this Return could press Today and
    // close the sheet.
    today->setAutoDefault(false);
    setSmallControlSize(today);
    todayRow->addWidget(today, 0, Qt::AlignLeft);
    header->addWidget(todayBox);
    header->addStretch(1);
    auto* previous = chevron(QStringLiteral("chevron.left"), tr("Previous"), this);
    previous->setObjectName(QStringLiteral("calendarPrevious"));
    header->addWidget(previous);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("calendarTitle"));
    m_title->setFont(Typography::systemFont(15, QFont::DemiBold));
    // Shorter titles take the same room, so the buttons on either side stay put when the period
    // changes.
    m_title->setMinimumWidth(150);
    m_title->setAlignment(Qt::AlignCenter);
    header->addWidget(m_title);
    auto* next = chevron(QStringLiteral("chevron.right"), tr("Next"), this);
    next->setObjectName(QStringLiteral("calendarNext"));
    header->addWidget(next);
    header->addStretch(1);
    auto* closeBox = new QWidget(this);
    closeBox->setFixedWidth(72);
    auto* closeRow = new QHBoxLayout(closeBox);
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->setSpacing(10);
    closeRow->addStretch(1);
    m_spinner = new BusySpinner(BusySpinner::Size::Small, closeBox);
    m_spinner->setObjectName(QStringLiteral("calendarSpinner"));
    closeRow->addWidget(m_spinner);
    auto* close = chevron(QStringLiteral("xmark"), tr("Close"), closeBox);
    close->setObjectName(QStringLiteral("calendarClose"));
    closeRow->addWidget(close);
    header->addWidget(closeBox);
    column->addLayout(header);

    // View picker
    m_viewPicker = new IconSegmentedPicker(
        { { tr("Month"), QString(), QStringLiteral("month") }, { tr("Year"), QString(), QStringLiteral("year") } },
        this);
    m_viewPicker->setObjectName(QStringLiteral("calendarView"));
    m_viewPicker->setAccessibleName(tr("View"));
    column->addWidget(m_viewPicker);

    // Totals: the row's divider lines are its top and bottom edges, so the
    // sheet's spacing stands outside them.
    m_totalsRow = new QWidget(this);
    m_totalsRow->setObjectName(QStringLiteral("calendarTotals"));
    // Named, the row holds the keyboard of a total while the next period's answer is awaited.
    m_totalsRow->setAccessibleName(tr("Totals"));
    auto* edges = new QVBoxLayout(m_totalsRow);
    edges->setContentsMargins(0, 0, 0, 0);
    edges->setSpacing(0);
    edges->addWidget(new SeparatorLine(Qt::Horizontal, m_totalsRow));
    m_totals = new QHBoxLayout;
    m_totals->setSpacing(0);
    m_totals->setContentsMargins(0, 8, 0, 8);
    edges->addLayout(m_totals);
    edges->addWidget(new SeparatorLine(Qt::Horizontal, m_totalsRow));
    const QString labels[] = { tr("Income"), tr("Spending"), tr("Balance") };
    // Each total is a pair in one cell, the awaited dash and the figure, of which showTotals()
    // keeps one shown. The index fixes the meaning for the whole file: 0 income, 1 spending, 2
    // balance. A reordering here must be matched in showTotal().
    for (int i = 0; i < 3; ++i) {
        auto* cell = new QWidget(m_totalsRow);
        auto* pair = new QVBoxLayout(cell);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(2);
        QFont font = Typography::systemFont(10);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        auto* label = new TokenLabel(labels[i].toUpper(), Theme::secondaryLabel(), font, cell);
        label->setAlignment(Qt::AlignCenter);
        pair->addWidget(label, 0, Qt::AlignHCenter);
        const QFont figureFont = Typography::figures(14, QFont::DemiBold);
        auto* awaited = new TokenLabel(QStringLiteral("—"), Theme::tertiaryLabel(), figureFont, cell);
        // A total's stand-in is the total of the same name; an awaited one is no control.
        awaited->setObjectName(QStringLiteral("calendarTotalAwaited%1").arg(i));
        pair->addWidget(awaited, 0, Qt::AlignHCenter);
        m_totalsAwaited.append(awaited);
        AmountButton::Options options;
        options.font = figureFont;
        // Income and spending show as magnitudes; the balance with its sign.
        options.magnitude = i < 2;
        options.label = labels[i];
        auto* figure = new AmountButton(0, options, cell);
        figure->setObjectName(QStringLiteral("calendarTotal%1").arg(i));
        // The figures must start hidden, because showTotals() takes the first one's hidden flag as
        // the record of which set is standing.
        figure->hide();
        pair->addWidget(figure, 0, Qt::AlignHCenter);
        m_totalFigures.append(figure);
        m_totals->addWidget(cell, 1);
    }
    column->addWidget(m_totalsRow);

    // Failure row
    m_failure = new QWidget(this);
    m_failure->setObjectName(QStringLiteral("calendarFailure"));
    auto* failureRow = new QHBoxLayout(m_failure);
    failureRow->setContentsMargins(0, 0, 0, 0);
    failureRow->setSpacing(12);
    failureRow->addWidget(new TokenLabel(
        tr("Couldn't load the calendar"), Theme::amountNegative(), Typography::systemFont(12), m_failure));
    auto* retry = new QPushButton(tr("Try Again"), m_failure);
    retry->setObjectName(QStringLiteral("calendarRetry"));
    retry->setAutoDefault(false);
    setSmallControlSize(retry);
    failureRow->addWidget(retry);
    failureRow->addStretch(1);
    column->addWidget(m_failure);

    m_grid = new CalendarGridView(*m_store, this);
    column->addWidget(m_grid);
    column->addStretch(1);

    // The host's action is optional and runs before the sheet closes; the store is not moved here.
    connect(today, &QPushButton::clicked, this, [this] {
        if (m_onToday)
            m_onToday();
        accept();
    });
    connect(previous, &QToolButton::clicked, this, [this] { m_store->shift(-1); });
    connect(next, &QToolButton::clicked, this, [this] { m_store->shift(1); });
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // The picker's values are the store's own view names, "month" and "year": the same strings go
    // into setView() here and come back through setValue() in refresh().
    connect(m_viewPicker, &IconSegmentedPicker::valueChanged, this,
        [this](const QVariant& value) { m_store->setView(value.toString()); });
    connect(retry, &QPushButton::clicked, this, [this] { m_store->load(true); });
    // A QShortcut works for the whole window by default, so the arrows change the period whichever
    // child has the keyboard.
    auto* left = new QShortcut(QKeySequence(Qt::Key_Left), this);
    connect(left, &QShortcut::activated, this, [this] { m_store->shift(-1); });
    auto* right = new QShortcut(QKeySequence(Qt::Key_Right), this);
    connect(right, &QShortcut::activated, this, [this] { m_store->shift(1); });
    connect(m_store, &CalendarStore::changed, this, &CalendarSheet::refresh);
    connect(m_store, &CalendarStore::shifted, this, &CalendarSheet::animateSlide);
    connect(m_grid, &CalendarGridView::pressed, this, &CalendarSheet::press);
    connect(&AppNotices::instance(), &AppNotices::domain, this, &CalendarSheet::onDomain);
    // The changed signal tells only of later changes, so the state the store already has is shown
    // by hand once the widgets and connections exist.
    refresh();
}

// A year view reads as the bare number, without the digit grouping a locale might add. A month
// view reads as month and year in the user's locale, and a year and month that form no valid date
// (month 13, say) fall back to today's month.
QString CalendarSheet::title() const
{
    if (m_store->view() != QStringLiteral("month"))
        return QString::number(m_store->year());
    QDate first(m_store->year(), m_store->month(), 1);
    if (!first.isValid())
        first = QDate::currentDate();
    // The date is built and formatted in the same zone, so the first of the month can't slip into
    // the month before: 1 March stays March wherever the user is.
    QString text = IcuSupport::formatSkeleton(
        QDateTime(first, QTime(12, 0), QTimeZone::utc()), QStringLiteral("yMMMM"), QLocale(), QTimeZone::utc());
    if (text.isEmpty())
        text = QLocale().toString(first, QStringLiteral("MMMM yyyy"));
    // Some locales write month names in lower case, so "март 2025" becomes "Март 2025" as a
    // heading.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

void CalendarSheet::refresh()
{
    m_title->setText(title());
    m_grid->setAccessibleName(m_title->text()); // the days read under the title shown above them
    m_viewPicker->setValue(m_store->view());
    // Only a load with nothing to show yet spins; a reload behind standing figures stays quiet.
    m_spinner->setVisible(m_store->loading() && !m_store->current());
    m_failure->setVisible(m_store->failed());
    showTotals();
    // The grid holds a reference to the store rather than a copy of its data, so it has to be told
    // to repaint.
    m_grid->update();
}

void CalendarSheet::showTotals()
{
    // New figures (another period's, a live change's reload) change in the
    // totals standing: the keyboard on one stays on it, told nothing but its
    // new name.
    const bool figures = m_store->current().has_value();
    // Filled before the swap below, so the figures never appear with the amounts of an earlier
    // period.
    if (figures) {
        for (int i = 0; i < 3; ++i)
            showTotal(m_totalFigures[i], i);
    }
    // Returns when the right set already stands. At first the figures are hidden: without data,
    // false differs from true and nothing happens; once data arrives, true equals true and the
    // sets are swapped. isHidden() is the widget's own flag, so this also works before the sheet
    // is on screen, where isVisible() would be false.
    if (figures != m_totalFigures.first()->isHidden())
        return;
    // The keyboard on a total moves to the row while "—" stands in its place,
    // and back to the first total once the figures are in.
    const FocusKeeper keepFocus(m_totalsRow);
    for (int i = 0; i < 3; ++i) {
        m_totalsAwaited[i]->setVisible(!figures);
        m_totalFigures[i]->setVisible(figures);
    }
}

void CalendarSheet::showTotal(AmountButton* button, int index) const
{
    const auto current = m_store->current();
    if (!current)
        return;
    const double amounts[] = { current->income, current->outgo, current->balance };
    const double amount = amounts[index];
    // Income and spending have a fixed tone whatever their sign. The balance follows its own:
    // -12.5 takes the negative tone, 0 and above the positive one.
    const ThemeColor tone = index == 0 ? Theme::amountPositive()
        : index == 1                   ? Theme::amountNegative()
        : amount >= 0                  ? Theme::amountPositive()
                                       : Theme::amountNegative();
    const std::optional<QString> currency = current->baseCurrencyCode;
    // Converted totals are marked as approximate with "≈ "; otherwise the prefix is cleared, since
    // the button is reused from period to period.
    button->setPrefix(current->converted ? QString(QChar(0x2248)) + QLatin1Char(' ') : QString());
    // A refresh with nothing new leaves the button alone. The currency is compared too, as 100 in
    // another currency is a different total.
    if (button->amount() != amount || button->options().currency != currency)
        button->setAmount(amount, currency);
    if (!tone.looksLike(button->options().tone))
        button->setTone(tone);
}

// Picks between the two sets by the same test as showTotals(), in the order income, spending,
// balance; without data it gives three dashes.
QStringList CalendarSheet::totalsTexts() const
{
    QStringList texts;
    const bool figures = m_store->current().has_value();
    for (int i = 0; i < 3; ++i)
        texts << (figures ? m_totalFigures[i]->text() : m_totalsAwaited[i]->text());
    return texts;
}

bool CalendarSheet::failureShown() const
{
    // Asks for the row's own flag, so the answer holds even while the sheet is not on screen.
    return !m_failure->isHidden();
}

void CalendarSheet::press(const QString& key)
{
    m_pressedKey = key;
    m_grid->setPressedKey(key);
    // The shrink lasts as long as the delay before the pick, 180 ms, so the sheet closes as the
    // movement ends. The easing dips a little below 0.86 before settling there.
    auto* spring = new QPropertyAnimation(m_grid, "pressScale", m_grid);
    spring->setDuration(180);
    spring->setStartValue(1.0);
    spring->setEndValue(0.86);
    spring->setEasingCurve(QEasingCurve::OutBack);
    spring->start(QAbstractAnimation::DeleteWhenStopped);
    // Worked out at the press and captured by value, so nothing the store does during the delay
    // can change which day is handed over.
    const QString day = CalendarGrid::pickedDay(key);
    // Each press is a pick of its own: a second one while the first waits
    // hands its day back too, after it, also once the first has closed the
    // sheet (which then goes): the pick keeps its own copy of the host's
    // action, and is timed apart from the sheet.
    QPointer<CalendarSheet> self(this);
    m_delay(std::chrono::milliseconds(180), QCoreApplication::instance(), [self, day, onPick = m_onPick] {
        // Null once the sheet is destroyed; then only the grid's reset is skipped and the pick
        // still goes out.
        if (self) {
            self->m_pressedKey.reset();
            self->m_grid->setPressedKey(std::nullopt);
            self->m_grid->setPressScale(1);
        }
        // The host's action may close or delete the sheet, which is why self is tested again after
        // it rather than relied on from above.
        if (onPick)
            onPick(day);
        // The first pick to finish closes the sheet.
        if (self && self->isVisible())
            self->accept();
    });
}

void CalendarSheet::animateSlide()
{
    // Both values must be set before the group starts: the animations have no start value and so
    // run from what the property holds then. A step forward (1) starts the cells 32 to the right,
    // a step back (-1) 32 to the left, and both settle at 0.
    m_grid->setSlide(m_store->lastShiftDirection() * 32);
    m_grid->setContentOpacity(0.35);
    auto* group = new QParallelAnimationGroup(m_grid);
    auto* slide = new QPropertyAnimation(m_grid, "slide", group);
    slide->setDuration(240);
    slide->setEndValue(0.0);
    slide->setEasingCurve(DefaultMotion::kEaseOut);
    auto* fade = new QPropertyAnimation(m_grid, "contentOpacity", group);
    fade->setDuration(240);
    fade->setEndValue(1.0);
    fade->setEasingCurve(DefaultMotion::kEaseOut);
    group->addAnimation(slide);
    group->addAnimation(fade);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void CalendarSheet::onDomain(const DomainBroadcast& broadcast)
{
    // A broadcast that names no group passes, as it may concern this one too; one naming another
    // group is dropped.
    if (broadcast.groupId && *broadcast.groupId != m_store->groupID())
        return;
    if (DomainEvents::staleReports(broadcast.type))
        m_store->realtimeTick();
}

void CalendarSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the sheet again keeps what the store has instead of loading anew.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        m_store->load(false);
    }
    // Show and hide events can also come from the window system, on minimising for example, so the
    // flag keeps installing and removing the filter in pairs.
    if (!m_monitoring) {
        qApp->installEventFilter(this);
        m_monitoring = true;
    }
}

void CalendarSheet::hideEvent(QHideEvent* event)
{
    if (m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
    }
    QDialog::hideEvent(event);
}

bool CalendarSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sits on the application and sees the events of other windows too; only wheels
        // over the sheet or its children go to the store.
        if (widget && (widget == this || isAncestorOf(widget))) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // Precise deltas when the device gives them; a wheel notch (120) is one 40-point step.
            const QPointF delta
                = !wheel->pixelDelta().isNull() ? QPointF(wheel->pixelDelta()) : QPointF(wheel->angleDelta()) / 3.0;
            // A wheel the store takes stops here; one it declines goes on to the widget under the
            // pointer as usual.
            if (m_store->handleScroll(delta.x(), delta.y()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pennafor
