/*
 * Keeps one table of factory functions, shared by the whole program, that create the dialogs and
 * the inspector of the events screen. Code that opens a sheet reads the table through installed,
 * and install replaces it as a whole. Until then it holds the simple widgets from placeholders,
 * most of which ignore the callbacks they are given. The table has no lock, so installing and
 * reading belong on one thread.
 */
#include "features/Events/EventsSheets.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {

// Returns the dialog without showing it. The parent owns it; with a null parent the caller has to
// delete it.
QDialog* placeholderSheet(const QString& title, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("placeholderSheet"));
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* label = new QLabel(title, dialog);
    // Keeps a title that contains markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    column->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so a click on it arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
}

EventsSheets& currentSheets()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // files are initialised.
    static EventsSheets sheets = EventsSheets::placeholders();
    return sheets;
}

} // namespace

EventsSheets EventsSheets::placeholders()
{
    EventsSheets s;
    s.eventEditor = [](const EventEditorTarget& target, auto, QWidget* parent) {
        const bool edit = target.kind == EventEditorTarget::Kind::Edit;
        return placeholderSheet(edit ? QDialog::tr("Edit Event") : QDialog::tr("New Event"), parent);
    };
    s.transferEditor = [](const TransferEditorTarget& target, auto, auto, QWidget* parent) {
        const bool edit = target.kind == TransferEditorTarget::Kind::Edit;
        return placeholderSheet(edit ? QDialog::tr("Edit Transfer") : QDialog::tr("New Transfer"), parent);
    };
    s.receiptScan = [](const ReceiptScanMode&, auto, QWidget* parent) {
        return placeholderSheet(QDialog::tr("Scan Receipt"), parent);
    };
    s.receiptTerms
        = [](auto, QWidget* parent) { return placeholderSheet(QDialog::tr("Receipt Scanning Terms"), parent); };
    s.calendar = [](const QString&, std::optional<QString> anchoredDay, std::function<void(const QString&)> onPick,
                     std::function<void()> onToday, QWidget* parent) {
        auto* dialog = new QDialog(parent);
        dialog->setObjectName(QStringLiteral("calendarSheet"));
        dialog->setWindowTitle(QDialog::tr("Calendar"));
        auto* column = new QVBoxLayout(dialog);
        auto* calendar = new QCalendarWidget(dialog);
        // Only the page is turned to the day's month; the day itself is not selected. Without an
        // anchor the calendar keeps its own starting page.
        if (anchoredDay) {
            const QDate day = QDate::fromString(*anchoredDay, QStringLiteral("yyyy-MM-dd"));
            calendar->setCurrentPage(day.year(), day.month());
        }
        column->addWidget(calendar);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
        // A button with the action role does not close the dialog by itself, which is why the
        // handler calls accept.
        QPushButton* today = buttons->addButton(QDialog::tr("Today"), QDialogButtonBox::ActionRole);
        QObject::connect(today, &QPushButton::clicked, dialog, [dialog, onToday] {
            onToday();
            dialog->accept();
        });
        // activated comes from a double click or the Enter key, so a single click only moves the
        // selection. The day is handed over before the dialog closes.
        QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog, onPick](QDate d) {
            onPick(d.toString(QStringLiteral("yyyy-MM-dd")));
            dialog->accept();
        });
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        column->addWidget(buttons);
        return dialog;
    };
    s.inspector = [](EventsStore&, Selection, auto, auto, QWidget* parent) {
        auto* column = new QLabel(QLabel::tr("No Selection"), parent);
        column->setObjectName(QStringLiteral("inspectorPlaceholder"));
        column->setAlignment(Qt::AlignCenter);
        column->setForegroundRole(QPalette::PlaceholderText);
        return column;
    };
    return s;
}

const EventsSheets& EventsSheets::installed()
{
    // The reference leads to the live table, so a caller that keeps it sees the functions of a
    // later install.
    return currentSheets();
}

void EventsSheets::install(EventsSheets sheets)
{
    // Widgets already created are not affected; the new functions serve the calls that follow.
    currentSheets() = std::move(sheets);
}

} // namespace pennafor
