// How the shell's and the events' small marks look, read from their pixels:
// a symbol by its drawing (the picture where it stands is the symbol drawn at
// its size in its colour), a tone by the colour a shape is filled with, a
// font by the text it draws, a rounded shape by its corners. Every case runs
// in light and in dark, and saves its picture under <build>/tests/screenshots.

#include "core/events/EventRowModel.h"
#include "design/kit/AmountButton.h"
#include "design/records/EventRowPainter.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/Events/PredictionsPanel.h"
#include "features/Info/ItemInfoSheet.h"
#include "features/Inventory/InventoryView.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
#include "shell/AccountFooter.h"
#include "shell/LoginView.h"
#include "shell/TermsView.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"
#include "support/StubShellSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// What a case drew: the whole picture, and where in it the part under test stands.
struct ShellLooksShot {
    QImage image;
    QRect area;
};

struct ShellLooksCase {
    enum class Check { Symbol, Fill, Text, Corners };
    const char* name; ///< also the screenshot's name
    std::function<ShellLooksShot()> draw;
    Check check;
    const ThemeColor* tone; ///< none for Corners
    QString symbol; ///< Symbol: its name
    qreal side = 0; ///< Symbol: its size in points; Corners: their radius
    QString text; ///< Text: what is drawn
    std::function<QFont()> font; ///< Text: the font it should be drawn in
};

/// Channels further apart than this are different colours, not antialiasing noise.
constexpr int kShellLooksInk = 48;

int shellLooksDistance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

/// The smallest rectangle holding every pixel that stands out from `background`.
QRect shellLooksInkBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (shellLooksDistance(image.pixel(x, y), background) > kShellLooksInk)
                box |= QRect(x, y, 1, 1);
    return box;
}

/// Of two same-sized pictures: how many pixels differ by more than `tolerance`,
/// how many are ink in `reference` (apart from `background` by more than `inkFrom`),
/// and the largest difference.
struct ShellLooksComparison {
    int differ = 0;
    int ink = 0;
    int largest = 0;
};

ShellLooksComparison shellLooksCompare(
    const QImage& actual, const QImage& reference, QRgb background, int tolerance, int inkFrom)
{
    ShellLooksComparison c;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            if (shellLooksDistance(reference.pixel(x, y), background) > inkFrom)
                ++c.ink;
            const int apart = shellLooksDistance(actual.pixel(x, y), reference.pixel(x, y));
            c.largest = std::max(c.largest, apart);
            if (apart > tolerance)
                ++c.differ;
        }
    return c;
}

/// How far the strongest pixel of `image` stands from `background`.
int shellLooksPeak(const QImage& image, QRgb background)
{
    int peak = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            peak = std::max(peak, shellLooksDistance(image.pixel(x, y), background));
    return peak;
}

