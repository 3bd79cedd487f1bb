/*
 * Puts together the dialog about one account, tag or event and runs the life of its loads. The
 * constructor creates the store first, because the header, the facts and the list all read from
 * it, but requests nothing. The first showEvent starts the loads, infoChanged keeps the header's
 * spinner in step, and closing or destroying the sheet cancels what is pending. Facts and list
 * receive the same dismiss callback, so either can close the sheet.
 */
#include "features/Info/ItemInfoSheet.h"

#include "core/Discount.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/events/EventRowModel.h"
#include "core/info/InfoText.h"
#include "core/info/ItemInfoStore.h"
#include "core/session/Session.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/PlainButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventIconTile.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Info/InfoEventList.h"
#include "features/Info/InfoFacts.h"
#include "support/SearchModel.h"
#include "support/ShellSession.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pennafor {

// An event has no list beside its facts, so its sheet is narrower; the height is the same for all
// kinds.
QSize ItemInfoSheet::sheetSize(InfoTarget::Kind kind)
{
    return kind == InfoTarget::Kind::Event ? QSize(460, 620) : QSize(860, 620);
}

ItemInfoSheet::ItemInfoSheet(InfoTarget target, const ShellEnvironment& env, APIClient* api, QWidget* parent)
    : QDialog(parent)
    , m_env(env)
{
    setObjectName(QStringLiteral("itemInfoSheet"));
    setWindowTitle(target.title.isEmpty() ? infoTr("Untitled") : TextRules::onOneLine(target.title));
    setFixedSize(sheetSize(target.kind));
    // The closure below lives in the store and may be called after the session is gone. The
    // guarded pointer turns that case into "no active group".
    QPointer<ShellSession> session(env.session);
    // The target is still read further down, so it is passed on here without being moved from. The
    // store becomes a child of the sheet and is deleted with it.
    m_store = new ItemInfoStore(
        api ? *api : APIClient::shared(), target,
        [session]() -> std::optional<QString> { return session ? session->activeGroupID() : std::nullopt; }, this);
    if (env.delay)
        m_store->setDelay(env.delay);
    // Search pages merge as the global search's do.
    m_store->setMerge(&SearchModel::rows);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: icon, pieces, title, discount, progress, close.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(10);
    // Reads the target through m_store, so the store has to exist by now. Without an icon the
    // header falls back to a symbol chosen by the target's kind.
    if (const auto icon = headerTagIcon()) {
        header->addWidget(new EventIconTile(*icon, EventIconTile::Size::Card, this));
    } else {
        const QString symbol = target.kind == InfoTarget::Kind::Account ? QStringLiteral("creditcard")
            : target.kind == InfoTarget::Kind::Tag                      ? QStringLiteral("tag")
                                                                        : QStringLiteral("list.bullet.rectangle");
        auto* view = new SymbolView(symbol, Theme::secondaryLabel(), 20, this);
        view->setObjectName(QStringLiteral("info-symbol"));
        header->addWidget(view);
    }
    if (target.kind == InfoTarget::Kind::Event) {
        const QString pieces = EventRowModel::piecesLabel(target.quantity);
        if (!pieces.isEmpty()) {
            auto* pill = new CountPill(pieces, CountPill::Tone::Accent, this);
            pill->setObjectName(QStringLiteral("info-pieces"));
            header->addWidget(pill);
        }
    }
    // One line: a title longer than the header ends in "…".
    auto* title = new TokenLabel(target.title.isEmpty() ? infoTr("Untitled") : target.title, Theme::label(),
        Typography::systemFont(15, QFont::DemiBold), this);
    title->setElided(true);
    m_title = title;
    m_title->setObjectName(QStringLiteral("info-title"));
    header->addWidget(m_title, 0);
    // A discount of 0 is treated like none, so no pill appears.
    if (target.kind == InfoTarget::Kind::Event && target.discountPercent && *target.discountPercent > 0) {
        auto* pill = new CountPill(
            infoTr("discounted ") + Discount::formatPercent(*target.discountPercent), CountPill::Tone::Accent, this);
        pill->setObjectName(QStringLiteral("info-discounted"));
        header->addWidget(pill);
    }
    // The stretch takes up the free width, keeping the title and pills at the left and pushing the
    // spinner and close button to the right edge.
    header->addStretch(1);
    m_progress = new BusySpinner(BusySpinner::Size::Small, this);
    m_progress->setObjectName(QStringLiteral("info-progress"));
    header->addWidget(m_progress);
    auto* close = new PlainButton(Symbols::icon(QStringLiteral("xmark"), Theme::secondaryLabel()), QString(), this);
    close->setObjectName(QStringLiteral("info-close"));
    close->setPadding(QMargins(4, 4, 4, 4));
    // The hint is read once and frozen, so anything that could alter it, such as the icon or
    // padding, has to be set before this line.
    close->setFixedSize(close->sizeHint());
    // Push buttons in a dialog are auto-default unless told otherwise, and Return pressed in
    // another control could then close the sheet.
    close->setAutoDefault(false);
    close->setToolTip(infoTr("Close"));
    // The button shows only an icon, so a screen reader needs this name.
    close->setAccessibleName(close->toolTip());
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    // Facts and list keep copies of the callback, and the guarded pointer makes a late call do
    // nothing once the sheet has been destroyed.
    QPointer<ItemInfoSheet> self(this);
    auto dismiss = [self] {
        if (self)
            self->reject();
    };
    auto* scroll = new QScrollArea(this);
    // No Tab stop of its own: Tab scrolls each control it reaches into view,
    // and the page keys pressed on one scroll the facts.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAccessibleName(windowTitle());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_facts = new InfoFacts(*m_store, env.appSession, env.navigator, dismiss, scroll);
    scroll->setWidget(m_facts);
    scroll->setMinimumWidth(300);
    if (target.kind != InfoTarget::Kind::Event) {
        scroll->setMaximumWidth(380);
        // A fixed width sets minimum and maximum together, so the facts stay at 340 and the list
        // gets the rest of the 860, about 520 less the separator.
        scroll->setFixedWidth(340);
    }
    body->addWidget(scroll, target.kind == InfoTarget::Kind::Event ? 1 : 0);
    // For an event m_list stays null, and the facts take the whole width through their stretch of
    // 1.
    if (target.kind != InfoTarget::Kind::Event) {
        body->addWidget(new SeparatorLine(Qt::Vertical, this));
        m_list = new InfoEventList(*m_store, env.feedSession, env.navigator, dismiss, this);
        body->addWidget(m_list, 1);
    }
    column->addLayout(body, 1);

    connect(m_store, &ItemInfoStore::infoChanged, this, &ItemInfoSheet::syncHeader);
    // Called once by hand so the spinner matches the store before the first signal arrives.
    syncHeader();
}

