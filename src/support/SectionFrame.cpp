#include "support/SectionFrame.h"

#include "core/AppNotices.h"
#include "core/TextRules.h"
#include "core/events/FeedSession.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/lists/LetGo.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "support/FocusOrder.h"
#include "support/GroupPicker.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellNotifications.h"
#include "support/ShellSession.h"
#include "support/WindowSearchField.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace pennafor {

namespace {

/// The bar across the top of a section. Its labelled buttons fold to icons
/// as it narrows, so the least width it asks of the window counts them folded
/// (less `foldableRoom`, what the labels shown now add): a button that comes
/// ("Clear Filters") folds labels before it takes room from the sidebar, which
/// it does only once every label is folded.
/// A title as the toolbar shows it: on one line (a group's name with a line
/// break shows a space), each character kept to its first units, as titles
/// name groups, tags and accounts.
QString shownTitle(const QString& title)
{
    return TextRules::shownCharacters(TextRules::onOneLine(title));
}

class SectionToolbar : public QWidget {
public:
    SectionToolbar(std::function<int()> foldableRoom, QWidget* parent)
        : QWidget(parent)
        , m_foldableRoom(std::move(foldableRoom))
    { }

    /// The frame that measures the labels is going: the bar asks for its width as it stands.
    void forgetLabels() { m_foldableRoom = nullptr; }

    QSize minimumSizeHint() const override
    {
        QSize least = QWidget::minimumSizeHint();
        if (m_foldableRoom)
            least.rwidth() -= m_foldableRoom();
        return least;
    }

private:
    std::function<int()> m_foldableRoom;
};

} // namespace

SectionFrame::SectionFrame(const QString& title, const ShellEnvironment& env, QWidget* parent)
    : QWidget(parent)
{
    // Screens add their toolbar items after their content: Tab follows the screen, not that order.
    FocusOrder::install();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolbar = new SectionToolbar([this] { return shownLabelsRoom(); }, this);
    m_toolbar->setObjectName(QStringLiteral("sectionToolbar"));
    auto* bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(10, 6, 10, 6);
    bar->setSpacing(8);
    m_picker = new GroupPicker(env.session, m_toolbar);
    // Titles name groups, tags and accounts: shown as typed, never as markup.
    m_title = new QLabel(shownTitle(title), m_toolbar);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_title->setFont(Typography::systemFont(15, QFont::DemiBold));
    // The desktop's subtitle under a window title: small, in the secondary label colour.
    m_subtitle = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(11), m_toolbar);
    m_subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
    m_subtitle->hide();
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    m_items = new QHBoxLayout;
    m_items->setSpacing(6);
    m_search = new WindowSearchField(env.search, env.navigator, m_toolbar);
    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(6);
    bar->addWidget(m_picker);
    bar->addLayout(titles);
    bar->addStretch();
    bar->addLayout(m_items);
    bar->addWidget(m_search);
    bar->addLayout(m_trailing);
    column->addWidget(m_toolbar);
    m_toolbar->installEventFilter(this);

    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_content, 1);

    for (QObject* source : std::initializer_list<QObject*> { env.session, env.navigator, env.notifications, env.search,
             env.appSession, env.appSession ? &env.appSession->invitations() : nullptr, env.feedSession,
             &AppNotices::instance(), QCoreApplication::instance() }) {
        if (source)
            m_liveSources.append(source);
    }
}

bool SectionFrame::event(QEvent* event)
{
    // A call the screen queued for itself before it was let go (to place
    // the keyboard, say) comes to nothing: what it would read, its
    // environment, need not outlive the screen's going.
    if (m_letGo && event->type() == QEvent::MetaCall)
        return true;
    if (event->type() == LetGo::eventType() && !m_letGo) {
        m_letGo = true;
        // Cut at once, before the next change comes: the screen itself, its
        // toolbar's picker and search field, and its stores (its widgets'
        // own links end as each is told).
        QList<QObject*> receivers { this, m_picker, m_search };
        for (QObject* child : children()) {
            if (!child->isWidgetType())
                receivers.append(child);
        }
        for (const QPointer<QObject>& source : std::as_const(m_liveSources)) {
            if (!source)
                continue;
            for (QObject* receiver : std::as_const(receivers))
                QObject::disconnect(source, nullptr, receiver, nullptr);
        }
        endLiveWork();
    }
    return QWidget::event(event);
}

QWidget* SectionFrame::contentEntry() const
{
    if (m_entry)
        return m_entry;
    for (int i = 0; i < m_content->count(); ++i) {
        if (QWidget* first = FocusKeeper::firstControl(m_content->itemAt(i)->widget()))
            return first;
    }
    return nullptr;
}