QImage shellLooksGrab(QWidget& widget)
{
    widget.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect shellLooksAreaOf(const QWidget* part, QWidget& host)
{
    return QRect(part->mapTo(&host, QPoint(0, 0)), part->size());
}

/// An event row cell painted on the window colour; the area is the first piece of `kind` named `text`.
ShellLooksShot shellLooksCell(
    const EventRowPainter::Cell& cell, QSize size, EventRowPainter::Piece::Kind kind, const QString& text)
{
    QWidget host;
    QImage image(size, QImage::Format_RGB32);
    image.fill(host.palette().color(QPalette::Window));
    QPainter painter(&image);
    EventRowPainter::paint(painter, cell, QRectF(QPointF(), size), &host);
    painter.end();
    const EventRowPainter::Piece* piece = cell.find(kind, text);
    if (!piece)
        return { image, QRect() };
    const QRectF r = piece->rect;
    return { image, QRect(qRound(r.left()), qRound(r.top()), int(std::ceil(r.width())), int(std::ceil(r.height()))) };
}

EventRowModel shellLooksEvent()
{
    EventRowModel m;
    m.id = QStringLiteral("e1");
    m.subject = QStringLiteral("Groceries");
    m.amount = -24.5;
    m.currency = QStringLiteral("EUR");
    m.accountText = QStringLiteral("Card");
    m.pieces = QStringLiteral("3×");
    m.isHidden = true;
    return m;
}

/// The predictions section once it shows the widget named `shown`.
ShellLooksShot shellLooksPredictions(const CannedReply& answer, const char* shown, const char* part)
{
    FeatureEnv env;
    env.service.routes.insert("GET /groups/g1/transactions/predictions/today", answer);
    env.service.routes.insert("PUT /users/u1/preferences", json(200, ""));
    env.session().savePreferences([](UserPreferencesDTO& p) { p.predictionsEnabled = true; });
    test::waitUntil([&] { return !env.session().hasPendingPreferenceSaves(); });
    PredictionsPanel panel(env.session(), [](const EventEditorSeed&) {});
    panel.resize(280, 120);
    panel.show();
    test::waitUntil([&] { return panel.findChild<QWidget*>(QString::fromLatin1(shown)) != nullptr; });
    // As tall as the inspector's column lets it be.
    QApplication::processEvents();
    panel.resize(280, panel.hasHeightForWidth() ? panel.heightForWidth(280) : panel.sizeHint().height());
    const QImage image = shellLooksGrab(panel);
    QWidget* line = panel.findChild<QWidget*>(QString::fromLatin1(shown));
    QWidget* symbol = line ? line->findChild<QWidget*>(QString::fromLatin1(part)) : nullptr;
    return { image, symbol ? shellLooksAreaOf(symbol, panel) : QRect() };
}

/// The terms screen with both switches on; the area is `part`'s, `inset` in from each edge.
ShellLooksShot shellLooksTerms(QPushButton* (TermsView::*part)() const, int inset)
{
    StubShellSession session;
    TermsView terms(&session);
    terms.privacySwitch()->setChecked(true);
    terms.termsSwitch()->setChecked(true);
    terms.resize(520, 520);
    const QImage image = shellLooksGrab(terms);
    QPushButton* button = (terms.*part)();
    return { image, shellLooksAreaOf(button, terms).adjusted(inset, inset, -inset, -inset) };
}

/// The tray panel after its figures failed to load with `reason`.
ShellLooksShot shellLooksTrayFailure(const char* part)
{
    FeatureEnv env;
    env.service.routes.insert("GET /users/u1/dashboard", json(500, R"({"error":"x","message":"No figures"})"));
    MenuBarStore store(APIClient::shared());
    MenuBarPanel panel(env.env(), store, APIClient::shared());
    panel.show();
    test::waitUntil([&] { return store.error().has_value() && !store.isLoading(); });
    const QImage image = shellLooksGrab(panel);
    auto* shown = panel.findChild<QWidget*>(QString::fromLatin1(part));
    return { image, shown ? shellLooksAreaOf(shown, panel) : QRect() };
}

/// The sign-in screen; the area is the Apple button's part named `part`, or its
/// title kept 4 clear of the button's top and bottom edges.
ShellLooksShot shellLooksLoginApple(const char* part)
{
    StubShellSession session;
    LoginView login(&session);
    login.resize(420, 460);
    const QImage image = shellLooksGrab(login);
    QPushButton* apple = login.appleButton();
    if (part) {
        auto* shown = apple->findChild<QWidget*>(QString::fromLatin1(part));
        return { image, shown ? shellLooksAreaOf(shown, login) : QRect() };
    }
    auto* title = apple->findChild<QLabel*>();
    return { image, title ? shellLooksAreaOf(title, login).adjusted(0, 4, 0, -4) : QRect() };
}

class ShellLooksSigningIn : public StubShellSession {
public:
    bool isAuthenticating() const override { return true; }
};

/// The sign-in screen's Google button as the user may find it.
enum class ShellLooksButtonState { Idle, Pressed, Disabled, Focused };

ShellLooksShot shellLooksLoginGoogle(ShellLooksButtonState state)
{
    StubShellSession idle;
    ShellLooksSigningIn busy;
    LoginView login(state == ShellLooksButtonState::Disabled ? &busy : &idle);
    login.resize(420, 460);
    QPushButton* google = login.googleButton();
    login.show();
    if (state == ShellLooksButtonState::Pressed)
        google->setDown(true);
    if (state == ShellLooksButtonState::Focused) {
        login.activateWindow();
        google->setFocus(Qt::TabFocusReason);
    }
    const QImage image = shellLooksGrab(login);
    const bool inState = state == ShellLooksButtonState::Idle ? google->isEnabled() && !google->isDown()
        : state == ShellLooksButtonState::Pressed             ? google->isDown()
        : state == ShellLooksButtonState::Disabled            ? !google->isEnabled()
                                                              : google->hasFocus();
    return { image, inState ? shellLooksAreaOf(google, login) : QRect() };
}

/// Where a tool button draws its icon: centred inside its frame.
QRect shellLooksIconArea(const QAbstractButton* button, QWidget& host)
{
    // A tool button draws inside its frame; a plain button has none.
    const int frame = qobject_cast<const QToolButton*>(button)
        ? button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button)
        : 0;
    const QRect inside = button->rect().adjusted(frame, frame, -frame, -frame);
    const QRect icon = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, button->iconSize(), inside);
    return icon.translated(button->mapTo(&host, QPoint(0, 0)));
}

