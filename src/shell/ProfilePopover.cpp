/*
 * Builds the account panel: who is signed in, a choice of appearance, up to five notifications,
 * settings and sign-out. The constructor lays out the fixed parts once, connects the session's and
 * the notifications' change signals to three refresh methods, fills the panel through those
 * methods and then starts a load. After that, each signal makes its refresh method read the
 * current state again and rewrite its part, while clicks go out through the environment's
 * callbacks, its navigator or the notifications object. Closing also deletes the panel, so
 * handlers do their other work before they close it, and the load checks that the panel still
 * exists when it resumes.
 */
#include "shell/ProfilePopover.h"

#include "core/Format.h"
#include "core/SettingsStore.h"
#include "core/TextRules.h"
#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/CapsuleShape.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/PlainButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "shell/SignOutOnTheWay.h"
#include "support/Navigator.h"
#include "support/ShellNotifications.h"
#include "support/ShellSession.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {
// The picker's starting value is read under this key, and its choice is written under it when the
// environment has no setter of its own; the two must stay the same for a choice to be found again.
const QString kAppearanceKey = QStringLiteral("pennafor2.appearance");

/// A label on a filled shape whose colours resolve when painted: the avatar's
/// circle and the unread badge's capsule.
class FilledLabel : public QLabel {
public:
    FilledLabel(ThemeColor fill, ThemeColor border, QWidget* parent)
        : QLabel(parent)
        , m_fill(std::move(fill))
        , m_border(std::move(border))
    { }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The shape goes down first and the text over it. This painter has to end before QLabel
        // paints, because a widget can have only one active painter at a time.
        QPainter painter(this);
        CapsuleShape::paint(painter, QRectF(rect()), m_fill.resolve(this), m_border.resolve(this));
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    // Kept as theme colours, not as resolved ones, so that a repaint under another palette or
    // appearance gets the matching shades.
    ThemeColor m_fill;
    ThemeColor m_border;
};

/// A plain button whose whole rectangle is clickable; its layout holds the content.
PlainButton* plainRow(QWidget* parent)
{
    return new PlainButton(parent);
}

/// A column holding `widget` `top` below its own top, centred in a frame
/// `frameWidth` wide where one is given, for a row aligned to its top.
QVBoxLayout* loweredBy(int top, QWidget* widget, int frameWidth = 0)
{
    auto* column = new QVBoxLayout;
    // The spare width is split around the widget, an odd point going to the right: a widget 11
    // wide in a frame of 16 leaves 5, so 2 on the left and 3 on the right. With no frame given, or
    // a widget wider than its frame, the spare width is 0 and both margins vanish.
    const int side = std::max(0, frameWidth - widget->sizeHint().width());
    column->setContentsMargins(side / 2, top, side - side / 2, 0);
    column->setSpacing(0);
    column->addWidget(widget);
    // The stretch takes up whatever height the row has left, which keeps the widget at the top
    // beside a sentence of two lines.
    column->addStretch(1);
    return column;
}

} // namespace

