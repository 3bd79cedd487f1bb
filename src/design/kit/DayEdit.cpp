#include "design/kit/DayEdit.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace pennafor {

DayCalendar::DayCalendar(QWidget* parent)
    : QCalendarWidget(parent)
{
    setDaysQuiet(true);
}

void DayCalendar::showEvent(QShowEvent* event)
{
    // The table draws the current day from its selection, which kept up meanwhile.
    setDaysQuiet(false);
    QCalendarWidget::showEvent(event);
}

void DayCalendar::hideEvent(QHideEvent* event)
{
    QCalendarWidget::hideEvent(event);
    setDaysQuiet(true);
}

void DayCalendar::setDaysQuiet(bool quiet)
{
    if (auto* days = findChild<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly);
        days && days->selectionModel())
        days->selectionModel()->blockSignals(quiet);
}

void DayCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    if (date >= minimumDate() && date <= maximumDate()) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    // The stock cell keeps the enabled ink on days it will not pick.
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Active, QPalette::Base));
    painter->setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter->drawText(rect, Qt::AlignCenter, locale().toString(date.day(calendar())));
    painter->restore();
}

DayEdit::DayEdit(QWidget* parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setLatestDay();
}

void DayEdit::mousePressEvent(QMouseEvent* event)
{
    // The field opens its pop-up on this press: with this calendar in it.
    if (event->button() == Qt::LeftButton && !findChild<DayCalendar*>() && opensPopup(event->position().toPoint()))
        setCalendarWidget(new DayCalendar(this));
    QDateEdit::mousePressEvent(event);
}

bool DayEdit::opensPopup(QPoint at) const
{
    // Where the field itself looks for its arrow.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    return style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, at, this) == QStyle::SC_ComboBoxArrow;
}

void DayEdit::setLatestDay(QDate kept)
{
    const QDate today = QDate::currentDate();
    setMaximumDate(kept.isValid() && kept > today ? kept : today);
}

} // namespace pennafor
