/*
 * Shows the hints store's current card and rebuilds its child widgets from scratch when the store
 * reports a change. A preference change reaches reload(), which asks the store to load; the
 * store's changed signal then reaches rebuild(). Clicks, Space and the accessible press action
 * meet in expand(), which changes the store and leaves the new look to rebuild(). Child pointers
 * are therefore valid only until the next rebuild and are null when their part isn't shown.
 * m_reveal, the progress of the opening animation, outlives rebuilds, so a card rebuilt halfway
 * through carries on from there.
 */
#include "features/Hints/HintCardView.h"

#include "core/DetachedTask.h"
#include "core/api/APIClient.h"
#include "core/hints/HintsText.h"
#include "core/session/Session.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/keyboard/PaintedPartsAccessible.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/FocusRing.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/HeightReveal.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/ControlSize.h"
#include "design/theme/DefaultMotion.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "support/AppSection.h"
#include "support/Navigator.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pennafor {

namespace {

// Returns a theme token and not a fixed colour, so it can be resolved later against the widget
// that draws it. Series accents pick their slot by number: Series3 gives slot(3).
ThemeColor accentToken(HintsStore::Accent accent)
{
    const auto slot = [](int i) { return Theme::seriesSlots().at(i); };
    switch (accent) {
    case HintsStore::Accent::BrandBlue:
        return Theme::brandBlue();
    case HintsStore::Accent::Warning:
        return Theme::warning();
    case HintsStore::Accent::Accent:
        return Theme::accent();
    case HintsStore::Accent::Series0:
        return slot(0);
    case HintsStore::Accent::Series1:
        return slot(1);
    case HintsStore::Accent::Series3:
        return slot(3);
    case HintsStore::Accent::Series4:
        return slot(4);
    case HintsStore::Accent::Series6:
        return slot(6);
    }
    // The switch has no default; this covers a value outside the cases above.
    return Theme::accent();
}

/// Reads the card as a button named by its headline that expands it, as a
/// click does, until it is expanded.
class HintCardAccessible : public QAccessibleWidget {
public:
    explicit HintCardAccessible(HintCardView* card)
        : QAccessibleWidget(card, QAccessible::Button)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return card()->headlineText();
        return QAccessibleWidget::text(kind);
    }
    // With no card all three flags are false. A closed card reads expandable and collapsed, an
    // open one expandable and expanded.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = card()->store().card().has_value();
        state.expanded = state.expandable && card()->store().expanded();
        state.collapsed = state.expandable && !state.expanded;
        return state;
    }
    // Press is offered only while it would do something; once the card is open, the list is the
    // base class's own.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (card()->canExpand())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        // No check is needed here, as expand() returns early if the card can't be expanded.
        if (name == pressAction())
            card()->expand();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because the constructor accepts nothing but a HintCardView.
    HintCardView* card() const { return static_cast<HintCardView*>(widget()); }
};