// Covers a sheet destroyed without passing through done. Child objects are deleted only after this
// body has run, so the store can still be used here.
ItemInfoSheet::~ItemInfoSheet()
{
    m_store->cancelPending();
}

QString ItemInfoSheet::titleText() const
{
    return m_title->text();
}

// Finds the icon in the session: a tag uses its own, an event the one its tag names lead to, and
// an account has none. Without a session there is no icon, and a tag whose icon is empty counts as
// having none.
std::optional<QString> ItemInfoSheet::headerTagIcon() const
{
    const InfoTarget& target = m_store->target();
    const Session* session = m_env.appSession;
    if (!session)
        return std::nullopt;
    switch (target.kind) {
    case InfoTarget::Kind::Account:
        return std::nullopt;
    case InfoTarget::Kind::Tag: {
        // The tag's own icon, whatever the tag-icon preference.
        const auto tag = session->tag(target.id);
        if (tag && tag->icon && !tag->icon->isEmpty())
            return *tag->icon;
        return std::nullopt;
    }
    case InfoTarget::Kind::Event:
        break;
    }
    return session->eventIconForTagNames(target.tagNames);
}

bool ItemInfoSheet::showsProgress() const
{
    // isVisibleTo asks whether the spinner would show if the sheet did, so the answer also holds
    // before the sheet is on screen, when isVisible would be false.
    return m_progress->isVisibleTo(this);
}

void ItemInfoSheet::syncHeader()
{
    m_progress->setVisible(m_store->loading());
}

void ItemInfoSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown again, and the flag keeps the loads to
    // the first one.
    if (m_started)
        return;
    m_started = true;
    m_store->loadInfo();
    m_store->loadList();
}

void ItemInfoSheet::done(int result)
{
    // Pending work is dropped before the base class hides the dialog and emits its signals, whose
    // handlers may already dispose of the sheet. The close button, Escape and the dismiss callback
    // all arrive here by way of reject.
    m_store->cancelPending();
    QDialog::done(result);
}

} // namespace pennafor
