/*
 * Shows a centred card that reports how far a save has come. The constructor builds the title,
 * bar, two step rows and hint once, mostly without text, and ends with a call to setState(), which
 * gives them their content. Later calls to setState() rewrite the texts and colours in the same
 * widgets and replace a row's indicator only when its kind changes. The small readers at the end
 * report what the widgets and rows hold now, so they follow the last setState().
 */
#include "features/ReceiptScan/ReceiptSaveProgress.h"

#include "design/kit/BusySpinner.h"
#include "design/kit/LinearProgress.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

/// The rounded card the content sits on, painted in the content background.
class ProgressCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::separator().resolve(this), 1));
        p.setBrush(Theme::contentBackground().resolve(this));
        // A pen 1 wide is centred on the path, so the half-unit inset keeps the whole stroke
        // inside the widget: at 340 wide the path runs from 0.5 to 339.5 and the line covers 0 to
        // 340.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

ReceiptSaveProgress::ReceiptSaveProgress(QWidget* parent)
    : QWidget(parent)
{
    namespace parts = ReceiptViewParts;
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addStretch(1);
    m_card = new ProgressCard(this);
    m_card->setObjectName(QStringLiteral("receipt-save-progress"));
    m_card->setFixedWidth(340);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    m_title = parts::text(QString(), Theme::label(), 15, QFont::DemiBold, true, m_card);
    m_title->setObjectName(QStringLiteral("receipt-save-progress-title"));
    column->addWidget(m_title);
    m_bar = new LinearProgress(m_card);
    m_bar->setObjectName(QStringLiteral("receipt-save-progress-bar"));
    column->addWidget(m_bar);
    for (int i = 0; i < 2; ++i) {
        Row row;
        row.host = new QWidget(m_card);
        row.host->setObjectName(QStringLiteral("receipt-save-step-%1").arg(i + 1));
        auto* line = new QHBoxLayout(row.host);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        row.label = parts::text(QString(), Theme::label(), 13, QFont::Normal, false, row.host);
        row.label->setObjectName(QStringLiteral("label"));
        // Holds index 0 of the row until setState() swaps it for an indicator frame of the same
        // width. Without it, takeAt(0) would take out the label.
        line->addSpacing(20);
        line->addWidget(row.label, 1);
        column->addWidget(row.host);
        m_rows.append(row);
    }
    m_hint = parts::text(tr("A long receipt takes a moment."), Theme::tertiaryLabel(), 11, QFont::Normal, true, m_card);
    m_hint->setObjectName(QStringLiteral("receipt-save-progress-hint"));
    column->addWidget(m_hint);
    middle->addWidget(m_card);
    middle->addStretch(1);
    outer->addLayout(middle);
    outer->addStretch(1);
    // No row has an indicator name yet, so this first call builds both indicators.
    setState(0, Step::Saving, false);
}

QString ReceiptSaveProgress::label(Step step, bool batch)
{
    if (step == Step::Saving)
        return batch ? tr("Saving the changes") : tr("Saving the events");
    return batch ? tr("Updating your events") : tr("Putting them in your events");
}

QString ReceiptSaveProgress::title(int count, bool batch)
{
    return batch ? tr("Saving the scanned batch") : tr("Saving %1 events").arg(count);
}

// `current` is 0 for Saving and 1 for Placing. A row before it is finished and a row after it
// still waits: at Placing, row 0 gets the check mark and row 1 the spinner.
void ReceiptSaveProgress::setState(int count, Step step, bool batch)
{
    m_title->setText(title(count, batch));
    // Holds the keyboard while the events are saved: the bar's Save waits then.
    // Named anew only when the words change: a reader on it reads a rename again.
    if (accessibleName() != m_title->text())
        setAccessibleName(m_title->text());
    // The position follows from the step alone and measures no real progress; barValue() gives 60
    // and then 95.
    m_bar->setValue(step == Step::Placing ? 0.95 : 0.6);
    const int current = step == Step::Placing ? 1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const auto rowStep = i == 0 ? Step::Saving : Step::Placing;
        row.label->setText(label(rowStep, batch));
        row.label->setFont(Typography::systemFont(13, i == current ? QFont::Medium : QFont::Normal));
        row.label->setColor(i == current ? Theme::label()
                : i < current            ? Theme::secondaryLabel()
                                         : Theme::quaternaryLabel());
        const QString name = i == current ? QStringLiteral("spinner")
            : i < current                 ? QStringLiteral("checkmark.circle.fill")
                                          : QStringLiteral("circle");
        // An unchanged indicator stays, so a repeated call does not replace a running spinner.
        if (name == row.indicatorName)
            continue;
        QWidget* indicator = nullptr;
        if (i == current)
            indicator = new BusySpinner(BusySpinner::Size::Small, row.host);
        else
            indicator = new SymbolView(name, i < current ? Theme::accent() : Theme::quaternaryLabel(), 14, row.host);
        auto* frame = new QWidget(row.host);
        frame->setFixedWidth(20);
        auto* frameRow = new QHBoxLayout(frame);
        frameRow->setContentsMargins(0, 0, 0, 0);
        // Adding the indicator to this layout moves it from the host to the frame as its parent,
        // so deleting the frame later deletes it too.
        frameRow->addWidget(indicator, 0, Qt::AlignCenter);
        auto* line = static_cast<QHBoxLayout*>(row.host->layout());
        // takeAt() gives up only the layout item; the widget would stay a child of the host, so
        // both are deleted. The first time the item is the spacer, which has no widget.
        QLayoutItem* old = line->takeAt(0);
        if (old->widget())
            delete old->widget();
        delete old;
        line->insertWidget(0, frame);
        row.indicator = frame;
        row.indicatorName = name;
    }
    // Only a new receipt of 20 or more events gets the hint, and only in the first step: 19 events
    // show none.
    m_hint->setVisible(step == Step::Saving && !batch && count >= 20);
}

QString ReceiptSaveProgress::titleText() const
{
    return m_title->text();
}
int ReceiptSaveProgress::barValue() const
{
    // 0.95 has no exact binary form, so cutting off the fraction could give 94; rounding gives 95.
    return int(std::lround(m_bar->value() * 100));
}
bool ReceiptSaveProgress::hintShown() const
{
    // Asks for the hint's own flag: isVisible() would also be false while the card itself is not
    // on screen.
    return !m_hint->isHidden();
}

QString ReceiptSaveProgress::indicator(Step step) const
{
    return m_rows[step == Step::Saving ? 0 : 1].indicatorName;
}

void ReceiptSaveProgress::paintEvent(QPaintEvent*) { }

} // namespace pennafor