// The session and the notifications in the environment must be set: they are used without a check,
// first by the connections and refreshes at the end of this constructor.
ProfilePopover::ProfilePopover(const ShellEnvironment& env, QWidget* parent)
    : Popover(parent)
    , m_env(env)
{
    setObjectName(QStringLiteral("profilePopover"));
    // A popover serves one opening: close() also schedules its deletion, so nothing may hold on to
    // it afterwards without a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setPanelWidth(344);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Identity row.
    auto* identity = new QWidget(this);
    auto* identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(14, 13, 14, 13);
    identityRow->setSpacing(10);
    // Worked out at each resolve, so the wash follows the accent of the current appearance. The
    // alpha of 0.22 applies to this copy alone; the border is given the full accent.
    ThemeColor avatarFill([](Appearance appearance, const QPalette& palette) {
        QColor fill = Theme::accent().resolve(appearance, palette);
        fill.setAlphaF(0.22f);
        return fill;
    });
    m_avatar = new FilledLabel(avatarFill, Theme::accent(), identity);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setFixedSize(34, 34);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFont(Typography::systemFont(15, QFont::DemiBold));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    // One line each, cut with "…": a long name or address keeps the popover's width.
    auto* name = new TokenLabel(QString(), Theme::label(), Typography::systemFont(13, QFont::DemiBold), identity);
    name->setObjectName(QStringLiteral("profileName"));
    name->setElided(true);
    auto* email = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(11), identity);
    email->setObjectName(QStringLiteral("profileEmail"));
    email->setElided(true);
    m_name = name;
    m_email = email;
    lines->addWidget(m_name);
    lines->addWidget(m_email);
    identityRow->addWidget(m_avatar);
    identityRow->addLayout(lines);
    identityRow->addStretch();
    column->addWidget(identity);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    // Appearance row.
    auto* appearance = new QWidget(this);
    auto* appearanceRow = new QHBoxLayout(appearance);
    appearanceRow->setContentsMargins(14, 11, 14, 11);
    auto* appearanceLabel
        = new TokenLabel(tr("Appearance"), Theme::secondaryLabel(), Typography::systemFont(11.5), appearance);
    appearanceRow->addWidget(appearanceLabel);
    appearanceRow->addStretch();
    // Icons alone, their names as tooltips and accessible descriptions.
    m_appearance = new IconSegmentedPicker(
        { { tr("System"), QStringLiteral("circle.lefthalf.filled"), QStringLiteral("system") },
            { tr("Light"), QStringLiteral("sun.max"), QStringLiteral("light") },
            { tr("Dark"), QStringLiteral("moon"), QStringLiteral("dark") } },
        appearance);
    m_appearance->setObjectName(QStringLiteral("appearancePicker"));
    m_appearance->setAccessibleName(tr("Appearance"));
    ControlLabel::attach(appearanceLabel, m_appearance);
    m_appearance->setIconsOnly(true);
    // Set before the handler is connected, so that showing the stored choice cannot be taken for a
    // new one and written back.
    m_appearance->setValue(storedAppearance());
    appearanceRow->addWidget(m_appearance);
    connect(m_appearance, &IconSegmentedPicker::valueChanged, this, [this](const QVariant& choice) {
        const QString value = choice.toString();
        // With a setter present, storing the choice is left to it. The next popover still reads
        // its starting value through storedAppearance(), so it shows the choice only if the setter
        // has stored it under the same key.
        if (m_env.setAppearance)
            m_env.setAppearance(value);
        else
            SettingsStore::shared().setValue(kAppearanceKey, value);
    });
    column->addWidget(appearance);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    // Notifications header.
    auto* header = plainRow(this);
    m_header = header;
    header->setObjectName(QStringLiteral("notificationsHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 11, 14, 3);
    headerRow->setSpacing(6);
    auto* bell = new SymbolView(QStringLiteral("bell"), Theme::label(), 11, header);
    auto* headerTitle = new QLabel(tr("Notifications"), header);
    headerTitle->setFont(Typography::systemFont(11, QFont::DemiBold));
    m_badge = new FilledLabel(Theme::amountNegative(), ThemeColor(), header);
    m_badge->setObjectName(QStringLiteral("unreadBadge"));
    m_badge->setFont(Typography::systemFont(9, QFont::DemiBold));
    m_badge->setContentsMargins(5, 1, 5, 1);
    m_badge->setAlignment(Qt::AlignCenter);
    // A QLabel draws its text in the WindowText role; replacing it on the badge alone keeps the
    // count white on the coloured capsule and leaves the header's other labels as they are.
    QPalette onBadge = m_badge->palette();
    onBadge.setColor(QPalette::WindowText, Qt::white);
    m_badge->setPalette(onBadge);
    auto* seeAll = new TokenLabel(tr("See all"), Theme::accent(), Typography::systemFont(11), header);
    auto* chevron = new SymbolView(QStringLiteral("chevron.right"), Theme::quaternaryLabel(), 8, header);
    chevron->setObjectName(QStringLiteral("seeAllChevron"));
    // Mouse events pass through the content to the header button beneath, so a click on the bell,
    // the count or the chevron counts as a click on the header.
    for (QWidget* w : std::initializer_list<QWidget*> { bell, headerTitle, m_badge, seeAll, chevron })
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(bell);
    headerRow->addWidget(headerTitle);
    headerRow->addWidget(m_badge);
    headerRow->addStretch();
    headerRow->addWidget(seeAll);
    headerRow->addWidget(chevron);
    header->setMinimumHeight(30);
    connect(header, &QPushButton::clicked, this, &ProfilePopover::goToNotifications);
    column->addWidget(header);

    // Recent notifications.
    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 8);
    m_rowsLayout->setSpacing(2);
    // This row is made once and stays first in the layout. It is not part of m_rows, so
    // refreshRows() only shows or hides it and never deletes it.
    auto* empty = plainRow(m_rowsBox);
    empty->setObjectName(QStringLiteral("noNotifications"));
    empty->setText(tr("No new notifications"));
    empty->setFont(Typography::systemFont(11));
    empty->setPadding(QMargins(14, 12, 14, 12));
    empty->setTint(Theme::tertiaryLabel());
    m_empty = empty;
    connect(m_empty, &QPushButton::clicked, this, &ProfilePopover::goToNotifications);
    m_rowsLayout->addWidget(m_empty);
    column->addWidget(m_rowsBox);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    // Actions.
    auto* actions = new QWidget(this);
    auto* actionsColumn = new QVBoxLayout(actions);
    actionsColumn->setContentsMargins(8, 8, 8, 8);
    actionsColumn->setSpacing(2);
    m_settings = actionRow(tr("Settings…"), QStringLiteral("gearshape"), Theme::label());
    m_settings->setObjectName(QStringLiteral("settingsAction"));
    m_signOut
        = actionRow(tr("Sign Out"), QStringLiteral("rectangle.portrait.and.arrow.right"), Theme::amountNegative());
    m_signOut->setObjectName(QStringLiteral("signOutAction"));
    actionsColumn->addWidget(m_settings);
    actionsColumn->addWidget(m_signOut);
    column->addWidget(actions);

    connect(m_settings, &QPushButton::clicked, this, [this] {
        // The callback may be empty; the click then just closes the popover.
        if (m_env.openSettings)
            m_env.openSettings();
        close();
    });
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        // Closed first; the sign-out runs on without the popover, unheard on
        // its way back to the account button.
        signOutFrom(anchor(), m_env.session, [this] { close(); });
    });

    // Connected before the first fill and before the load, so that a change the load brings about
    // reaches these slots. The popover is the receiver, so the connections end with it.
    connect(m_env.session, &ShellSession::userChanged, this, &ProfilePopover::refreshIdentity);
    connect(m_env.notifications, &ShellNotifications::unseenCountChanged, this, &ProfilePopover::refreshBadge);
    connect(m_env.notifications, &ShellNotifications::notificationsChanged, this, &ProfilePopover::refreshRows);
    connect(m_env.notifications, &ShellNotifications::remotelyDismissedChanged, this, &ProfilePopover::refreshRows);
    refreshIdentity();
    refreshBadge();
    refreshRows();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so the constructor does not wait for the load.
    loadOnAppearance();
}

