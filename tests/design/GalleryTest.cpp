// Renders every shared control in light and dark to PNG files under the build
// folder (tests/gallery/), so a person can look at them.

#include "design/kit/AmountButton.h"
#include "design/kit/CurrencyPickerButton.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/KitStyle.h"
#include "design/kit/LoadMoreFailed.h"
#include "design/kit/StatusBadge.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/MenuBarHosted.h"
#include "design/records/EventIconTile.h"
#include "design/records/TagIconLookup.h"
#include "design/records/TagView.h"
#include "design/symbols/BrandLockup.h"
#include "design/symbols/BrandMark.h"
#include "design/symbols/GoogleMark.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/AppearanceController.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// Creates the folder on demand; mkpath also succeeds when it already exists, so callers can ask
// for the path without any set-up.
QString galleryDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir;
}

QList<CurrencyDTO> sampleCurrencies()
{
    QList<CurrencyDTO> list;
    const char* rows[][3] = { { "1", "EUR", "Euro" }, { "2", "USD", "US Dollar" }, { "3", "PLN", "Polish Złoty" },
        { "4", "CHF", "Swiss Franc" }, { "5", "GBP", "British Pound" } };
    for (const auto& row : rows) {
        CurrencyDTO c;
        c.id = QString::fromLatin1(row[0]);
        c.code = QString::fromLatin1(row[1]);
        // The Polish name has a letter outside Latin-1, so the descriptions are read as UTF-8; the
        // ids and codes are plain ASCII.
        c.description = QString::fromUtf8(row[2]);
        list.append(c);
    }
    return list;
}

// Icons for the sample tags, as the session would answer.
class SampleIcons : public TagIconLookup {
public:
    std::optional<QString> tagIcon(const QString&) const override { return std::nullopt; }
    // Answers by name only, since tagIcon above knows no id. A name that is not in the table, such
    // as "Rent" in buildPage, gives nullopt, so the page has tags both with and without an icon to
    // look up.
    std::optional<QString> tagIconNamed(const QString& name) const override
    {
        static const QHash<QString, QString> icons { { "Groceries", "groceries" }, { "Dining", "dining" },
            { "Travel", "travel" }, { "Pets", "pets" }, { "Kids", "kids" } };
        return icons.contains(name) ? std::optional(icons.value(name)) : std::nullopt;
    }
    std::optional<bool> showTagIcons() const override { return true; }
};

// Puts the items side by side in a new box, left to right in list order. The box becomes their
// parent, so callers may pass widgets made without one and need not delete them.
QWidget* row(QWidget* parent, const QList<QWidget*>& items)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* item : items) {
        item->setParent(box);
        layout->addWidget(item);
    }
    return box;
}

// Puts a title in front of the content. The fixed title width makes the contents of stacked rows
// start at the same x, and the stretch at the end takes up spare width.
QWidget* titled(const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new TokenLabel(title, Theme::secondaryLabel(), Typography::rowSecondary(), box);
    label->setFixedWidth(130);
    row->addWidget(label);
    // Adding to the layout moves the content from the page it was created on into this box.
    row->addWidget(content);
    row->addStretch();
    return box;
}

