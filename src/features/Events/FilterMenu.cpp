#include "features/Events/FilterMenu.h"

#include "design/kit/LinkButton.h"
#include "design/kit/Popover.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/records/TagView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Events/FilterOptionToggle.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

FilterMenu::FilterMenu(
    const QString& title, const QString& systemImage, Read read, Write write, Kind kind, QWidget* parent)
    : ToolbarButton(parent)
    , m_title(title)
    , m_symbol(systemImage)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_kind(kind)
{
    setToolTip(tr("Filter by %1").arg(title.toLower()));
    connect(this, &QToolButton::clicked, this, &FilterMenu::openPopup);
    refresh();
}

void FilterMenu::setOptions(QList<Option> options)
{
    m_options = std::move(options);
    setEnabled(!m_options.isEmpty());
}

void FilterMenu::refresh()
{
    const qsizetype n = m_read().size();
    setText(n == 0 ? m_title : m_title + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'));
    // A new icon lays the toolbar out again: the events screen refreshes
    // these buttons with every change of its rows.
    const QString symbol = n == 0 ? m_symbol : m_symbol + QStringLiteral(".fill");
    if (symbol != m_shownSymbol) {
        m_shownSymbol = symbol;
        setSymbol(symbol);
    }
}

void FilterMenu::openPopup()
{
    if (m_popup)
        m_popup->close();
    auto* popup = new Popover(this);
    popup->setObjectName(QStringLiteral("filterPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 6);
    auto* title = new TokenLabel(m_title, Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), popup);
    title->setObjectName(QStringLiteral("filterTitle"));
    header->addWidget(title);
    header->addStretch();
    auto* clear = new LinkButton(tr("Clear"), 11, popup);
    clear->setSymbol(QStringLiteral("xmark.circle"));
    clear->setObjectName(QStringLiteral("filterClear"));
    // Its room is kept while it is hidden, so the list below never moves under
    // the pointer when the first check brings it.
    QSizePolicy keepRoom = clear->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    clear->setSizePolicy(keepRoom);
    clear->setVisible(!m_read().isEmpty());
    header->addWidget(clear);
    column->addLayout(header);
    column->addWidget(new SeparatorLine(Qt::Horizontal, popup));

    auto* scroll = new QScrollArea(popup);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab reaches all it holds
    scroll->setWidgetResizable(true);
    // The rows narrow to the view, long names cut: the list never scrolls sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(10 + 2, 10, 10 + 2, 10); // each toggle has 2 more at its sides
    rows->setSpacing(2);
    QList<FilterOptionToggle*> boxes;
    for (const Option& option : m_options) {
        auto* box
            = new FilterOptionToggle(option.name, m_kind == Kind::Tags ? std::optional(option.id) : std::nullopt, list);
        box->setObjectName(QStringLiteral("option:") + option.id);
        box->setChecked(m_read().contains(option.id));
        connect(box, &QCheckBox::toggled, this, [this, id = option.id, clear](bool on) {
            QSet<QString> ids = m_read();
            if (on)
                ids.insert(id);
            else
                ids.remove(id);
            m_write(ids);
            refresh();
            clear->setVisible(!ids.isEmpty());
        });
        rows->addWidget(box);
        boxes.append(box);
    }
    const bool anyIcon = std::any_of(
        boxes.cbegin(), boxes.cend(), [](const FilterOptionToggle* b) { return b->tagView() && b->tagView()->icon(); });
    for (FilterOptionToggle* b : std::as_const(boxes))
        b->setIconRoom(anyIcon);
    rows->addStretch();
    scroll->setWidget(list);
    Popover::showPanelThrough(scroll);
    // The list's own height up to 340, not the scroll area's hint, which Qt caps
    // at a few lines; the popup grows around it.
    scroll->setFixedSize(250, std::min(340, list->sizeHint().height()));
    column->addWidget(scroll);
    connect(clear, &QPushButton::clicked, this, [this, boxes, clear] {
        m_write({});
        for (FilterOptionToggle* b : boxes) {
            const QSignalBlocker quiet(b);
            b->setChecked(false);
        }
        refresh();
        clear->hide();
    });
    m_popup = popup;
    // Into its first option, where a reader hears what the list holds.
    popup->open(this, Popover::Edge::Bottom, boxes.isEmpty() ? nullptr : boxes.first());
}

} // namespace pennafor