QString ProfilePopover::storedAppearance()
{
    // When nothing is stored the answer is "system", which is also the value of the picker's first
    // segment.
    return SettingsStore::shared().value(kAppearanceKey, QStringLiteral("system")).toString();
}

QString ProfilePopover::avatarInitial(const std::optional<UserDTO>& user)
{
    if (!user)
        return QStringLiteral("?");
    // A user without a name is shown by the first character of the email; the question mark above
    // stands only for no user at all.
    return TextRules::initial(user->name.isEmpty() ? user->email : user->name);
}

QString ProfilePopover::badgeText(qint64 unseen)
{
    // Zero and negative counts give an empty text, which refreshBadge() takes as the sign to hide
    // the badge. Above that, 7 gives "7", 99 gives "99" and 100 gives "99+", so the badge never
    // holds more than three characters.
    if (unseen < 1)
        return {};
    return unseen < 100 ? QString::number(unseen) : QStringLiteral("99+");
}

QString ProfilePopover::nameLine() const
{
    return m_name->text();
}

QString ProfilePopover::emailLine() const
{
    return m_email->text();
}

QString ProfilePopover::avatarText() const
{
    return m_avatar->text();
}

void ProfilePopover::popup(QWidget* anchor)
{
    open(anchor, Edge::Trailing);
}

