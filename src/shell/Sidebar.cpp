/*
 * Builds the section rows and keeps them in step with the navigator in both directions: a picked
 * row sets the navigator's section, and the navigator's signals come back to move the selection
 * and the spotlight. What a row shows beyond its title and icon lives in the item's data roles,
 * which the delegate reads when it paints. A flag marks the list's own changes to the current row,
 * so that they are not taken for picks by the user.
 */
#include "shell/Sidebar.h"

#include "design/kit/CapsuleShape.h"
#include "design/lists/RowHighlight.h"
#include "design/symbols/Symbols.h"
#include "design/theme/DefaultMotion.h"
#include "design/theme/Theme.h"
#include "support/Navigator.h"
#include "support/ShellNotifications.h"

#include <QFocusEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

namespace pennafor {

namespace {
/// Draws the spotlight behind a row and the unread badge at its trailing end.
class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* view = option.widget;
        // Painted before the base class so that the icon and title lie on top. The strength
        // follows the level: 0.5 gives an opacity of 0.125, and 1 or more gives 0.25.
        if (const qreal level = index.data(Sidebar::kSpotlightLevelRole).toReal(); level > 0)
            RowHighlight::paint(
                *painter, QRectF(option.rect).adjusted(2, 1, -2, -1), 0.25 * std::min(level, 1.0), view);
        QStyledItemDelegate::paint(painter, option, index);
        const QString badge = index.data(Sidebar::kBadgeRole).toString();
        if (!badge.isEmpty()) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QFont font = option.font;
            font.setPixelSize(11);
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            // The text's width plus 12, but at least 20: an advance of 7 gives 20, one of 21 gives
            // 33. In a row whose right() is 199, the 20-wide pill starts at x 171.
            const int width = std::max(20, painter->fontMetrics().horizontalAdvance(badge) + 12);
            const QRect pill(option.rect.right() - width - 8, option.rect.center().y() - 9, width, 18);
            QColor fill = option.palette.color(QPalette::PlaceholderText);
            fill.setAlphaF(0.25);
            CapsuleShape::paint(*painter, pill, fill);
            painter->setPen(option.palette.color(QPalette::Text));
            painter->drawText(pill, Qt::AlignCenter, badge);
            painter->restore();
        }
    }
};
} // namespace

Sidebar::Sidebar(const ShellEnvironment& env, QWidget* parent)
    : QListWidget(parent)
    , m_navigator(env.navigator)
    , m_notifications(env.notifications)
    , m_delay(env.delay)
{
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(tr("Sidebar"));
    setItemDelegate(new SidebarDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(16, 16));
    setUniformItemSizes(false);
    setSpacing(1);

    // Rows are appended in call order, and all of them must exist before the first sync below,
    // since syncBadge uses the Notifications item without a null check.
    for (AppSection section : { AppSection::Overview, AppSection::Events, AppSection::Charts })
        addSectionRow(section, AppSections::title(section), AppSections::systemImage(section));
    addHeader(tr("Manage"));
    for (AppSection section : { AppSection::Inventory, AppSection::Limits })
        addSectionRow(section, AppSections::title(section), AppSections::systemImage(section));
    addSectionRow(AppSection::Notifications, tr("Notifications"), QStringLiteral("bell"));

    // Needed besides currentItemChanged: a click on the row that is already current changes no
    // item, yet must still pop the insight pages. A click on another row can arrive both ways, and
    // the second call just repeats the same values.
    connect(this, &QListWidget::itemClicked, this, &Sidebar::userPicked);
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!m_syncing && item)
            userPicked(item);
    });
    connect(m_navigator, &Navigator::sectionChanged, this, &Sidebar::syncSelection);
    connect(m_navigator, &Navigator::spotlightSectionChanged, this, &Sidebar::spotlightChanged);
    connect(m_notifications, &ShellNotifications::unseenCountChanged, this, &Sidebar::syncBadge);
    syncSelection();
    syncBadge();
    // A row already named when the list is made shows its highlight at once.
    if (const std::optional<AppSection> spotlight = m_navigator->spotlightSection()) {
        // Starting at full level makes the motion that spotlightChanged sets up run from 1 to 1,
        // so nothing eases in, while the time limit still starts.
        if (QListWidgetItem* item = itemFor(*spotlight))
            item->setData(kSpotlightLevelRole, 1.0);
    }
    spotlightChanged();
}

