#include "features/EventEditor/TagField.h"

#include "core/FuzzySearch.h"
#include "design/FlowLayout.h"
#include "design/TagView.h"
#include "features/Inventory/TagKindPicker.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

TagField::TagField(QList<TagDTO> tags, QSet<QString> selected, bool canCreate, Create onCreate, QWidget* parent)
    : QWidget(parent)
    , m_tags(std::move(tags))
    , m_selected(std::move(selected))
    , m_canCreate(canCreate)
    , m_onCreate(std::move(onCreate))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* chipsHost = new QWidget(this);
    m_chips = new FlowLayout(6, chipsHost);
    column->addWidget(chipsHost);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Search tags"));
    m_search->setClearButtonEnabled(true);
    auto* completer = new QCompleter(new QStringListModel(this), m_search);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_search->setCompleter(completer);
    connect(m_search, &QLineEdit::textEdited, this, [this, completer] {
        QStringList names;
        for (const TagDTO& t : unselected())
            names << t.name;
        static_cast<QStringListModel*>(completer->model())->setStringList(names);
    });
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& name) {
        for (const TagDTO& t : unselected()) {
            if (t.name == name) {
                choose(t.id);
                break;
            }
        }
        m_search->clear();
    });
    connect(m_search, &QLineEdit::returnPressed, this, &TagField::chooseFirstMatch);
    row->addWidget(m_search, 1);
    m_browse = new QToolButton(this);
    m_browse->setText(tr("Browse all tags"));
    connect(m_browse, &QToolButton::clicked, this, &TagField::showBrowseMenu);
    row->addWidget(m_browse);
    column->addLayout(row);
    m_create = new QPushButton(this);
    m_create->setObjectName(QStringLiteral("createTag"));
    m_create->setFlat(true);
    column->addWidget(m_create);
    m_kind = new TagKindPicker(TagKind::Category, this);
    column->addWidget(m_kind);
    connect(m_create, &QPushButton::clicked, this, [this] { createFromQuery(); });
    connect(m_search, &QLineEdit::textChanged, this, &TagField::refreshCreation);
    rebuildChips();
    refreshCreation();
}

void TagField::setSelected(const QSet<QString>& ids)
{
    if (ids == m_selected)
        return;
    m_selected = ids;
    rebuildChips();
    Q_EMIT selectedChanged(m_selected);
}

void TagField::setTags(QList<TagDTO> tags)
{
    m_tags = std::move(tags);
    rebuildChips();
    refreshCreation();
}

QList<TagDTO> TagField::unselected() const
{
    QList<TagDTO> list;
    for (const TagDTO& t : m_tags) {
        if (!m_selected.contains(t.id))
            list << t;
    }
    // Plain code-point order of the composed names: "Apple" before "apple".
    std::stable_sort(list.begin(), list.end(), [](const TagDTO& a, const TagDTO& b) {
        return a.name.normalized(QString::NormalizationForm_C) < b.name.normalized(QString::NormalizationForm_C);
    });
    return list;
}

QList<TagDTO> TagField::matches(const QString& query) const
{
    return FuzzySearch::filter(unselected(), query, [](const TagDTO& t) { return t.name; }).mid(0, maxMatches);
}

bool TagField::canCreateCurrent() const
{
    const QString name = m_search->text().trimmed();
    if (!m_canCreate || !m_onCreate || name.isEmpty())
        return false;
    const QString folded = FuzzySearch::normalize(name);
    return std::none_of(
        m_tags.begin(), m_tags.end(), [&](const TagDTO& t) { return FuzzySearch::normalize(t.name) == folded; });
}

void TagField::refreshCreation()
{
    const bool offer = canCreateCurrent();
    m_create->setVisible(offer);
    m_kind->setVisible(offer);
    m_create->setEnabled(!m_creating);
    if (offer)
        m_create->setText(tr("Create “%1”").arg(m_search->text().trimmed()));
    else if (m_kind->kind() != TagKind::Category)
        m_kind->setKind(TagKind::Category);
}

QCoro::Task<> TagField::createFromQuery()
{
    // One creation at a time: a second Return while the first runs must not make a twin.
    if (!m_onCreate || m_creating || !canCreateCurrent())
        co_return;
    const QString name = m_search->text().trimmed();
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
    if (!known || m_selected.contains(id))
        return;
    QSet<QString> next = m_selected;
    next.insert(id);
    setSelected(next);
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
    const QString query = m_search->text().trimmed();
    if (query.isEmpty())
        return;
    const QList<TagDTO> found = matches(query);
    if (!found.isEmpty()) {
        choose(found.first().id);
        m_search->clear();
    } else if (canCreateCurrent()) {
        createFromQuery();
    }
}

void TagField::showBrowseMenu()
{
    QMenu menu(this);
    for (const TagDTO& t : unselected()) {
        const TagView::MenuLabel label = TagView::menuLabel(t.name, t.id);
        const QString id = t.id;
        menu.addAction(label.icon, QString(label.title).replace(QLatin1Char('&'), QLatin1String("&&")), this,
            [this, id] { choose(id); });
    }
    if (menu.isEmpty())
        menu.addAction(tr("No more tags"))->setEnabled(false);
    menu.exec(m_browse->mapToGlobal(QPoint(0, m_browse->height())));
}

void TagField::rebuildChips()
{
    m_chips->clear();
    // Chosen tags in the group's tag order; ids of unknown tags stay chosen but unseen.
    for (const TagDTO& t : m_tags) {
        if (!m_selected.contains(t.id))
            continue;
        auto* chip = new QWidget;
        auto* h = new QHBoxLayout(chip);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(1);
        h->addWidget(new TagView(t.name, TagView::Options { t.id }, chip));
        auto* x = new QToolButton(chip);
        x->setText(QStringLiteral("×"));
        x->setAutoRaise(true);
        x->setToolTip(tr("Remove %1").arg(t.name));
        x->setObjectName(QStringLiteral("remove-") + t.id);
        const QString id = t.id;
        connect(x, &QToolButton::clicked, this, [this, id] { remove(id); });
        h->addWidget(x);
        m_chips->addWidget(chip);
    }
    m_chips->parentWidget()->setVisible(m_chips->count() > 0);
    updateGeometry();
}

} // namespace pennafor
