/*
 * Shows the active event filters as capsules in a strip that scrolls sideways, each removable by
 * itself. The store holds the selection, and the row keeps no copy of it. A click on a pill reads
 * the store's current set, takes its id out and writes the set back; the store's filter signals
 * run rebuild(), which drops the old pills and makes new ones. Names and tag icons come from the
 * session, whose signals run the same rebuild; without a session the pills show a dash for a name.
 */
#include "features/Events/FilterPillsRow.h"

#include "core/TextRules.h"
#include "core/events/EventsStore.h"
#include "core/events/FeedSession.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/CapsuleShape.h"
#include "design/kit/FocusRing.h"
#include "design/kit/LinkButton.h"
#include "design/records/TagIconGlyphs.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace pennafor {

// `tint` is kept as a pointer and read at each paint, so the colour must outlive the pill; null
// paints in the secondary label colour.
FilterPill::FilterPill(const QString& label, const QString& symbol, const ThemeColor* tint,
    std::optional<QString> tagIcon, QWidget* parent)
    : QAbstractButton(parent)
    // A pill is one line, each character kept to its first units.
    , m_label(TextRules::shownCharacters(TextRules::onOneLine(label)))
    , m_symbol(symbol)
    , m_tint(tint)
    , m_tagIcon(std::move(tagIcon))
{
    setText(typedButtonText(m_label));
    setFont(Typography::systemFont(10.5));
    setMouseTracking(true);
}

QRect FilterPill::removeRect() const
{
    // Left inset, symbol slot, gap, name and second gap add up to the x of the "xmark". A name 40
    // wide puts it at 65; the area starts 3 before it, at 62, and in a pill 80 wide takes the last
    // 18. paintEvent() and sizeHint() count with the same widths, so a change here belongs in all
    // three.
    const int xmarkLeft = 7 + 10 + 4 + QFontMetrics(font()).horizontalAdvance(m_label) + 4;
    return { xmarkLeft - 3, 0, width() - xmarkLeft + 3, height() };
}

// Qt asks this for the mouse, so a click on the name does nothing. Space doesn't pass through
// here, which lets the keyboard remove the filter.
bool FilterPill::hitButton(const QPoint& pos) const
{
    return removeRect().contains(pos);
}

QSize FilterPill::sizeHint() const
{
    const QFontMetrics fm(font());
    return { 7 + 10 + 4 + fm.horizontalAdvance(m_label) + 4 + 8 + 7, fm.height() + 6 };
}

void FilterPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Resolved now, so an appearance switch repaints it right.
    const QColor tone = (m_tint ? *m_tint : Theme::secondaryLabel()).resolve(this);
    QColor fill = tone;
    fill.setAlphaF(0.12);
    CapsuleShape::paint(p, QRectF(rect()), fill);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    // A tag's icon is 11 wide from x 6 and a plain symbol 9 from x 7: both centre on 11.5, and the
    // name starts at 21 either way.
    if (m_tagIcon)
        TagIconGlyphs::paint(p, *m_tagIcon, TagIconGlyphs::Weight::Regular, QRectF(6, (h - 11) / 2.0, 11, 11), tone);
    else
        Symbols::paint(p, m_symbol, QRectF(7, (h - 9) / 2.0, 9, 9), tone);
    p.setPen(tone);
    p.setFont(font());
    const int textLeft = 7 + 10 + 4;
    const int textWidth = QFontMetrics(font()).horizontalAdvance(m_label);
    p.drawText(QRect(textLeft, 0, textWidth, h), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    Symbols::paint(p, QStringLiteral("xmark"), QRectF(textLeft + textWidth + 4, (h - 7) / 2.0, 7, 7), tone);
    if (FocusRing::shows(this))
        FocusRing::paint(p, QRectF(rect()), height() / 2.0, this);
}

