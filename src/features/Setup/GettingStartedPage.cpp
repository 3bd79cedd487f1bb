/*
 * Builds a static closing page: a lesson on logging, a box of example amounts, a lesson on tags
 * and, under a separator, the button that ends the set-up. The constructor does all the work once
 * and keeps nothing but the button, as no text here changes later. Control leaves the page by one
 * path: a click, or Return or Enter turned into a click, reaches SetupModel::finish.
 */
#include "features/Setup/GettingStartedPage.h"

#include "design/kit/ProminentButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Setup/SetupForm.h"
#include "features/Setup/SetupModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace pennafor {

namespace {

/// The example box's rounded fill.
class ExampleBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Resolved at each paint against this widget rather than stored, so no colour is kept here
        // that could go stale.
        painter.setBrush(Theme::contentBackground().resolve(this));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Puts a symbol beside a text widget. The layout takes `text` over as a child of the new row,
// whatever parent it was made with, so the caller hands it in once and places the returned row.
QWidget* lesson(const QString& symbol, const ThemeColor& tint, qreal side, QWidget* text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Top alignment keeps the symbol level with the first line when the text wraps; the text's
    // stretch of 1 gives it the remaining width.
    layout->addWidget(new SymbolView(symbol, tint, side, row), 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

} // namespace

QList<GettingStartedPage::Example> GettingStartedPage::examples()
{
    // The labels are only marked for translation here and stay as source strings; the constructor
    // passes them to tr(), whose context must match the one named in the marker. The amounts are
    // shown as written, in every language. The flag picks the colour and is not worked out from
    // the sign, so the two must be kept in step.
    return {
        { QT_TRANSLATE_NOOP("GettingStartedPage", "Morning coffee"), "\u22123.50", false },
        { QT_TRANSLATE_NOOP("GettingStartedPage", "Groceries"), "\u221252.80", false },
        { QT_TRANSLATE_NOOP("GettingStartedPage", "Salary"), "+2 400", true },
        { QT_TRANSLATE_NOOP("GettingStartedPage", "Sold the old bike"), "+120", true },
    };
}

GettingStartedPage::GettingStartedPage(SetupModel* model, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("setupDone"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* first = new QWidget(body);
    auto* firstText = new QVBoxLayout(first);
    firstText->setContentsMargins(0, 0, 0, 0);
    firstText->setSpacing(2);
    firstText->addWidget(new TokenLabel(
        tr("Log everything, big or small"), Theme::label(), Typography::systemFont(12.5, QFont::DemiBold), first));
    auto* howTo = new TokenLabel(tr("Spending goes in as a minus, money received as a plus. Press Ctrl+N anywhere."),
        Theme::secondaryLabel(), Typography::systemFont(11.5), first);
    howTo->setWrapped();
    firstText->addWidget(howTo);
    column->addWidget(lesson(QStringLiteral("plus.circle.fill"), Theme::accent(), 18, first, body));

    auto* box = new ExampleBox(body);
    box->setObjectName(QStringLiteral("exampleBox"));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(4);
    QFont heading = Typography::systemFont(9.5, QFont::DemiBold);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    rows->addWidget(new TokenLabel(tr("For example").toUpper(), Theme::tertiaryLabel(), heading, box));
    for (const Example& example : examples()) {
        auto* row = new QHBoxLayout;
        auto* label = new TokenLabel(tr(example.label), Theme::label(), Typography::systemFont(11.5), box);
        const QFont digits = Typography::figures(11.5, QFont::Medium);
        // The minus is U+2212, which takes several bytes in UTF-8, so the text is decoded as
        // UTF-8; reading it as Latin-1 would show stray characters.
        auto* amount = new TokenLabel(QString::fromUtf8(example.amount),
            example.positive ? Theme::amountPositive() : Theme::amountNegative(), digits, box);
        amount->setObjectName(QStringLiteral("exampleAmount"));
        row->addWidget(label);
        row->addStretch();
        row->addWidget(amount);
        rows->addLayout(row);
    }
    column->addWidget(box);

    auto* tagsText = new TokenLabel(tr("Tags tell you later where it all went — every chart is built from them."),
        Theme::secondaryLabel(), Typography::systemFont(11.5), body);
    tagsText->setWrapped();
    // Takes the first series colour, so that list must not be empty.
    column->addWidget(lesson(QStringLiteral("tag.fill"), Theme::seriesSlots().first(), 14, tagsText, body));
    // Takes up spare height, so the lessons stay at the top of the page instead of spreading out.
    column->addStretch();
    page->addWidget(body, 1);

    page->addWidget(new SeparatorLine(Qt::Horizontal, this));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(14, 14, 14, 14);
    bar->addStretch();
    m_start = new ProminentButton(tr("Start Using Pennafor²"), Theme::accent(), this);
    setLargeControlSize(m_start);
    m_start->setSymbol(QStringLiteral("arrow.right"));
    m_start->setObjectName(QStringLiteral("startUsing"));
    m_start->setDefault(true);
    bar->addWidget(m_start);
    page->addLayout(bar);

    connect(m_start, &QPushButton::clicked, model, &SetupModel::finish);
    // Return anywhere on the page presses the button.
    for (int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // Limits the keys to focus on this page or inside it. Both are needed, since Qt reports
        // the main Return key and the keypad's Enter as different keys.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_start, &QPushButton::click);
    }
}

} // namespace pennafor