// Every control on one page.
QWidget* buildPage()
{
    // Has no parent, so the caller owns the page; what is added to its column is deleted with it.
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    column->addWidget(new BrandLockup(44, 34, true, page), 0, Qt::AlignHCenter);
    auto* marks = new QWidget(page);
    auto* marksRow = new QHBoxLayout(marks);
    marksRow->setContentsMargins(0, 0, 0, 0);
    // The same mark twice at one size, without a given colour and with gray, so the two can be
    // compared.
    marksRow->addWidget(new BrandMark(40, std::nullopt, marks));
    marksRow->addWidget(new BrandMark(40, QColor(Qt::gray), marks));
    marksRow->addWidget(new GoogleMark(24, marks));
    column->addWidget(titled("Marks", marks, page));

    auto* picker = new IconSegmentedPicker(
        { { "Spending", "arrow.up", 0 }, { "Income", "arrow.down", 1 }, { "Balance", "equal.circle", 2 } }, page);
    // Selects "Income", the entry carrying 1, so the picture shows a chosen segment that is not
    // the first.
    picker->setValue(1);
    column->addWidget(titled("Segmented picker", picker, page));

    auto* badges = new QWidget(page);
    auto* badgeRow = new QHBoxLayout(badges);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(
        new TokenLabel("Predictions", Theme::label(), Typography::systemFont(13, QFont::DemiBold), badges));
    badgeRow->addWidget(new StatusBadge("beta", badges));
    column->addWidget(titled("Status badge", badges, page));

    auto* symbols = new QWidget(page);
    auto* symbolRow = new QHBoxLayout(symbols);
    symbolRow->setContentsMargins(0, 0, 0, 0);
    for (const char* name : { "bell", "person.2", "creditcard", "chart.pie", "gauge.with.needle", "tag", "trash",
             "exclamationmark.triangle.fill", "checkmark.circle.fill", "magnifyingglass" })
        symbolRow->addWidget(new SymbolView(QString::fromLatin1(name), Theme::label(), 18, symbols));
    column->addWidget(titled("Symbols", symbols, page));

    // This picker starts on PLN, which is in the sample list; the one after it has no currency and
    // so shows its placeholder.
    column->addWidget(titled("Currency picker",
        new CurrencyPickerButton(QStringLiteral("PLN"), sampleCurrencies(), "Choose", {}, page), page));
    column->addWidget(titled("Currency placeholder",
        new CurrencyPickerButton(std::nullopt, sampleCurrencies(), "Base currency", {}, page), page));

    auto* buttons = new QWidget(page);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    // The callable answers false and there is no prompt here; the case with a prompt and its card
    // is built in buildTrayEditor.
    buttonRow->addWidget(new DiscardGuardButton([] { return false; }, nullptr, [] {}, buttons));
    auto* save = new QPushButton("Save", buttons);
    save->setDefault(true);
    buttonRow->addWidget(save);
    auto* field = new QLineEdit("Groceries at the market", buttons);
    field->setMinimumWidth(180);
    buttonRow->addWidget(field);
    column->addWidget(titled("Standard controls", buttons, page));

    const QStringList tags { "Groceries", "Dining", "Travel", "Pets", "Rent", "Kids" };
    QList<QWidget*> chips, labels, options;
    for (const QString& name : tags) {
        // Default options here and the Label flavor below, over the same names, so chips and
        // labels can be compared tag by tag.
        chips.append(new TagView(name, {}));
        TagView::Options label;
        label.flavor = TagView::Flavor::Label;
        labels.append(new TagView(name, label));
    }
    for (const QString& name : { QStringLiteral("Pets"), QStringLiteral("Rent") }) {
        TagView::Options option;
        option.flavor = TagView::Flavor::Option;
        option.placeholder = QStringLiteral("tag");
        options.append(new TagView(name, option));
    }
    column->addWidget(titled("Tag chips", row(page, chips), page));
    column->addWidget(titled("Tag labels", row(page, labels), page));
    // The tiles join the two option tags in one list, so they have to be appended before row()
    // lays that list out.
    options.append(new EventIconTile("cafe", EventIconTile::Size::Row));
    options.append(new EventIconTile("flights", EventIconTile::Size::Card));
    options.append(new EventIconTile("unknown-icon", EventIconTile::Size::Card));
    column->addWidget(titled("Options and tiles", row(page, options), page));

    const QFont amountFont = Typography::systemFont(13, QFont::Medium);
    // A negative, a positive and a prefixed amount, then the count pills, one of them with empty
    // text. "XYZ" is not among the sample currencies.
    column->addWidget(titled("Amounts",
        row(page,
            { new AmountButton(-42.5, { "EUR", amountFont, Theme::amountNegative(), false, {} }),
                new AmountButton(1250, { "USD", amountFont, Theme::amountPositive(), false, {} }),
                new AmountButton(-8, { "XYZ", amountFont, Theme::label(), true, "Spent " }),
                new CountPill("3", CountPill::Tone::Muted), new CountPill("12", CountPill::Tone::Accent),
                new CountPill("", CountPill::Tone::Muted), new CountPill("7", CountPill::Tone::Subtle) }),
        page));

    column->addWidget(new LoadMoreFailed(page));
    return page;
}