bool SectionFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_toolbar && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fitToolbar();
    return QWidget::eventFilter(watched, event);
}

SectionFrame::~SectionFrame()
{
    static_cast<SectionToolbar*>(m_toolbar)->forgetLabels();
}

int SectionFrame::labelRoom(const QToolButton* button)
{
    // A stand-in set up like the button tells, whether its label shows now or
    // not, how much the label adds.
    if (!m_probe)
        m_probe = std::make_unique<QToolButton>();
    if (m_probe->style() != button->style())
        m_probe->setStyle(button->style());
    m_probe->setFont(button->font());
    m_probe->setIconSize(button->iconSize());
    m_probe->setIcon(button->icon());
    m_probe->setText(button->text());
    m_probe->setAutoRaise(button->autoRaise());
    m_probe->setPopupMode(button->popupMode());
    m_probe->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int iconOnly = m_probe->sizeHint().width();
    m_probe->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return std::max(0, m_probe->sizeHint().width() - iconOnly);
}

QList<QToolButton*> SectionFrame::labelledButtons() const
{
    QList<QToolButton*> labelled;
    for (QToolButton* button : m_toolbar->findChildren<QToolButton*>()) {
        if (button->property("labelledInToolbar").toBool()
            || (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button->text().isEmpty()
                && !button->icon().isNull())) {
            button->setProperty("labelledInToolbar", true);
            if (button->isVisibleTo(m_toolbar))
                labelled << button;
        }
    }
    return labelled;
}

int SectionFrame::shownLabelsRoom()
{
    int room = 0;
    for (const QToolButton* button : labelledButtons()) {
        if (button->toolButtonStyle() != Qt::ToolButtonIconOnly)
            room += labelRoom(button);
    }
    return room;
}

void SectionFrame::fitToolbar()
{
    QList<QToolButton*> labelled = labelledButtons();
    // The room the bar needs with every label whole, measured whether the
    // labels show now or not, so items coming and going (a filter's "Clear")
    // fold them or bring them back by what they truly need.
    QHash<const QToolButton*, int> room;
    int excess = m_toolbar->layout()->minimumSize().width() - m_toolbar->width();
    for (const QToolButton* button : std::as_const(labelled)) {
        room.insert(button, labelRoom(button));
        if (button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            excess += room.value(button);
    }
    // Only as many labels fold as the bar lacks room for: from the right, the
    // screen's main action ("foldsLast") last of all.
    std::stable_sort(labelled.begin(), labelled.end(), [this](const QToolButton* a, const QToolButton* b) {
        const bool aLast = a->property("foldsLast").toBool();
        const bool bLast = b->property("foldsLast").toBool();
        if (aLast != bLast)
            return bLast;
        return a->mapTo(m_toolbar, QPoint()).x() > b->mapTo(m_toolbar, QPoint()).x();
    });
    for (QToolButton* button : std::as_const(labelled)) {
        const bool fold = excess > 0;
        if (fold) {
            excess -= room.value(button);
            // The label stays reachable as the button's tooltip.
            if (button->toolTip().isEmpty())
                button->setToolTip(shownButtonText(button->text()));
        }
        const auto style = fold ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
        if (button->toolButtonStyle() != style)
            button->setToolButtonStyle(style);
    }
}

QString SectionFrame::title() const
{
    return m_title->text();
}

void SectionFrame::setTitle(const QString& title)
{
    m_title->setText(shownTitle(title));
    for (const QPointer<QWidget>& widget : std::as_const(m_namedAfterTitle)) {
        if (widget)
            widget->setAccessibleName(spokenText(m_title->text()));
    }
}

void SectionFrame::nameAfterTitle(QWidget* widget)
{
    widget->setAccessibleName(spokenText(m_title->text()));
    m_namedAfterTitle.append(widget);
}

QString SectionFrame::subtitle() const
{
    return m_subtitle->text();
}

void SectionFrame::setSubtitle(const QString& subtitle)
{
    // The Overview's names the group.
    m_subtitle->setText(TextRules::shownCharacters(subtitle));
    m_subtitle->setVisible(!subtitle.isEmpty());
}

EmptySectionFrame::EmptySectionFrame(const QString& title, const ShellEnvironment& env, QWidget* parent)
    : SectionFrame(title, env, parent)
{
    auto* label = new QLabel(title, this);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("emptySectionTitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Typography::systemFont(20, QFont::DemiBold));
    label->setForegroundRole(QPalette::PlaceholderText);
    contentLayout()->addWidget(label, 1);
}

} // namespace pennafor
