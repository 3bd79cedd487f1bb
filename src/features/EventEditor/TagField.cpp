#include "features/EventEditor/TagField.h"

#include "core/FuzzySearch.h"
#include "core/TextRules.h"
#include "design/keyboard/DisclosureAccessible.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/FocusRing.h"
#include "design/kit/PickerRow.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/FlowLayout.h"
#include "design/lists/KeyedRows.h"
#include "design/records/TagView.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/TagKindPicker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

// A tag chip: a TagView on a rounded fill, the whole chip one button. The
// fill resolves when painted. Every chip is reached with Tab, reads its tag
// and is pressed with Space; a click leaves the focus where it was.
class ChipButton : public QPushButton {
public:
    ChipButton(const TagDTO& tag, ThemeColor fill, std::optional<ThemeColor> mark, QWidget* parent)
        : QPushButton(parent)
        , m_fill(std::move(fill))
        , m_mark(std::move(mark))
    {
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(tag.name);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 3, m_mark ? 6 + 4 + 7 : 6, 3);
        row->setSpacing(4);
        auto* view = new TagView(tag.name, TagView::Options { tag.id, TagView::Flavor::Label, 10 }, this);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(view);
        setFixedSize(row->sizeHint());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        QColor fill = m_fill.resolve(this);
        if (isDown())
            fill = fill.darker(110);
        painter.fillPath(shape, fill);
        if (m_mark) {
            const QRectF x(width() - 6 - 7, (height() - 7) / 2.0, 7, 7);
            Symbols::paint(painter, QStringLiteral("xmark"), x, m_mark->resolve(this));
        }
        if (FocusRing::shows(this))
            FocusRing::paint(painter, rect(), 5, this);
    }

private:
    ThemeColor m_fill;
    std::optional<ThemeColor> m_mark;
};

/// A chip of a tag not chosen: its tag in the secondary label colour of `host`'s appearance.
void quieten(QWidget* chip, const QWidget* host)
{
    const QColor secondary = Theme::secondaryLabel().resolve(host);
    QPalette quiet = chip->palette();
    quiet.setColor(QPalette::WindowText, secondary);
    quiet.setColor(QPalette::Text, secondary);
    chip->setPalette(quiet);
}

void takeNoFocus(QWidget* root)
{
    root->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
}

bool byName(const TagDTO& a, const TagDTO& b)
{
    // Plain code-point order of the composed names: "Apple" before "apple".
    return TextRules::compareCodePoints(a.name, b.name) < 0;
}

// Tab and the Unicode space separators; line breaks stay.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

