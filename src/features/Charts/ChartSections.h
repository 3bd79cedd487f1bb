#pragma once

#include "core/models/GroupDTO.h"
#include "core/models/TagDTO.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/TagDrilldown.h"

#include <functional>
#include <memory>

class QBoxLayout;
class QWidget;

namespace pennafor {

class ChartsChoices;
class ChartsStore;
class FeedSession;
class Navigator;
class Session;

/// The sections that the Charts canvas and an account's insights both draw
/// from their store, kept in a column: the pulse, the cashflow, the categories
/// beside the months and the chosen tag's drill-down at its head, and the
/// patterns further down. A change touches only the sections whose inputs it
/// changed, and those take their new figures in place where their shape
/// stays (the pulse's tiles, the cashflow and the months shown or not, the
/// months' insight line, the categories' kind of body and rows by tag, the
/// patterns' weekdays and day figures); only a new shape builds a section
/// again. The others keep their widgets and what the user did in them.
/// The drill-down shows as soon as a tag is chosen; while the tag's report
/// loads it stays as it is (dimmed by its host) and follows the report once it
/// is in, taking it in place while its tag and shape stay. A new drill-down
/// goes on with the top events list where the last one's was.
class ChartSections {
public:
    enum class Section { Pulse, Cashflow, Categories, Months, Drilldown, Patterns };

    /// What the sections read besides the store.
    struct Context {
        QList<GroupUserDTO> members;
        /// The group's tags by name: the icons, and the categories' "Find tag" menu when `tagMenu`.
        QList<TagDTO> tags;
        bool tagMenu = true;
        CategoriesSection::Mode mode = CategoriesSection::Mode::Bars;
    };
    struct Actions {
        CategoriesSection::Select selectTag;
        std::function<void(CategoriesSection::Mode)> setMode;
        std::function<void(int index, int count)> zoom;
        std::function<void()> setUpTags;
        TagDrilldown::Actions drilldown;

        /// As the screens take them: a month's bar zooms `choices` to it, "Set
        /// up tags" opens Accounts & Tags, the drill-down's close clears the
        /// tag of `store` and its other actions go through `navigator`.
        static Actions through(Navigator* navigator, ChartsChoices& choices, ChartsStore& store,
            CategoriesSection::Select select, std::function<void(CategoriesSection::Mode)> setMode);
    };

    /// Sections of `store` into `column` of `parent`; `session` gives the
    /// icons, `feedSession` the drill-down's event rows.
    ChartSections(const ChartsStore& store, QBoxLayout& column, QWidget* parent, const Session* session,
        FeedSession* feedSession, Actions actions);
    ~ChartSections();

    /// Whether a section is to be built, or to go, for the store as it is now.
    bool due(const Context& context) const;
    /// Brings what is due up to the store: the head from `headIndex` of the
    /// column on, the patterns right under `patternsAfter`. `building` is
    /// called before the first section is built (not when all take their
    /// figures in place).
    void update(const Context& context, int headIndex, QWidget* patternsAfter, const std::function<void()>& building);
    /// Takes every section away.
    void clear();

    QWidget* widget(Section section) const;
    /// The row of the categories and the months, once built.
    QWidget* categoriesRow() const;
    /// How many times `section` has been built.
    int builds(Section section) const;
    /// How many times `section` has taken new figures in place.
    int takes(Section section) const;

private:
    struct Kept;

    /// `visit` of the kept section `section`.
    template <class Visit>
    auto visit(Section section, Visit visit) const;

    const ChartsStore& m_store;
    QBoxLayout& m_column;
    QWidget* m_parent;
    const Session* m_session;
    FeedSession* m_feedSession;
    Actions m_actions;
    std::unique_ptr<Kept> m_kept;
};

} // namespace pennafor