FilterPillsRow::FilterPillsRow(EventsStore& store, FeedSession* session, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_session(session)
{
    setObjectName(QStringLiteral("filterPills"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Many filters scroll sideways instead of widening the screen.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("filterPillsScroller"));
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab reaches every pill and scrolls it into view
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    auto* pills = new QWidget(m_scroll);
    pills->setBackgroundRole(QPalette::Window);
    m_row = new QHBoxLayout(pills);
    m_row->setContentsMargins(10, 5, 10, 5);
    m_row->setSpacing(6);
    m_scroll->setWidget(pills);
    m_scroll->viewport()->installEventFilter(this);
    outer->addWidget(m_scroll);
    for (auto signal :
        { &EventsStore::accountFilterChanged, &EventsStore::tagFilterChanged, &EventsStore::userFilterChanged })
        connect(&store, signal, this, &FilterPillsRow::rebuild);
    if (session) {
        for (auto signal : { &FeedSession::accountsChanged, &FeedSession::tagsChanged, &FeedSession::membersChanged })
            connect(session, signal, this, &FilterPillsRow::rebuild);
    }
    rebuild();
}

bool FilterPillsRow::eventFilter(QObject* watched, QEvent* event)
{
    // The row only scrolls sideways, so an up-and-down wheel moves it sideways too.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // A delta of (0, 120) goes to the horizontal bar, which scrolls though it is hidden; (30,
        // 120) already has a sideways part and takes the usual way.
        if (wheel->angleDelta().x() == 0 && wheel->angleDelta().y() != 0) {
            QCoreApplication::sendEvent(m_scroll->horizontalScrollBar(), event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilterPillsRow::rebuild()
{
    // A pill removed from the keyboard hands it to the pill taking its place.
    const FocusKeeper keepFocus(this);
    while (QLayoutItem* item = m_row->takeAt(0)) {
        // Deleting a layout item leaves its widget alive, so both go; the closing stretch has no
        // widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    auto add = [this](const QString& label, const QString& symbol, const ThemeColor* tint, auto remove,
                   std::optional<QString> tagIcon = std::nullopt) {
        auto* pill = new FilterPill(label, symbol, tint, std::move(tagIcon), m_row->parentWidget());
        pill->setObjectName(QStringLiteral("pill"));
        pill->setToolTip(tr("Remove"));
        connect(pill, &QAbstractButton::clicked, this, remove);
        m_row->addWidget(pill);
    };
    const FeedSession* s = m_session.data();
    // An id the session doesn't know still gets a pill, named "—", so the filter can be seen and
    // removed.
    for (const QString& id : m_store.accountFilter()) {
        const auto a = s ? s->account(id) : std::nullopt;
        add(a ? a->name : QStringLiteral("—"), QStringLiteral("creditcard"), nullptr, [this, id] {
            // Read again at the click, so the write starts from the set as it is then, not as it
            // was when the pill was made.
            QSet<QString> ids = m_store.accountFilter();
            ids.remove(id);
            m_store.setAccountFilter(ids);
        });
    }
    for (const QString& id : m_store.tagFilter()) {
        const auto t = s ? s->tag(id) : std::nullopt;
        // The slot depends on the id alone, so a renamed tag keeps its colour: a hash of 21 gives
        // 21 % 8 = 5. An unknown tag has no tint.
        const ThemeColor* tint = t ? &Theme::seriesSlots()[qsizetype(Theme::fnv1a(id) % 8)] : nullptr;
        add(
            t ? t->name : QStringLiteral("—"), QStringLiteral("tag"), tint,
            [this, id] {
                QSet<QString> ids = m_store.tagFilter();
                ids.remove(id);
                m_store.setTagFilter(ids);
            },
            s && t ? s->tagIcon(id) : std::nullopt);
    }
    for (const QString& id : m_store.userFilter()) {
        add(s ? s->memberName(id) : QStringLiteral("—"), QStringLiteral("person"), nullptr, [this, id] {
            QSet<QString> ids = m_store.userFilter();
            ids.remove(id);
            m_store.setUserFilter(ids);
        });
    }
    auto* clear = new LinkButton(tr("Clear filters"), 10.5, m_row->parentWidget());
    clear->setSymbol(QStringLiteral("xmark.circle"));
    clear->setObjectName(QStringLiteral("clearFiltersLink"));
    connect(clear, &QPushButton::clicked, this, [this] { m_store.clearFilters(); });
    m_row->addWidget(clear);
    m_row->addStretch();
    // Measured on the pills themselves: pills added to a shown row stay hidden
    // until the event loop shows them, and a hidden widget adds no height to
    // its layout's hint.
    int tallest = 0;
    // The link is measured too, so the row has a height even with no pills; the stretch has no
    // widget and is skipped. A tallest hint of 20 makes the scroller 20 + 5 + 5 = 30 high.
    for (int i = 0; i < m_row->count(); ++i) {
        if (const QWidget* w = m_row->itemAt(i)->widget())
            tallest = std::max(tallest, w->sizeHint().height());
    }
    const QMargins margins = m_row->contentsMargins();
    m_scroll->setFixedHeight(tallest + margins.top() + margins.bottom());
}

} // namespace pennafor