/// A label that wraps and grows to every line it needs.
TokenLabel* wrapping(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
{
    auto* label = new TokenLabel(text, std::move(color), font, parent);
    label->setWrapped();
    // Lets a click on the text pass through to the card, where it ends up in mouseReleaseEvent().
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

HintCardView::HintCardView(const ShellEnvironment& env, QWidget* parent, APIClient* api)
    : QWidget(parent)
    , m_env(env)
{
    setObjectName(QStringLiteral("hintCard"));
    installAccessibleFactory<HintCardView, HintCardAccessible>();
    m_store = new HintsStore(api ? *api : APIClient::shared(), this);
    m_expanding = new QVariantAnimation(this);
    m_expanding->setDuration(180);
    m_expanding->setEasingCurve(DefaultMotion::kEaseOut);
    m_expanding->setStartValue(0.0);
    m_expanding->setEndValue(1.0);
    // The animation belongs to the view and can still run after a rebuild has removed the details.
    // rebuild() nulls both pointers, and the checks here rely on that.
    connect(m_expanding, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_reveal = value.toReal();
        if (m_fade)
            m_fade->setOpacity(m_reveal);
        if (m_detailsReveal)
            m_detailsReveal->setLevel(m_reveal);
    });
    connect(m_store, &HintsStore::changed, this, &HintCardView::rebuild);
    if (env.appSession)
        connect(env.appSession, &Session::preferencesChanged, this, &HintCardView::reload);
    // Sets up the empty state first, hidden and without size if the store has no card yet;
    // reload() then starts the first load.
    rebuild();
    reload();
}

// Three results matter to reload(): no value before the preferences are there, then true or false.
std::optional<bool> HintCardView::preferenceKey() const
{
    if (!m_env.appSession || !m_env.appSession->preferences())
        return std::nullopt;
    return m_env.appSession->preferences()->showHints;
}

// The outer optional of m_lastKey tells "not loaded yet" from "loaded without preferences". The
// first call finds it empty and loads, with false if preferences are absent. When they arrive with
// showHints true, the keys differ and load(true) runs; a later change to some other preference
// finds true again and returns.
void HintCardView::reload()
{
    const std::optional<bool> key = preferenceKey();
    if (m_lastKey && *m_lastKey == key)
        return;
    m_lastKey = key;
    detach(m_store->load(key.value_or(false)));
}

// Resolved anew on each call, so the colour fits the theme in force. Without a card the result is
// an invalid QColor.
QColor HintCardView::accentColor() const
{
    return m_store->card() ? accentToken(m_store->card()->accent).resolve(this) : QColor();
}

void HintCardView::rebuild()
{
    // Declared before the teardown, so its scope spans both the removal of the old widgets and the
    // building of the new ones.
    const FocusKeeper keepFocus(this);
    // Deleting the card takes its labels, buttons and details along, so the pointers to them are
    // cleared before anything else can look at them.
    delete m_card;
    m_card = nullptr;
    m_headline = nullptr;
    m_chevron = nullptr;
    m_details = nullptr;
    m_detailsReveal = nullptr;
    m_fade = nullptr;
    m_dismiss = nullptr;
    m_cta = nullptr;
    // A widget holds one layout at a time, so the old one must go before a new QVBoxLayout can be
    // installed on this view.
    delete layout();
    const auto& card = m_store->card();
    // Like a click on its whole rectangle, Space expands it from the keyboard;
    // open, it stays a stop that reads its headline, before its buttons.
    setFocusPolicy(card ? Qt::TabFocus : Qt::NoFocus);
    if (!card) {
        setVisible(false);
        // Tells the parent layout to ask again; sizeHint() now answers 0 by 0.
        updateGeometry();
        return;
    }
    setVisible(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 0, 8, 6);
    m_card = new QWidget(this);
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    outer->addWidget(m_card);
    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(10, 10, 10, 10);
    m_column->setSpacing(6);

    const ThemeColor accent = accentToken(card->accent);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolView(card->glyph, accent, 10, m_card));
    QFont caps = Typography::systemFont(9, QFont::DemiBold);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    header->addWidget(new TokenLabel(hintsTr("Did you know?").toUpper(), Theme::tertiaryLabel(), caps, m_card));
    header->addStretch(1);
    m_dismiss = new BorderlessButton(QStringLiteral("xmark"), Theme::tertiaryLabel(), m_card);
    m_dismiss->setObjectName(QStringLiteral("hintDismiss"));
    m_dismiss->setIconSize(QSize(8, 8));
    m_dismiss->setFixedSize(16, 16);
    m_dismiss->setToolTip(hintsTr("Dismiss — this card won't return"));
    m_dismiss->setAccessibleName(hintsTr("Dismiss — this card won't return"));
    connect(m_dismiss, &QToolButton::clicked, this, [this] { m_store->dismiss(); });
    header->addWidget(m_dismiss);
    m_column->addLayout(header);

    auto* headline = new QHBoxLayout;
    headline->setSpacing(4);
    m_headline = wrapping(card->headline, Theme::label(), Typography::systemFont(11.5, QFont::Medium), m_card);
    m_headline->setObjectName(QStringLiteral("hintHeadline"));
    headline->addWidget(m_headline, 1, Qt::AlignTop);
    // The chevron exists only on a closed card, and chevronVisible() simply tests its pointer.
    if (!m_store->expanded()) {
        m_chevron = new SymbolView(QStringLiteral("chevron.down"), Theme::quaternaryLabel(), 7, m_card);
        m_chevron->setObjectName(QStringLiteral("hintChevron"));
        headline->addSpacing(2);
        // Level with the headline's first line.
        auto* chevron = new QVBoxLayout;
        chevron->setContentsMargins(0, 5, 0, 0);
        chevron->addWidget(m_chevron);
        chevron->addStretch(1);
        headline->addLayout(chevron);
    }
    m_column->addLayout(headline);

    if (m_store->expanded()) {
        m_details = new QWidget(m_card);
        m_details->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        auto* details = new QVBoxLayout(m_details);
        details->setContentsMargins(0, 0, 0, 0);
        details->setSpacing(6);
        auto* body = wrapping(card->body, Theme::secondaryLabel(), Typography::systemFont(10.5), m_details);
        body->setObjectName(QStringLiteral("hintBody"));
        details->addWidget(body);
        auto* where = new QHBoxLayout;
        where->setSpacing(4);
        where->addWidget(new SymbolView(QStringLiteral("mappin.and.ellipse"), Theme::quaternaryLabel(), 9, m_details));
        auto* whereText = wrapping(card->where, Theme::quaternaryLabel(), Typography::systemFont(9.5), m_details);
        whereText->setObjectName(QStringLiteral("hintWhere"));
        where->addWidget(whereText, 1);
        details->addLayout(where);
        // A call to action that leads somewhere ends in an arrow.
        const bool leads = !card->destination.isEmpty() || card->opensSettings;
        auto* cta = new ProminentButton(card->cta, accent, m_details);
        if (leads)
            cta->setSymbol(QStringLiteral("arrow.right"));
        cta->setObjectName(QStringLiteral("hintAction"));
        cta->setAccessibleName(card->cta);
        setSmallControlSize(cta);
        connect(cta, &QPushButton::clicked, this, &HintCardView::takeCTA);
        m_cta = cta;
        details->addWidget(cta, 0, Qt::AlignLeft);
        // The details fade in over 0.18 s the first time they show, as the
        // card grows to hold them.
        m_detailsReveal = new HeightReveal(m_details, m_card);
        // Both the height and the opacity start from the stored progress. On the first opening
        // that is 0 and the animation starts; a rebuild at 0.4 begins at 0.4 and leaves the
        // running animation alone; once it has reached 1, details show in full at once.
        m_detailsReveal->setLevel(m_reveal);
        m_detailsReveal->addTo(m_column);
        m_fade = new QGraphicsOpacityEffect(m_details);
        m_fade->setOpacity(m_reveal);
        // The effect now belongs to m_details and is deleted with it, which is why rebuild()
        // clears m_fade without deleting it.
        m_details->setGraphicsEffect(m_fade);
        if (m_reveal < 1 && m_expanding->state() != QAbstractAnimation::Running)
            m_expanding->start();
    }
    updateGeometry();
    // The tint is painted by this view from m_card's geometry, so new children alone wouldn't
    // refresh it.
    update();
}