// An editor in the tray panel with its discard card showing.
QWidget* buildTrayEditor()
{
    auto* panel = new QWidget;
    panel->setAutoFillBackground(true);
    setMenuBarHosted(panel, true);
    auto* column = new QVBoxLayout(panel);
    column->addWidget(new QLineEdit("Dinner with friends", panel));
    column->addWidget(new QLineEdit("42.00", panel));
    // The button and the confirmation share this one prompt; setting it to asking at the end puts
    // the card up without a click on the button.
    auto* prompt = new DiscardPrompt(panel);
    column->addWidget(new DiscardGuardButton([] { return true; }, prompt, [] {}, panel));
    new DiscardConfirmation(panel, prompt, [] {});
    // Sized by hand, which is why the caller saves the panel with fitContent false: adjustSize
    // would replace this size.
    panel->resize(340, 260);
    prompt->setAsking(true);
    return panel;
}

// Shows the widget, grabs it and writes the picture under the given name in the gallery folder.
// ASSERT_TRUE needs a void function and leaves only this one, so after a failed write the caller
// goes on with its next step.
void save(QWidget* widget, const QString& name, bool fitContent = true)
{
    if (fitContent)
        widget->adjustSize();
    widget->show();
    // Runs the work that showing the widget has queued, so that the picture is taken of the
    // settled widget.
    QCoreApplication::processEvents();
    const QString path = galleryDir() + u'/' + name + QStringLiteral(".png");
    ASSERT_TRUE(widget->grab().save(path)) << path.toStdString();
    widget->hide();
}

} // namespace

// For each appearance, sets the preference, then builds the page, the currency popover and the
// tray editor anew and saves a picture of each, six files in all. Fonts, locale and icon lookup
// are set up before the first page is built. The icon lookup, default locale and palette are put
// back at the end for tests that follow in the same process.
TEST(Gallery, RendersEveryControlInLightAndDark)
{
    BrandFonts::registerFonts();
    // Pins the default locale so that text formatted with it does not depend on the machine
    // running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SampleIcons icons;
    // The object is a local, so the lookup is taken out again below before it goes out of scope.
    TagIconLookup::install(&icons);
    AppearanceController appearance(nullptr, KitStyle::install);
    for (const auto& [value, suffix] : { std::pair { "light", "light" }, std::pair { "dark", "dark" } }) {
        // Set before the widgets are built, and followed by a run of the event loop, so that they
        // are created under the appearance being pictured.
        appearance.setPreference(QString::fromLatin1(value));
        QCoreApplication::processEvents();
        std::unique_ptr<QWidget> page(buildPage());
        // A fixed width holds against the adjustSize in save, so only the height follows the
        // content.
        page->setFixedWidth(560);
        save(page.get(), QStringLiteral("controls-") + QString::fromLatin1(suffix));

        CurrencyPickerButton picker(QStringLiteral("PLN"), sampleCurrencies(), "Choose", { "USD" });
        picker.show();
        // The popover is opened by a click, as a user would do it, and is then grabbed itself
        // rather than the button.
        picker.click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(picker.popover()->grab().save(galleryDir() + QStringLiteral("/currency-popover-")
            + QString::fromLatin1(suffix) + QStringLiteral(".png")));
        picker.popover()->hide();

        std::unique_ptr<QWidget> tray(buildTrayEditor());
        save(tray.get(), QStringLiteral("discard-card-") + QString::fromLatin1(suffix), false);
    }
    TagIconLookup::install(nullptr);
    QLocale::setDefault(QLocale::system());
    // QSettings outlasts the process, so a preference left under this key would still be there on
    // the next run.
    QSettings().remove(AppearanceController::settingsKey());
    // The last pass was dark, and the palette belongs to the whole application.
    QApplication::setPalette(Theme::palette(Appearance::Light));
    EXPECT_TRUE(QFile::exists(galleryDir() + QStringLiteral("/controls-dark.png")));
}