TagField::TagField(QList<TagDTO> tags, QSet<QString> selected, bool canCreate, Create onCreate, QWidget* parent)
    : QWidget(parent)
    , m_tags(std::move(tags))
    , m_selected(std::move(selected))
    , m_canCreate(canCreate)
    , m_onCreate(std::move(onCreate))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_chipsHost = new QWidget(this);
    m_chips = new FlowLayout(6, m_chipsHost);
    column->addWidget(m_chipsHost);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("tagSearch"));
    m_search->setPlaceholderText(tr("Search tags…"));
    // Its prompt is the only title it has.
    m_search->setAccessibleName(m_search->placeholderText());
    setSmallControlSize(m_search);
    m_search->installEventFilter(this);
    column->addWidget(m_search);

    auto* browse = new BorderlessButton(this);
    browse->setTint(Theme::secondaryLabel());
    m_browse = browse;
    m_browse->setObjectName(QStringLiteral("browseAllTags"));
    m_browse->setText(tr("Browse all tags"));
    m_browse->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    readAsDisclosure(m_browse);
    m_browse->setFont(Typography::systemFont(11));
    column->addWidget(m_browse, 0, Qt::AlignLeft);
    m_browseHost = new QWidget(this);
    auto* browseColumn = new QVBoxLayout(m_browseHost);
    browseColumn->setContentsMargins(0, 4, 0, 0);
    auto* browseChips = new QWidget(m_browseHost);
    m_browseFlow = new FlowLayout(6, browseChips);
    browseColumn->addWidget(browseChips);
    m_allSelected
        = new TokenLabel(tr("All tags selected"), Theme::tertiaryLabel(), Typography::systemFont(11), m_browseHost);
    browseColumn->addWidget(m_allSelected);
    column->addWidget(m_browseHost);

    // The results panel lives in the window so it can reach past this field;
    // it is made at once so its controls exist, and placed when it shows.
    m_results = new PopoverPanel(this);
    m_results->setObjectName(QStringLiteral("tagResults"));
    m_resultColumn = new QVBoxLayout(m_results);
    m_resultColumn->setContentsMargins(8, 8, 8, 8);
    m_resultColumn->setSpacing(2);
    m_resultsHost = new QWidget(m_results);
    auto* matchRows = new QVBoxLayout(m_resultsHost);
    matchRows->setContentsMargins(0, 0, 0, 0);
    matchRows->setSpacing(2);
    m_resultRowsByTag = std::make_unique<KeyedRows<TagDTO>>(
        matchRows, [](const TagDTO& tag) { return tag.id; }, [this](const TagDTO& tag) { return resultRow(tag); });
    m_resultColumn->addWidget(m_resultsHost);
    m_createDivider = new SeparatorLine(Qt::Horizontal, m_results);
    m_resultColumn->addWidget(m_createDivider);
    m_create = new PickerRow(m_results);
    m_create->setObjectName(QStringLiteral("createTag"));
    m_create->line()->setSpacing(6);
    m_create->addToLine(new SymbolView(QStringLiteral("plus.circle.fill"), Theme::accent(), 10, m_create));
    m_createTitle = new TokenLabel(QString(), Theme::label(), Typography::systemFont(12), m_create);
    m_createTitle->setElided(true);
    m_create->addToLine(m_createTitle, 1);
    m_resultColumn->addWidget(m_create);
    m_kind = new TagKindPicker(TagKind::Category, m_results);
    m_kind->setFont(Typography::systemFont(12));
    m_kind->setSmall(true);
    m_resultColumn->addSpacing(6);
    m_resultColumn->addWidget(m_kind);
    takeNoFocus(m_results);
    m_results->hide();

    connect(m_browse, &QToolButton::clicked, this, [this] { setBrowseExpanded(!m_browseAll); });
    connect(m_create, &QAbstractButton::clicked, this, [this] { createFromQuery(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        refreshCreation();
        refreshResults();
    });
    rebuildChips();
    rebuildBrowse();
    setBrowseExpanded(false);
    refreshCreation();
}

TagField::~TagField()
{
    delete m_results.data(); // it may live in the window, not under this field
}

QString TagField::trimmedQuery() const
{
    const QString text = m_search->text();
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

void TagField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // A short list starts open; after that only the user folds it.
        if (m_tags.size() <= browseOpenUpTo)
            setBrowseExpanded(true);
    }
}

void TagField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // The same chips in the new colours: a rebuild would take the keyboard off the one it is on.
        for (QPushButton* chip : std::as_const(m_browseChips))
            quieten(chip, this);
    }
}

void TagField::setBrowseExpanded(bool expanded)
{
    m_browseAll = expanded;
    setDisclosed(m_browse, expanded);
    m_browse->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_browseHost->setVisible(expanded);
    updateGeometry();
}

void TagField::setSelected(const QSet<QString>& ids)
{
    if (ids == m_selected)
        return;
    m_selected = ids;
    rebuildChips();
    rebuildBrowse();
    refreshResults();
    Q_EMIT selectedChanged(m_selected);
}

void TagField::setTags(QList<TagDTO> tags)
{
    m_tags = std::move(tags);
    rebuildChips();
    rebuildBrowse();
    refreshCreation();
    refreshResults();
}

