#include "features/EventEditor/TagCombinationsBanner.h"

#include "core/session/Session.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/PlainButton.h"
#include "design/kit/TokenLabel.h"
#include "design/records/TagChips.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/EventEditor/EventEditorModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {

constexpr int kLimit = 4;

// "chevron.down", turned half a circle while the list is open.
class Chevron : public QWidget {
public:
    explicit Chevron(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(8, 8);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setTurned(bool turned)
    {
        if (turned != m_turned) {
            m_turned = turned;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        if (m_turned)
            painter.rotate(180);
        Symbols::paint(
            painter, QStringLiteral("chevron.down"), QRectF(-4, -4, 8, 8), Theme::secondaryLabel().resolve(this));
    }

private:
    bool m_turned = false;
};

QStringList namesOf(const Session& session, const QStringList& ids)
{
    return session.tagNames(ids);
}

} // namespace

QWidget* tagChipRow(const QStringList& names, int limit, QWidget* parent)
{
    auto* row = new TagChips(names, limit, parent);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

TagCombinationsBanner::TagCombinationsBanner(EventEditorModel& model, Session& session, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_session(session)
    , m_chips(new QWidget(this))
    , m_use(new QPushButton(Symbols::icon(QStringLiteral("checkmark.circle")), tr("Use These"), this))
    , m_flavours(new QPushButton(this))
    , m_status(new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(10.5), this))
    , m_spinner(new BusySpinner(BusySpinner::Size::Small, this))
    , m_list(new QWidget(this))
    , m_listColumn(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("tagBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new SymbolView(QStringLiteral("sparkles"), Theme::accent(), 10, this));
    top->addWidget(new TokenLabel(tr("Last used:"), Theme::secondaryLabel(), Typography::systemFont(11), this));
    auto* chipsLayout = new QHBoxLayout(m_chips);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_chips);
    top->addSpacing(8);
    top->addStretch(1);
    m_use->setObjectName(QStringLiteral("useTheseTags"));
    setSmallControlSize(m_use);
    top->addWidget(m_use);
    m_flavours->setObjectName(QStringLiteral("flavours"));
    m_flavours->setAccessibleName(tr("Flavours"));
    setSmallControlSize(m_flavours);
    auto* flavoursLabel = new QHBoxLayout(m_flavours);
    flavoursLabel->setContentsMargins(10, 0, 10, 0);
    flavoursLabel->setSpacing(3);
    auto* flavoursText = new TokenLabel(tr("Flavours"), Theme::label(), Typography::systemFont(11), m_flavours);
    flavoursText->setAttribute(Qt::WA_TransparentForMouseEvents);
    flavoursLabel->addWidget(flavoursText);
    m_chevron = new Chevron(m_flavours);
    flavoursLabel->addWidget(m_chevron);
    m_flavours->setMinimumWidth(flavoursLabel->sizeHint().width());
    top->addWidget(m_flavours);
    column->addLayout(top);
    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    m_spinner->setObjectName(QStringLiteral("combinationsSpinner"));
    status->addWidget(m_spinner);
    status->addWidget(m_status, 1);
    column->addLayout(status);
    m_listColumn->setContentsMargins(0, 2, 0, 0);
    m_listColumn->setSpacing(3);
    column->addWidget(m_list);

    connect(m_use, &QPushButton::clicked, this, [this] { m_model.useSuggestionTags(); });
    connect(m_flavours, &QPushButton::clicked, this, [this] { m_model.toggleFlavours(); });
    sync();
}

void TagCombinationsBanner::sync()
{
    const auto suggestion = m_model.tagSuggestion();
    const bool shown = suggestion && m_model.showTagBanner(*suggestion);
    setVisible(shown);
    if (!shown)
        return;
    const QStringList names = namesOf(m_session, suggestion->tagIds);
    if (names != m_shownNames || m_chips->layout()->count() == 0) {
        m_shownNames = names;
        QLayout* chips = m_chips->layout();
        while (QLayoutItem* item = chips->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        chips->addWidget(tagChipRow(names, kLimit, m_chips));
    }
    const QSet<QString> remembered(suggestion->tagIds.begin(), suggestion->tagIds.end());
    m_use->setVisible(remembered != m_model.selectedTags());
    const bool combinations = m_model.tagFlavoursEnabled();
    m_flavours->setVisible(combinations);
    const bool open = combinations && m_model.flavoursOpen();
    static_cast<Chevron*>(m_chevron)->setTurned(open);
    const auto& flavours = m_model.flavours();
    const bool loading = open && m_model.flavoursLoading() && !flavours;
    m_spinner->setVisible(loading);
    if (loading) {
        m_status->setText(tr("Loading combinations…"));
        m_status->show();
    } else if (open && flavours && flavours->isEmpty()) {
        m_status->setText(tr("No tag combinations recorded for this subject yet."));
        m_status->show();
    } else {
        m_status->hide();
    }
    m_list->setVisible(open && flavours && !flavours->isEmpty());
    if (m_list->isVisibleTo(this))
        rebuildList();
}

void TagCombinationsBanner::rebuildList()
{
    const QList<TagFlavourDTO> all = m_model.flavours().value_or(QList<TagFlavourDTO> {});
    const QList<TagFlavourDTO> shown = all.mid(0, EventEditorModel::flavoursShown);
    QStringList keys;
    for (const auto& f : shown)
        keys << f.id() + QLatin1Char('#') + QString::number(f.usageCount);
    if (keys == m_shownFlavours)
        return;
    m_shownFlavours = keys;
    for (QPushButton* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    for (const TagFlavourDTO& flavour : shown) {
        auto* row = new PlainButton(m_list);
        row->setObjectName(QStringLiteral("flavour"));
        row->setToolTip(tr("Apply this combination"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 1, 0, 1);
        h->setSpacing(8);
        h->addWidget(tagChipRow(namesOf(m_session, flavour.tagIds), kLimit, row));
        h->addStretch(1);
        auto* count = new TokenLabel(
            tr("×%1").arg(flavour.usageCount), Theme::quaternaryLabel(), Typography::systemFont(10), row);
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(count);
        row->setMinimumHeight(h->sizeHint().height());
        connect(row, &QPushButton::clicked, this, [this, flavour] { m_model.applyFlavour(flavour); });
        m_listColumn->addWidget(row);
        m_rows << row;
    }
}

void TagCombinationsBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = Theme::accent().resolve(this);
    wash.setAlphaF(0.06);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, wash);
}

} // namespace pennafor