QCoro::Task<> ProfilePopover::loadOnAppearance()
{
    // Guarded copies live in the coroutine's own frame. The popover may be deleted while a call is
    // awaited, so after that point only these locals are used, not its members.
    QPointer<ProfilePopover> self(this);
    QPointer<ShellNotifications> notifications(m_env.notifications);
    // The count is asked for before the page. Neither result is used here: the panel changes only
    // through the signals connected in the constructor.
    co_await notifications->refreshCount();
    // Closing the popover cancels the rest.
    if (!self || !notifications)
        co_return;
    co_await notifications->loadFirstPage();
}

void ProfilePopover::refreshIdentity()
{
    // With no user the lines read "?", "Signed in" and an empty email. A user without a name also
    // gets "Signed in", but with the email shown and its initial in the avatar.
    const std::optional<UserDTO> user = m_env.session->user();
    m_avatar->setText(avatarInitial(user));
    m_name->setText(user && !user->name.isEmpty() ? user->name : tr("Signed in"));
    m_email->setText(user ? user->email : QString());
}

void ProfilePopover::refreshBadge()
{
    const QString text = badgeText(m_env.notifications->unseenCount());
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
    // The button has no text of its own, its words being in child labels, so its spoken name is
    // put together here and renewed with each change of the count.
    m_header->setAccessibleName(spokenRow({ tr("Notifications"), text, tr("See all") }));
}