QList<TagDTO> TagField::selectedTags() const
{
    QList<TagDTO> list;
    for (const TagDTO& t : m_tags) {
        if (m_selected.contains(t.id))
            list << t;
    }
    std::stable_sort(list.begin(), list.end(), byName);
    return list;
}

QList<TagDTO> TagField::unselected() const
{
    QList<TagDTO> list;
    for (const TagDTO& t : m_tags) {
        if (!m_selected.contains(t.id))
            list << t;
    }
    std::stable_sort(list.begin(), list.end(), byName);
    return list;
}

QList<TagDTO> TagField::matches(const QString& query) const
{
    return FuzzySearch::filter(unselected(), query, [](const TagDTO& t) { return t.name; }).mid(0, maxMatches);
}

bool TagField::canCreateCurrent() const
{
    const QString name = trimmedQuery();
    if (!m_canCreate || !m_onCreate || name.isEmpty())
        return false;
    const QString folded = FuzzySearch::normalize(name);
    return std::none_of(
        m_tags.begin(), m_tags.end(), [&](const TagDTO& t) { return FuzzySearch::normalize(t.name) == folded; });
}

bool TagField::resultsShown() const
{
    return m_results && m_results->isVisible();
}

void TagField::refreshCreation()
{
    const bool offer = canCreateCurrent();
    m_create->setVisible(offer);
    m_kind->setVisible(offer);
    m_create->setEnabled(!m_creating);
    if (offer) {
        // Named before its text changes, and only when the words do, so that
        // a reader hears the new words once.
        if (const QString text = tr("Create “%1”").arg(TextRules::isolated(trimmedQuery())); m_create->text() != text) {
            m_create->setAccessibleName(spokenText(text));
            m_create->setText(text);
            m_createTitle->setText(text);
        }
    } else if (m_kind->kind() != TagKind::Category)
        m_kind->setKind(TagKind::Category);
}

void TagField::refreshResults()
{
    if (!m_results)
        return;
    const QList<TagDTO> found = matches(m_search->text());
    const bool offer = canCreateCurrent();
    const bool shown = m_search->hasFocus() && (!found.isEmpty() || offer);
    if (!shown) {
        m_results->hide();
        return;
    }
    m_resultRowsByTag->sync(found);
    m_resultRows.clear();
    for (const QString& id : m_resultRowsByTag->keys())
        m_resultRows << static_cast<PickerRow*>(m_resultRowsByTag->row(id));
    m_resultsHost->setVisible(!found.isEmpty());
    m_createDivider->setVisible(offer && !found.isEmpty());
    placeResults();
    m_results->raise();
    m_results->show();
}

PickerRow* TagField::resultRow(const TagDTO& tag)
{
    auto* row = new PickerRow(m_resultsHost);
    row->setObjectName(QStringLiteral("tagResult"));
    row->setAccessibleName(tag.name);
    row->line()->setSpacing(6);
    row->addToLine(new SymbolView(QStringLiteral("plus"), Theme::accent(), 9, row));
    row->addToLine(new TagView(tag.name, TagView::Options { tag.id, TagView::Flavor::Option, 12 }, row));
    row->line()->addStretch(1);
    // The keyboard stays in the search field, which closes the list as it leaves.
    row->setFocusPolicy(Qt::NoFocus);
    connect(row, &QAbstractButton::clicked, this, [this, id = tag.id] { choose(id); });
    // The panel may already show (the query grew by a letter): a new child of a shown
    // widget stays hidden until shown, and the layout would size the panel without it.
    row->show();
    return row;
}

