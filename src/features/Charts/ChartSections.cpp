/*
 * Keeps a column of chart sections in step with the store. `sectionInputsOf` takes a snapshot of
 * what each section reads; `due` compares it with what is shown, and `update` does the same and
 * acts on it. For each section whose inputs differ, `update` first offers the new figures to the
 * existing widget through `take` and builds a new one only if that is refused. Sections are
 * handled from the top down, since each is placed by the position of the one above it. `clear`
 * empties the column, after which `update` can fill it again.
 */
#include "features/Charts/ChartSections.h"

#include "core/charts/ChartsStore.h"
#include "design/layout/AdaptiveBoxLayout.h"
#include "features/Charts/CashflowSection.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/KeptSection.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/MonthsSection.h"
#include "features/Charts/PulseSection.h"
#include "support/AppSection.h"
#include "support/Navigator.h"

#include <QPointer>

namespace pennafor {

namespace {

// What each section is built from: a change that leaves a section's inputs
// equal leaves the section as it is.

struct PulseInputs {
    std::optional<OverviewReportDTO> overview;
    std::optional<IncomeReportDTO> income;
    // The patterns section reads this report too, so a new one can make both sections due.
    std::optional<PatternsReportDTO> patterns;
    bool operator==(const PulseInputs&) const = default;
};

/// The cashflow's and the months'.
struct FlowInputs {
    std::optional<FlowReportDTO> flow;
    bool operator==(const FlowInputs&) const = default;
};

// The store's refreshing state is missing from these inputs, as from the pulse's and the flow's,
// so a refresh that brings equal reports leaves those sections alone.
struct CategoriesInputs {
    std::optional<OverviewReportDTO> overview;
    std::optional<QString> selectedTagID;
    QList<TagDTO> tags;
    bool tagMenu = true;
    CategoriesSection::Mode mode = CategoriesSection::Mode::Bars;
    bool operator==(const CategoriesInputs&) const = default;
};

/// Everything every section reads, as the store and the host have it now.
struct SectionInputs {
    PulseInputs pulse;
    FlowInputs flow;
    CategoriesInputs categories;
    // Empty means that no drill-down belongs in the column, and one still shown is taken away;
    // `patterns` below works the same way.
    std::optional<TagDrilldown::Basis> drilldown;
    std::optional<PatternsReportDTO> patterns;
};

// The braces fill the structs by position, so the order here must follow the order of their
// fields.
SectionInputs sectionInputsOf(const ChartsStore& s, const ChartSections::Context& context)
{
    return { { s.overview(), s.income(), s.patterns() }, { s.flow() },
        { s.overview(), s.selectedTagID(), context.tags, context.tagMenu, context.mode },
        TagDrilldown::Basis::ofStore(s, context.members, context.tags), s.patterns() };
}

/// A tag's drill-down shows at once when new; while the tag loads again it
/// waits for the report.
bool drilldownDueFor(const KeptSection<TagDrilldown::Basis>& shown, const TagDrilldown::Basis& basis, bool loading)
{
    // With no widget the answer is yes, even during a load. With one, a changed basis counts only
    // after loading ends: changed and loading gives false, changed and loaded gives true.
    return !shown.widget() || (!loading && shown.differs(basis));
}

} // namespace

struct ChartSections::Kept {
    KeptSection<PulseInputs> pulse;
    KeptSection<FlowInputs> cashflow;
    KeptSection<CategoriesInputs> categories;
    KeptSection<FlowInputs> months;
    KeptSection<TagDrilldown::Basis> drilldown;
    KeptSection<PatternsReportDTO> patterns;
    // Becomes null by itself if the row is destroyed along with its parent, and `update` then
    // makes another.
    QPointer<QWidget> categoriesRow;
};

// Builds nothing yet; the first `update` does. The store and the column are held by reference and
// must outlive this object.
ChartSections::ChartSections(const ChartsStore& store, QBoxLayout& column, QWidget* parent, const Session* session,
    FeedSession* feedSession, Actions actions)
    : m_store(store)
    , m_column(column)
    , m_parent(parent)
    , m_session(session)
    , m_feedSession(feedSession)
    , m_actions(std::move(actions))
    , m_kept(std::make_unique<Kept>())
{ }

// Defined here, where `Kept` is complete, because the `unique_ptr` needs the full type to delete
// it.
ChartSections::~ChartSections() = default;

// Repeats the conditions that `update` acts on, so the two must change together. True does not
// mean that a widget will be built: the section may still take its figures in place.
bool ChartSections::due(const Context& context) const
{
    const Kept& k = *m_kept;
    const SectionInputs in = sectionInputsOf(m_store, context);
    // Without a basis there is work only if a drill-down is still there to remove.
    const bool drilldownDue = in.drilldown ? drilldownDueFor(k.drilldown, *in.drilldown, m_store.tagLoading())
                                           : k.drilldown.widget() != nullptr;
    const bool patternsDue = in.patterns ? k.patterns.differs(*in.patterns) : k.patterns.widget() != nullptr;
    return k.pulse.differs(in.pulse) || k.cashflow.differs(in.flow) || k.categories.differs(in.categories)
        || k.months.differs(in.flow) || drilldownDue || patternsDue;
}

void ChartSections::update(
    const Context& context, int headIndex, QWidget* patternsAfter, const std::function<void()>& building)
{
    Kept& k = *m_kept;
    const ChartsStore& s = m_store;
    const SectionInputs in = sectionInputsOf(s, context);
    const bool busy = s.refreshing();
    // Looked up at each use, since every insertion shifts the positions below it. A widget that is
    // not in the column has index -1, which gives 0, the top of the column.
    const auto below = [this](QWidget* above) { return m_column.indexOf(above) + 1; };
    // Without the tag menu the section gets an empty list, so its menu has no entries.
    const CategoriesSection::Inputs categoriesInputs { s.overview(), busy, s.selectedTagID(),
        context.tagMenu ? context.tags : QList<TagDTO> {}, context.mode, m_session };

    // The order of the two tests matters: equal inputs stop at `differs`, and `take` is tried only
    // on a change. Its refusal is what leads to a build, a pattern the other sections share.
    if (k.pulse.differs(in.pulse) && !k.pulse.take<PulseSection>(in.pulse, [&](PulseSection& pulse) {
            return pulse.take(s.overview(), s.income(), s.patterns());
        })) {
        // Called ahead of each build, so one `update` may call it several times and the callback
        // has to allow for that.
        building();
        k.pulse.show(
            m_column, headIndex, new PulseSection(s.overview(), s.income(), s.patterns(), busy, m_parent), in.pulse);
    }
    if (k.cashflow.differs(in.flow)
        && !k.cashflow.take<CashflowSection>(in.flow, [&](CashflowSection& c) { return c.take(s.flow()); })) {
        building();
        k.cashflow.show(m_column, below(k.pulse.widget()), new CashflowSection(s.flow(), busy, m_parent), in.flow);
    }

    // Categories beside months while both fit; one over the other on a narrow page.
    if (!k.categoriesRow) {
        // The row is made before its two sections because it is their parent and its layout holds
        // them.
        building();
        k.categoriesRow = new QWidget(m_parent);
        auto* row = new AdaptiveBoxLayout(k.categoriesRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        m_column.insertWidget(below(k.cashflow.widget()), k.categoriesRow);
    }
    auto& row = *static_cast<QBoxLayout*>(k.categoriesRow->layout());
    if (k.categories.differs(in.categories)
        && !k.categories.take<CategoriesSection>(in.categories, [&](auto& c) { return c.take(categoriesInputs); })) {
        building();
        auto* categories = new CategoriesSection(
            categoriesInputs, m_actions.selectTag, m_actions.setMode, m_actions.setUpTags, k.categoriesRow);
        k.categories.show(row, 0, categories, in.categories, 1, Qt::AlignTop);
    }
    if (k.months.differs(in.flow)
        && !k.months.take<MonthsSection>(in.flow, [&](MonthsSection& m) { return m.take(s.flow()); })) {
        building();
        auto* months = new MonthsSection(s.flow(), busy, m_actions.zoom, k.categoriesRow);
        months->setFixedWidth(300);
        // Second in the row when the categories are there, otherwise first.
        k.months.show(row, k.categories.widget() ? 1 : 0, months, in.flow, 0, Qt::AlignTop);
    }

    // While a tag loads, an existing drill-down passes through neither branch and stays as it is.
    if (!in.drilldown) {
        k.drilldown.clear(m_column);
    } else if (drilldownDueFor(k.drilldown, *in.drilldown, s.tagLoading())
        && !k.drilldown.take<TagDrilldown>(
            *in.drilldown, [&](TagDrilldown& d) { return d.takeFromStore(s, context.members); })) {
        building();
        // The old drill-down is handed to the new one. Arguments are evaluated before `show` runs,
        // so the old widget is still in its place at that point.
        k.drilldown.show(m_column, below(k.categoriesRow),
            TagDrilldown::ofStore(s, context.members, m_session, m_feedSession, m_actions.drilldown,
                k.drilldown.as<TagDrilldown>(), m_parent),
            *in.drilldown);
    }

    if (!in.patterns) {
        k.patterns.clear(m_column);
    } else if (k.patterns.differs(*in.patterns)
        && !k.patterns.take<PatternsSection>(*in.patterns, [&](auto& p) { return p.take(*in.patterns); })) {
        building();
        // `patternsAfter` is located only now, after the insertions above may have moved it down.
        k.patterns.show(
            m_column, below(patternsAfter), new PatternsSection(*in.patterns, busy, m_parent), *in.patterns);
    }
}

void ChartSections::clear()
{
    Kept& k = *m_kept;
    k.pulse.clear(m_column);
    k.cashflow.clear(m_column);
    k.drilldown.clear(m_column);
    k.patterns.clear(m_column);
    // The two sections leave the row's layout before the row itself goes.
    if (k.categoriesRow) {
        auto& row = *static_cast<QBoxLayout*>(k.categoriesRow->layout());
        k.categories.clear(row);
        k.months.clear(row);
        m_column.removeWidget(k.categoriesRow);
        // `deleteLater` waits for the event loop, so the row is hidden to disappear at once. The
        // pointer would stay set until then, and clearing it by hand lets an `update` in between
        // build a new row.
        k.categoriesRow->hide();
        k.categoriesRow->deleteLater();
        k.categoriesRow = nullptr;
    }
}

// The kept sections have different types, so the visitor must be generic and return the same type
// for each of them. With a deduced return type, this definition has to stand before the methods
// that call it.
template <class Visit>
auto ChartSections::visit(Section section, Visit visit) const
{
    const Kept& k = *m_kept;
    switch (section) {
    case Section::Pulse:
        return visit(k.pulse);
    case Section::Cashflow:
        return visit(k.cashflow);
    case Section::Categories:
        return visit(k.categories);
    case Section::Months:
        return visit(k.months);
    case Section::Drilldown:
        return visit(k.drilldown);
    // Leaves the switch for the final return, so every path returns a value.
    case Section::Patterns:
        break;
    }
    return visit(k.patterns);
}

QWidget* ChartSections::widget(Section section) const
{
    return visit(section, [](const auto& kept) { return kept.widget(); });
}

QWidget* ChartSections::categoriesRow() const
{
    return m_kept->categoriesRow;
}

int ChartSections::builds(Section section) const
{
    return visit(section, [](const auto& kept) { return kept.builds(); });
}

int ChartSections::takes(Section section) const
{
    return visit(section, [](const auto& kept) { return kept.takes(); });
}

ChartSections::Actions ChartSections::Actions::through(Navigator* navigator, ChartsChoices& choices, ChartsStore& store,
    CategoriesSection::Select select, std::function<void(CategoriesSection::Mode)> setMode)
{
    // The actions are stored in widgets and may be called after these objects are gone; the
    // guarded pointers turn such a call into nothing.
    QPointer<Navigator> guard(navigator);
    QPointer<ChartsChoices> zooming(&choices);
    QPointer<ChartsStore> closing(&store);
    // Filled by position, in the order of the fields of `Actions`: tag, mode, zoom, tag setup,
    // drill-down.
    return { std::move(select), std::move(setMode),
        [zooming](int index, int count) {
            if (zooming)
                zooming->zoomToMonth(index, count);
        },
        [guard] {
            if (guard)
                guard->setSection(AppSection::Inventory);
        },
        TagDrilldown::navigatorActions(navigator, [closing] {
            if (closing)
                closing->setSelectedTagID(std::nullopt);
        }) };
}

} // namespace pennafor