/// An account's information sheet; the area is where its close button draws its symbol.
ShellLooksShot shellLooksInfoClose()
{
    FeatureEnv env;
    InfoTarget target;
    target.kind = InfoTarget::Kind::Account;
    target.id = QStringLiteral("a1");
    target.title = QStringLiteral("Cash");
    ItemInfoSheet sheet(target, env.env());
    const QImage image = shellLooksGrab(sheet);
    auto* close = sheet.findChild<QAbstractButton*>(QStringLiteral("info-close"));
    return { image, close && close->iconSize() == QSize(16, 16) ? shellLooksIconArea(close, sheet) : QRect() };
}

/// The Accounts & Tags screen; the area is the accounts pane's count capsule,
/// `inset` in from its sides and top and bottom.
ShellLooksShot shellLooksInventoryCount(QMargins inset)
{
    FeatureEnv env;
    InventoryView view(env.env());
    view.resize(900, 400);
    const QImage image = shellLooksGrab(view);
    CountPill* count = view.accountsCount();
    return { image, count->label() == QStringLiteral("3") ? shellLooksAreaOf(count, view) - inset : QRect() };
}

const ThemeColor kShellLooksLink = paletteColor(QPalette::Link);
/// A prominent button's title on the accent: white in light, the deep ink on the bright dark-mode accent.
const ThemeColor kShellLooksProminentTitle = dynamicColor(0xFFFFFF, 0x0C1A0D);

class ShellLooksFailedSignIn : public StubShellSession {
public:
    std::optional<QString> authError() const override { return QStringLiteral("The sign-in was not completed."); }
};