void TagField::placeResults()
{
    QWidget* host = window();
    if (m_results->parentWidget() != host) {
        m_results->setParent(host);
        takeNoFocus(m_results);
    }
    // Sized from its rows as they are now: the panel was hidden while they changed,
    // so its layout is brought up to date first.
    // The matches' own column first: the panel's asks it for its size.
    for (QLayout* layout : { m_resultsHost->layout(), m_results->layout() }) {
        layout->invalidate();
        layout->activate();
    }
    QLayout* column = m_results->layout();
    const bool wide = m_canCreate && m_onCreate;
    const int width = wide ? 300 : std::max(220, column->totalSizeHint().width());
    const int wanted
        = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
    const int height = std::max(wanted, column->totalMinimumSize().height());
    // Below the field, or above it when the window has no room below; inside the window.
    m_results->placeBeside(m_search, QSize(width, height));
}

bool TagField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            refreshResults();
            break;
        case QEvent::ShortcutOverride: {
            // Escape closes the results before the sheet's Cancel sees it.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && resultsShown()) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && resultsShown()) {
                m_search->clear(); // dismissing the results empties the search
                return true;
            }
            // Return picks or creates here and never reaches the sheet's default button.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                chooseFirstMatch();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> TagField::createFromQuery()
{
    // One creation at a time: a second Return while the first runs must not make a twin.
    if (!m_onCreate || m_creating || !canCreateCurrent())
        co_return;
    const QString name = trimmedQuery();
    const TagKind kind = m_kind->kind();
    m_creating = true;
    refreshCreation();
    QPointer<TagField> self(this);
    const std::optional<QString> id = co_await m_onCreate(name, kind);
    if (!self)
        co_return;
    m_creating = false;
    if (id) {
        QSet<QString> next = m_selected;
        next.insert(*id);
        setSelected(next);
        m_search->clear();
    }
    refreshCreation();
}

void TagField::choose(const QString& id)
{
    const bool known = std::any_of(m_tags.begin(), m_tags.end(), [&](const TagDTO& t) { return t.id == id; });
    if (!known)
        return;
    QSet<QString> next = m_selected;
    next.insert(id);
    setSelected(next);
    m_search->clear();
}

void TagField::remove(const QString& id)
{
    if (!m_selected.contains(id))
        return;
    QSet<QString> next = m_selected;
    next.remove(id);
    setSelected(next);
}

void TagField::chooseFirstMatch()
{
    const QList<TagDTO> found = matches(m_search->text());
    if (!found.isEmpty())
        choose(found.first().id);
    else if (canCreateCurrent())
        createFromQuery();
}

void TagField::rebuildChips()
{
    // The keyboard stays in the chips, on the one that takes a removed one's
    // place; after the last, on the search field below.
    const FocusKeeper keepFocus(m_chipsHost);
    m_chips->clear();
    m_selectedChips.clear();
    for (const TagDTO& t : selectedTags()) {
        const Theme::TagVariant& variant = Theme::tagVariant(t.name);
        auto* chip = new ChipButton(t, variant.background, variant.foreground, m_chipsHost);
        chip->setObjectName(QStringLiteral("remove-") + t.id);
        chip->setToolTip(tr("Remove tag"));
        const QString id = t.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { remove(id); });
        m_chips->addWidget(chip);
        m_selectedChips << chip;
    }
    m_chipsHost->setVisible(!m_selected.isEmpty());
    updateGeometry();
}

void TagField::rebuildBrowse()
{
    // As with the chosen chips: the keyboard stays in the chips, on the one
    // that takes an added one's place, so several tags go in a row.
    const FocusKeeper keepFocus(m_browseHost);
    m_browseFlow->clear();
    m_browseChips.clear();
    const QList<TagDTO> rest = unselected();
    for (const TagDTO& t : rest) {
        auto* chip = new ChipButton(t, Theme::subtleFill(), std::nullopt, m_browseFlow->parentWidget());
        chip->setObjectName(QStringLiteral("add-") + t.id);
        quieten(chip, this);
        const QString id = t.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { choose(id); });
        m_browseFlow->addWidget(chip);
        m_browseChips << chip;
    }
    m_browseFlow->parentWidget()->setVisible(!rest.isEmpty());
    m_allSelected->setVisible(rest.isEmpty());
    updateGeometry();
}

} // namespace pennafor