bool HintCardView::chevronVisible() const
{
    return m_chevron != nullptr;
}

QString HintCardView::headlineText() const
{
    return m_headline ? m_headline->text() : QString();
}

void HintCardView::takeCTA()
{
    // A copy, since opening settings or navigating may change the store's card while the rest of
    // this method still reads it.
    const auto card = m_store->card();
    if (!card)
        return;
    if (card->opensSettings && m_env.openSettings)
        m_env.openSettings();
    // Independent of the settings step above, so a card may do both. A destination that fromRaw()
    // doesn't recognise skips navigation, and the card is still closed below.
    if (const auto section = AppSections::fromRaw(card->destination); section && m_env.navigator) {
        Navigator* navigator = m_env.navigator;
        if (*section == AppSection::Groups) {
            // openGroupWindow() returns a callable that may be unset; the second pair of
            // parentheses runs it.
            if (navigator->openGroupWindow())
                navigator->openGroupWindow()();
        } else {
            if (navigator->section() != *section)
                navigator->setSection(*section);
            // Set even if the section is already open, so the call to action still has a visible
            // target there.
            navigator->setSpotlightSection(*section);
        }
    }
    // Comes last, because the store's change can rebuild the view and delete the button whose
    // click is being handled.
    m_store->takeCTA();
}

bool HintCardView::canExpand() const
{
    return m_store->card() && !m_store->expanded();
}

void HintCardView::expand()
{
    if (!canExpand())
        return;
    m_store->expand();
    // In a state change event the flags mark which states changed, not their new values. Opening
    // flips both expanded and collapsed, hence true for each.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void HintCardView::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the card and released outside does nothing. Left clicks on the dismiss
    // and action buttons are accepted by the buttons and don't arrive here.
    if (rect().contains(event->position().toPoint()))
        expand();
    QWidget::mouseReleaseEvent(event);
}

void HintCardView::keyPressEvent(QKeyEvent* event)
{
    // Once the card is open, Space goes to the base class like other keys, so the view doesn't
    // swallow it.
    if (event->key() == Qt::Key_Space && canExpand()) {
        expand();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Both hints shrink to nothing without a card or a layout, so the sidebar keeps no gap for a
// hidden card.
QSize HintCardView::sizeHint() const
{
    return m_store->card() && layout() ? QWidget::sizeHint() : QSize(0, 0);
}

QSize HintCardView::minimumSizeHint() const
{
    return m_store->card() && layout() ? QWidget::minimumSizeHint() : QSize(0, 0);
}

void HintCardView::paintEvent(QPaintEvent*)
{
    if (!m_card)
        return;
    // The parent paints before its children, so the tint lies behind the labels. It follows m_card
    // and leaves the outer margins of 8 at the sides and 6 below unpainted; the focus ring uses
    // the same rectangle and radius.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = accentColor();
    fill.setAlphaF(0.07);
    QPainterPath path;
    path.addRoundedRect(QRectF(m_card->geometry()), 10, 10);
    p.fillPath(path, fill);
    if (FocusRing::shows(this))
        FocusRing::paint(p, QRectF(m_card->geometry()), 10, this);
}

} // namespace pennafor