// The items still exist here, as the base class is destroyed later, so itemFor can tell whether
// the spotlight is on a row of this list. A spotlight on a section without a row is left alone.
Sidebar::~Sidebar()
{
    // A row that goes away while highlighted clears the spotlight at once.
    if (m_navigator && m_navigator->spotlightSection() && itemFor(*m_navigator->spotlightSection()))
        m_navigator->setSpotlightSection(std::nullopt);
}

void Sidebar::addSectionRow(AppSection section, const QString& title, const QString& image)
{
    auto* item = new QListWidgetItem(Symbols::icon(image), title, this);
    item->setData(kSectionRole, static_cast<int>(section));
    item->setSizeHint(QSize(0, 28));
}

void Sidebar::addHeader(const QString& title)
{
    auto* item = new QListWidgetItem(title, this);
    // Without flags the header can't be selected. It also carries no section role, which is how
    // the loops and userPicked pass it over.
    item->setFlags(Qt::NoItemFlags);
    QFont font = item->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    item->setFont(font);
    item->setSizeHint(QSize(0, 26));
}

QList<AppSection> Sidebar::rowSections() const
{
    QList<AppSection> sections;
    for (int i = 0; i < count(); ++i) {
        const QVariant value = item(i)->data(kSectionRole);
        // Validity has to be tested first: a header's missing value would convert to 0 and could
        // pass for a section.
        if (value.isValid())
            sections.append(static_cast<AppSection>(value.toInt()));
    }
    return sections;
}

QListWidgetItem* Sidebar::itemFor(AppSection section) const
{
    for (int i = 0; i < count(); ++i) {
        const QVariant value = item(i)->data(kSectionRole);
        if (value.isValid() && value.toInt() == static_cast<int>(section))
            return item(i);
    }
    return nullptr;
}

QString Sidebar::badgeText() const
{
    return itemFor(AppSection::Notifications)->data(kBadgeRole).toString();
}

qreal Sidebar::spotlightLevel(AppSection section) const
{
    const QListWidgetItem* item = itemFor(section);
    return item ? item->data(kSpotlightLevelRole).toReal() : 0;
}

QVariantAnimation* Sidebar::spotlightMotion(AppSection section) const
{
    // value() gives null for a row that has had no motion and, unlike operator[], adds no entry.
    return m_spotlightMotion.value(static_cast<int>(section));
}

std::optional<AppSection> Sidebar::highlighted() const
{
    for (AppSection section : rowSections()) {
        // Reads the target and not the painted level, so a row that is still fading out no longer
        // counts.
        if (itemFor(section)->data(kSpotlightRole).toBool())
            return section;
    }
    return std::nullopt;
}

void Sidebar::userPicked(QListWidgetItem* item)
{
    const QVariant value = item->data(kSectionRole);
    if (!value.isValid() || !m_navigator)
        return;
    // Picking a row, even the selected one, pops any insight pages.
    m_navigator->setSection(static_cast<AppSection>(value.toInt()));
    m_navigator->setInsightPath({});
}

void Sidebar::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (hasFocus()) {
        QListWidget::currentChanged(current, previous);
        return;
    }
    // A row made current or let go while the keyboard is elsewhere (as the
    // keyboard leaves): Qt would announce it as focused wherever the keyboard
    // is. Everything else the view does on a new row.
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
}

void Sidebar::focusInEvent(QFocusEvent* event)
{
    if (!currentIndex().isValid()) {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        if (!selected.isEmpty()) {
            // Without the flag, restoring the current row would pass for a pick and empty the
            // insight path. This runs before the base handler, since Qt can make a row current by
            // itself when there is none.
            const QScopedValueRollback<bool> syncing(m_syncing, true);
            selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
        }
    }
    QListWidget::focusInEvent(event);
}