const std::vector<ShellLooksCase>& shellLooksCases()
{
    using Check = ShellLooksCase::Check;
    using Kind = EventRowPainter::Piece::Kind;
    static const std::vector<ShellLooksCase> cases {
        { "account-footer-chevron",
            [] {
                FeatureEnv env;
                AccountFooter footer(env.env());
                footer.resize(220, 44);
                const QImage image = shellLooksGrab(footer);
                auto* chevron = footer.findChild<QWidget*>(QStringLiteral("footerChevron"));
                return ShellLooksShot { image, chevron ? shellLooksAreaOf(chevron, footer) : QRect() };
            },
            Check::Symbol, &Theme::quaternaryLabel(), QStringLiteral("chevron.up.chevron.down"), 8 },
        { "login-error-symbol",
            [] {
                ShellLooksFailedSignIn session;
                LoginView login(&session);
                login.resize(420, 460);
                const QImage image = shellLooksGrab(login);
                return ShellLooksShot { image, shellLooksAreaOf(login.errorSymbol(), login) };
            },
            Check::Symbol, &Theme::amountNegative(), QStringLiteral("exclamationmark.triangle.fill"), 11 },
        // The sign-in screen's prominent button: its mark and title in a prominent title's colour.
        { "login-apple-mark", [] { return shellLooksLoginApple("appleMark"); }, Check::Symbol,
            &kShellLooksProminentTitle, QStringLiteral("person.crop.circle"), 17 },
        { "login-apple-title", [] { return shellLooksLoginApple(nullptr); }, Check::Text, &kShellLooksProminentTitle,
            {}, 0, QStringLiteral("Continue with Apple"), [] { return QApplication::font(); } },
        // Both terms buttons read "&" whole: the link and the prominent button.
        { "terms-decline-link", [] { return shellLooksTerms(&TermsView::declineButton, 0); }, Check::Text,
            &kShellLooksLink, {}, 0, QStringLiteral("Decline & sign out"), [] { return QApplication::font(); } },
        { "terms-accept-button", [] { return shellLooksTerms(&TermsView::acceptButton, 4); }, Check::Text,
            &kShellLooksProminentTitle, {}, 0, QStringLiteral("Accept & Continue"),
            [] { return QApplication::font(); } },
        // The Google button: a rounded rectangle of corner 8 like the Apple button beside it.
        { "login-google-corners", [] { return shellLooksLoginGoogle(ShellLooksButtonState::Idle); }, Check::Corners,
            nullptr, {}, 8 },
        { "login-google-pressed-corners", [] { return shellLooksLoginGoogle(ShellLooksButtonState::Pressed); },
            Check::Corners, nullptr, {}, 8 },
        { "login-google-disabled-corners", [] { return shellLooksLoginGoogle(ShellLooksButtonState::Disabled); },
            Check::Corners, nullptr, {}, 8 },
        { "login-google-focused-corners", [] { return shellLooksLoginGoogle(ShellLooksButtonState::Focused); },
            Check::Corners, nullptr, {}, 8 },
        { "info-sheet-close", [] { return shellLooksInfoClose(); }, Check::Symbol, &Theme::secondaryLabel(),
            QStringLiteral("xmark"), 16 },
        // The Accounts & Tags count: 10 medium in the secondary label colour on a subtle capsule padded 6 × 1.
        { "inventory-count-text", [] { return shellLooksInventoryCount(QMargins(6, 1, 6, 1)); }, Check::Text,
            &Theme::secondaryLabel(), {}, 0, QStringLiteral("3"),
            [] { return Typography::systemFont(10, QFont::Medium); } },
        // Its top edge between the round ends: the fill itself, no outline.
        { "inventory-count-capsule",
            [] {
                ShellLooksShot shot = shellLooksInventoryCount({});
                const int round = shot.area.height() / 2;
                shot.area = QRect(shot.area.left() + round, shot.area.top(), shot.area.width() - 2 * round, 1);
                return shot;
            },
            Check::Fill, &Theme::subtleFill() },
        { "tray-panel-error-symbol", [] { return shellLooksTrayFailure("errorSymbol"); }, Check::Symbol,
            &Theme::warning(), QStringLiteral("exclamationmark.triangle.fill"), 9 },
        { "tray-panel-error-text", [] { return shellLooksTrayFailure("errorText"); }, Check::Text,
            &Theme::secondaryLabel(), {}, 0, QStringLiteral("No figures"), [] { return Typography::systemFont(10); } },
        { "predictions-failed-symbol",
            [] {
                return shellLooksPredictions(
                    json(500, R"({"error":"x","message":"Broken"})"), "predictionsFailed", "predictionsNoteSymbol");
            },
            Check::Symbol, &Theme::secondaryLabel(), QStringLiteral("exclamationmark.triangle"), 11 },
        { "predictions-caught-up-symbol",
            [] {
                return shellLooksPredictions(
                    json(200, R"({"eligibility":{"eligible":true,"totalEvents":90},"predictions":[]})"),
                    "predictionsCaughtUp", "predictionsNoteSymbol");
            },
            Check::Symbol, &Theme::secondaryLabel(), QStringLiteral("checkmark"), 11 },
        { "event-table-hidden-mark",
            [] {
                const auto cell = EventRowPainter::tableCell(shellLooksEvent(), EventRowPainter::Column::Subject,
                    std::nullopt, QRectF(0, 0, 400, 28), Typography::systemFont(13));
                return shellLooksCell(cell, QSize(400, 28), Kind::Symbol, QStringLiteral("eye.slash"));
            },
            Check::Symbol, &Theme::tertiaryLabel(), QStringLiteral("eye.slash"), 9 },
        { "event-list-hidden-mark",
            [] {
                const auto row = EventRowPainter::listRow(
                    shellLooksEvent(), EventRowPainter::ListFlavor::dash(true), QPointF(4, 4), 400, false, nullptr);
                return shellLooksCell(
                    row.cell, QSize(408, int(row.height) + 8), Kind::Symbol, QStringLiteral("eye.slash"));
            },
            Check::Symbol, &Theme::tertiaryLabel(), QStringLiteral("eye.slash"), 9 },
        { "event-table-pieces-pill",
            [] {
                const auto cell = EventRowPainter::tableCell(shellLooksEvent(), EventRowPainter::Column::Subject,
                    std::nullopt, QRectF(0, 0, 400, 28), Typography::systemFont(13));
                return shellLooksCell(cell, QSize(400, 28), Kind::Pill, QStringLiteral("3×"));
            },
            Check::Fill, &Theme::accent() },
        { "event-list-pieces-pill",
            [] {
                const auto row = EventRowPainter::listRow(
                    shellLooksEvent(), EventRowPainter::ListFlavor::dash(true), QPointF(4, 4), 400, false, nullptr);
                return shellLooksCell(row.cell, QSize(408, int(row.height) + 8), Kind::Pill, QStringLiteral("3×"));
            },
            Check::Fill, &Theme::accent() },
        { "event-editor-currency-code",
            [] {
                FeatureEnv env;
                EventEditorView editor(env.session(), EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
                auto* code = editor.findChild<QLabel*>(QStringLiteral("amountCurrency"));
                test::waitUntil([&] { return code && code->text() == QStringLiteral("EUR"); });
                const QImage image = shellLooksGrab(editor);
                return ShellLooksShot { image, code ? shellLooksAreaOf(code, editor) : QRect() };
            },
            Check::Text, &Theme::amountNegative(), {}, 0, QStringLiteral("EUR"),
            [] { return Typography::rowSecondary(); } },
    };
    return cases;
}

void shellLooksExpectSymbol(const ShellLooksCase& c, const QImage& part, QRgb background)
{
    // The symbol as its drawing gives it at that size and in that colour, over the same background.
    QImage reference(part.size(), QImage::Format_RGB32);
    reference.fill(background);
    QPainter painter(&reference);
    Symbols::paint(painter, c.symbol, QRectF(0, 0, c.side, c.side), c.tone->resolve());
    painter.end();
    // Drawn by the same code at the same place the two agree to the pixel; another
    // symbol, size or tone, or none at all, leaves pixels apart.
    const int peak = shellLooksPeak(reference, background);
    EXPECT_GE(peak, 12) << "the symbol stands out from what it is drawn on";
    const ShellLooksComparison same = shellLooksCompare(part, reference, background, 3, peak / 3);
    EXPECT_GE(same.ink, 6) << "the symbol has a drawing";
    EXPECT_LE(same.differ, std::max(1, same.ink / 10))
        << "pixels unlike the symbol: " << same.differ << " of " << same.ink << ", largest difference " << same.largest
        << " of " << peak;
}

void shellLooksExpectText(const ShellLooksCase& c, const QImage& part, QRgb background)
{
    QImage reference(part.size(), QImage::Format_RGB32);
    reference.fill(background);
    QPainter painter(&reference);
    painter.setFont(c.font());
    painter.setPen(c.tone->resolve());
    painter.drawText(QRect(QPoint(0, 0), part.size()), Qt::AlignLeft | Qt::AlignVCenter, c.text);
    painter.end();
    const QRect drawn = shellLooksInkBox(part, background);
    const QRect expected = shellLooksInkBox(reference, background);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(drawn.size(), expected.size()) << "the text's size on screen";
    if (drawn.size() != expected.size())
        return;
    const ShellLooksComparison same = shellLooksCompare(part.copy(drawn), reference.copy(expected), background, 16, 8);
    EXPECT_LE(same.differ, same.ink / 20)
        << "pixels unlike the text: " << same.differ << " of " << same.ink << ", largest difference " << same.largest;
}

/// Each corner of `part` rounded by the case's radius: beyond the arc the ground
/// shows through, within it the shape's face or outline.
void shellLooksExpectCorners(const ShellLooksCase& c, const QImage& part, QRgb background)
{
    const qreal radius = c.side;
    const int w = part.width();
    const int h = part.height();
    ASSERT_GT(std::min(w, h), 2 * radius);
    const int reach = int(std::ceil(radius));
    const struct {
        const char* name;
        bool right, bottom;
    } corners[] = { { "top-left", false, false }, { "top-right", true, false }, { "bottom-left", false, true },
        { "bottom-right", true, true } };
    for (const auto& corner : corners) {
        int beyond = 0, beyondDrawn = 0, within = 0, withinBare = 0;
        QString stray; ///< the first pixel out of place
        for (int i = 0; i < reach; ++i)
            for (int j = 0; j < reach; ++j) {
                // The pixel's centre, measured from the arc's centre.
                const qreal d = std::hypot(radius - (i + 0.5), radius - (j + 0.5));
                const QRgb pixel = part.pixel(corner.right ? w - 1 - i : i, corner.bottom ? h - 1 - j : j);
                const int apart = shellLooksDistance(pixel, background);
                const bool isBeyond = d > radius + 1;
                const bool isWithin = d < radius - 1.5;
                beyond += isBeyond;
                within += isWithin;
                // Within, the bordered face: at its foot it falls to a few steps off the light window.
                const bool wrong = (isBeyond && apart > 6) || (isWithin && apart < 4);
                beyondDrawn += isBeyond && wrong;
                withinBare += isWithin && wrong;
                if (wrong && stray.isEmpty())
                    stray = QStringLiteral("%1 at %2, %3 from the corner on %4")
                                .arg(QColor(pixel).name())
                                .arg(i)
                                .arg(j)
                                .arg(QColor(background).name());
            }
        EXPECT_GE(beyond, 4) << corner.name;
        EXPECT_EQ(beyondDrawn, 0) << corner.name << ": drawn beyond a corner of radius " << radius << ", "
                                  << stray.toStdString();
        EXPECT_GE(within, 10) << corner.name;
        EXPECT_EQ(withinBare, 0) << corner.name << ": the ground shows within a corner of radius " << radius << ", "
                                 << stray.toStdString();
    }
}

} // namespace