void ProfilePopover::refreshRows()
{
    // The rows are rebuilt from scratch each time. Old ones are hidden at once, since
    // deleteLater() acts only back in the event loop and they would otherwise still take up room
    // in the layout. Deleting them directly would be wrong too: a refresh can come from a click on
    // a row's own dismiss button, which is then still sending its signal.
    for (QPushButton* row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QList<NotificationDTO> all = m_env.notifications->notifications();
    const QSet<QString> remote = m_env.notifications->remotelyDismissed();
    m_empty->setVisible(all.isEmpty());
    // At most the first five, in the order the list gives them; mid() returns fewer when the list
    // is shorter. The empty row above depends on the whole list, so the two are never shown
    // together.
    for (const NotificationDTO& notification : all.mid(0, 5)) {
        QPushButton* row = plainRow(m_rowsBox);
        row->setObjectName(QStringLiteral("notificationRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(14, 6, 14, 6);
        layout->setSpacing(9);
        // An action without a colour of its own gives an invalid tint, and the icon falls back to
        // the label colour. A valid tint is wrapped as a theme colour that is the same in every
        // appearance.
        const QColor tint = m_env.notifications->tint(notification.action);
        auto* icon = new SymbolView(m_env.notifications->systemImage(notification.action),
            tint.isValid() ? ThemeColor([tint](Appearance, const QPalette&) { return tint; }) : Theme::label(), 11,
            row);
        icon->setObjectName(QStringLiteral("notificationIcon"));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        // At most two lines, the second ending in "…" when the sentence is longer.
        auto* sentence = new TokenLabel(
            m_env.notifications->describe(notification), Theme::label(), Typography::systemFont(11), row);
        sentence->setObjectName(QStringLiteral("notificationSentence"));
        sentence->setMaximumLines(2);
        // The age is worked out as the row is built and stays as it is until the next refresh.
        auto* age = new TokenLabel(
            Format::relative(notification.createdOn), Theme::quaternaryLabel(), Typography::systemFont(9.5), row);
        age->setObjectName(QStringLiteral("notificationAge"));
        texts->addWidget(sentence);
        texts->addWidget(age);
        // The dismiss button is left out of this list, so it takes its own clicks, while a click
        // anywhere else on the row opens the notifications section.
        for (QWidget* w : std::initializer_list<QWidget*> { icon, sentence, age })
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* dismiss = new BorderlessButton(QStringLiteral("xmark"), Theme::secondaryLabel(), row);
        dismiss->setObjectName(QStringLiteral("dismissNotification"));
        dismiss->setIconSize(QSize(8, 8));
        dismiss->setToolTip(tr("Dismiss"));
        dismiss->setAccessibleName(dismiss->toolTip());
        // The icon, centred in a frame 16 wide, stands 1 below the row's top,
        // the dismiss button 2 below it: each level with the sentence's first line.
        layout->addLayout(loweredBy(1, icon, 16));
        layout->addLayout(texts, 1);
        layout->addSpacing(8);
        layout->addLayout(loweredBy(2, dismiss));
        row->setMinimumHeight(40);
        // A notification counts as dismissed by its own flag or by having its id in the remote
        // set. Either way it keeps its place among the five and is only dimmed.
        if (notification.isDismissed || remote.contains(notification.id)) {
            // What the row says dims, not the row nor its button: their focus rings stay whole.
            for (QWidget* shown : std::initializer_list<QWidget*> { icon, sentence, age }) {
                // A graphics effect can serve one widget only, and the widget takes ownership of
                // it, so each gets a new one.
                auto* effect = new QGraphicsOpacityEffect(shown);
                effect->setOpacity(DisabledLook::kOpacity);
                shown->setGraphicsEffect(effect);
            }
            // The button's glyph dims with them, drawn in a dimmed ink.
            dismiss->setTint(ThemeColor([](Appearance appearance, const QPalette& palette) {
                return DisabledLook::ink(Theme::secondaryLabel().resolve(appearance, palette));
            }));
        }
        // Built from the full sentence, so a screen reader also gets the part that the two-line
        // limit cuts off on screen.
        row->setAccessibleName(
            spokenRow({ m_env.notifications->describe(notification), Format::relative(notification.createdOn) }));
        connect(row, &QPushButton::clicked, this, &ProfilePopover::goToNotifications);
        QPointer<ShellNotifications> notifications(m_env.notifications);
        // The notification is captured as a copy, because the loop's reference is gone by the time
        // of the click; the pointer is guarded in case the notifications object goes first.
        connect(dismiss, &QToolButton::clicked, this, [notifications, notification] {
            if (notifications)
                notifications->dismiss(notification);
        });
        m_rowsLayout->addWidget(row);
        // A layout shows a new child only later; the size below must count it already.
        row->show();
        m_rows.append(row);
    }
    // Rows that arrive after opening change the height; the popover stays beside its anchor.
    refit();
}

void ProfilePopover::goToNotifications()
{
    // The section is switched before closing, as closing sets off the popover's deletion.
    m_env.navigator->setSection(AppSection::Notifications);
    close();
}

QPushButton* ProfilePopover::actionRow(const QString& title, const QString& symbol, const ThemeColor& tint)
{
    // The tint is given twice: here it colours the symbol, and setTint() below passes it to the
    // button itself.
    auto* button = new PlainButton(Symbols::icon(symbol, tint), title, this);
    button->setFont(Typography::systemFont(12));
    button->setIconSize(QSize(16, 14));
    button->setPadding(QMargins(8, 7, 8, 7));
    button->setTint(tint);
    return button;
}

void ProfilePopover::hideEvent(QHideEvent* event)
{
    Popover::hideEvent(event);
    // Sent on every hide, whatever caused it, so a listener hears of the end without knowing which
    // button or outside action led to it. The base class handles the event first.
    Q_EMIT closed();
}

} // namespace pennafor