void Sidebar::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // A menu over the list leaves the keyboard in it.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    // NoUpdate drops only the current row; the section's row stays selected and painted so.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void Sidebar::syncSelection()
{
    // Held while the current row moves, so that a section set elsewhere in the program doesn't
    // come back as a pick and clear the insight path.
    m_syncing = true;
    QListWidgetItem* item = itemFor(m_navigator->section());
    if (item && hasFocus()) {
        setCurrentItem(item);
    } else if (item) {
        // Selected, not current: the keyboard is elsewhere.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        selectionModel()->select(indexFromItem(item), QItemSelectionModel::ClearAndSelect);
    } else {
        // The groups section has no row: nothing is selected.
        clearSelection();
        setCurrentItem(nullptr);
    }
    m_syncing = false;
}

void Sidebar::syncBadge()
{
    const qint64 unseen = m_notifications ? m_notifications->unseenCount() : 0;
    // An empty text is what hides the pill in the delegate; a count of zero or a missing
    // notifications object gives one.
    itemFor(AppSection::Notifications)->setData(kBadgeRole, unseen > 0 ? QString::number(unseen) : QString());
}

void Sidebar::spotlightChanged()
{
    const std::optional<AppSection> spotlight = m_navigator->spotlightSection();
    const std::chrono::milliseconds duration = m_spotlightExpiring ? kSpotlightFadeOut : kSpotlightEase;
    for (AppSection section : rowSections()) {
        QListWidgetItem* item = itemFor(section);
        const bool on = spotlight == section;
        // A row whose target stays the same keeps its running motion, which a restart would
        // stretch.
        if (item->data(kSpotlightRole).toBool() == on)
            continue;
        item->setData(kSpotlightRole, on);
        moveSpotlight(section, on, duration);
    }
    // Raised on every change, a clearing included, so that earlier timers find another number and
    // do nothing. Comparing sections alone would not do: a row cleared and named again after 1 s
    // would lose its highlight 1.2 s later, when the first timer ends.
    const quint64 generation = ++m_spotlightGeneration;
    if (!spotlight || !itemFor(*spotlight))
        return;
    const AppSection section = *spotlight;
    m_delay(kSpotlight, this, [this, generation, section] {
        if (generation != m_spotlightGeneration)
            return;
        if (m_navigator && m_navigator->spotlightSection() == section) {
            // Up only during this call, so that spotlightChanged, run by the navigator's signal,
            // picks the 600 ms fade over the usual 500 ms.
            const QScopedValueRollback<bool> expiring(m_spotlightExpiring, true);
            m_navigator->setSpotlightSection(std::nullopt);
        }
    });
}

void Sidebar::moveSpotlight(AppSection section, bool on, std::chrono::milliseconds duration)
{
    // One motion per section, made on first use, owned by the list and reused. The reference
    // points into the hash, so nothing may be inserted there while this method runs.
    QVariantAnimation*& motion = m_spotlightMotion[static_cast<int>(section)];
    if (!motion) {
        motion = new QVariantAnimation(this);
        motion->setEasingCurve(DefaultMotion::kEaseOut);
        // Finds the item again at each step and writes its level, and that data change makes the
        // view repaint the row.
        connect(motion, &QVariantAnimation::valueChanged, this, [this, section](const QVariant& value) {
            if (QListWidgetItem* item = itemFor(section))
                item->setData(kSpotlightLevelRole, value.toReal());
        });
    }
    // Read first: changing a stopped motion's timing moves its value.
    const qreal from = spotlightLevel(section);
    motion->stop();
    motion->setDuration(int(duration.count()));
    // Starting from the painted level avoids a jump when the direction turns midway: a row let go
    // at 0.4 runs from 0.4 to 0, over the full duration.
    motion->setStartValue(from);
    motion->setEndValue(on ? 1.0 : 0.0);
    motion->start();
}

} // namespace pennafor