TEST(ShellAndEventsLooks, MarksTonesAndFontsInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        for (const ShellLooksCase& c : shellLooksCases()) {
            SCOPED_TRACE(std::string(c.name) + " in " + suffix.toStdString());
            const ShellLooksShot shot = c.draw();
            EXPECT_TRUE(shot.image.save(
                shots.dir().filePath(QStringLiteral("looks-%1-%2.png").arg(QLatin1String(c.name), suffix))));
            ASSERT_FALSE(shot.area.isEmpty()) << "the part was not found";
            ASSERT_TRUE(shot.image.rect().contains(shot.area));
            const QImage part = shot.image.copy(shot.area);
            // What the part stands on: the commonest colour just around it (for a
            // shape read by its edges, around it only).
            QHash<QRgb, int> around
                = test::pixelCounts(shot.image, shot.area.adjusted(-3, -3, 3, 3) & shot.image.rect());
            if (c.check == ShellLooksCase::Check::Corners) {
                for (auto [colour, count] : test::pixelCounts(shot.image, shot.area).asKeyValueRange())
                    around[colour] -= count;
            }
            const QRgb background = test::mostCommon(around);
            switch (c.check) {
            case ShellLooksCase::Check::Symbol:
                EXPECT_EQ(part.size(), QSize(int(std::ceil(c.side)), int(std::ceil(c.side)))) << "the symbol's size";
                shellLooksExpectSymbol(c, part, background);
                break;
            case ShellLooksCase::Check::Fill: {
                const QRgb fill = test::mostCommon(test::pixelCounts(shot.image, shot.area));
                // A see-through tone over the window's colour.
                const QColor tone = c.tone->resolve();
                const QColor window = QApplication::palette().color(QPalette::Window);
                const auto over = [&](int top, int under) {
                    return int(std::lround(top * tone.alphaF() + under * (1 - tone.alphaF())));
                };
                const QRgb expected = qRgb(over(tone.red(), window.red()), over(tone.green(), window.green()),
                    over(tone.blue(), window.blue()));
                EXPECT_LE(shellLooksDistance(fill, expected), 3)
                    << QColor(fill).name().toStdString() << " for " << QColor(expected).name().toStdString();
                break;
            }
            case ShellLooksCase::Check::Text:
                shellLooksExpectText(c, part, background);
                break;
            case ShellLooksCase::Check::Corners:
                shellLooksExpectCorners(c, part, background);
                break;
            }
        }
    }
}
