#pragma once

#include "core/realtime/DomainBroadcast.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/ChartsCommandBar.h"
#include "features/Charts/LowerSections.h"
#include "support/SectionFrame.h"

#include <QMap>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace pennafor {

class APIClient;
class ChartsChoices;
class ChartsStore;
class EventsSection;
class ScrollMotion;

/// The Charts section: a command bar over a canvas of report sections for the
/// chosen period, measure, account and members. Reloads when its choices or
/// the active group change and when members' changes arrive.
class ChartsView : public SectionFrame {
    Q_OBJECT
public:
    enum class Canvas { Loading, Error, Empty, Sections };
    /// The sections of the canvas built from the store's reports, in their order.
    enum class Section { Pulse, Cashflow, Categories, Months, Drilldown, Income, Partners, Patterns, Currencies };

    /// `api` defaults to the app's client.
    explicit ChartsView(const ShellEnvironment& env, QWidget* parent = nullptr, APIClient* api = nullptr);
    ~ChartsView() override;

    ChartsStore& store() const { return *m_store; }
    ChartsChoices& choices() const { return *m_choices; }
    ChartsCommandBar* commandBar() const { return m_bar; }
    /// "group|from|to|account|members|measure": a change reloads.
    QString taskKey() const;
    Canvas canvasState() const { return m_state; }
    /// The widget under an anchor, if shown.
    QWidget* anchorWidget(ChartsCommandBar::Anchor anchor) const { return m_anchors.value(anchor); }
    QScrollArea* scrollArea() const { return m_scroll; }
    /// The eased scroll of a jump.
    ScrollMotion* scrollMotion() const { return m_scrollMotion; }
    /// The live handler: which changes reload the charts.
    void apply(const DomainBroadcast& broadcast);
    void selectTag(const QString& tagID);
    void jumpTo(ChartsCommandBar::Anchor anchor);
    /// How many times `section` has been built since the screen was.
    int builds(Section section) const;
    /// How many times `section` has taken new figures in place since the screen was built.
    int takes(Section section) const;

protected:
    void endLiveWork() override;

private:
    struct Built;

    /// The builds of `section`, or its takes.
    int count(Section section, bool takes) const;

    void applyParams();
    void onGroupChanged();
    /// Brings the canvas up to the store and the session: builds again only
    /// the sections whose inputs changed.
    void refresh();
    /// Builds the sections whose inputs changed.
    void updateSections();
    /// After a group switch: the previous group's sections stay until the
    /// new group's reports and its tags and members have all come, and a
    /// frame after that.
    bool waitingForGroup();
    /// Shows the rows just built and lets the scroll area take their height.
    void settleCanvas();
    /// The scroll value that puts `anchor` at the top; -1 without the anchor.
    int anchorTop(ChartsCommandBar::Anchor anchor) const;
    /// Heads the last jump for where its section now is, while it runs or
    /// while it still has to bring its section to the top.
    void followJump();
    /// Ends the wait of a jump that has put its section at the top, or that
    /// has nothing more to wait for.
    void endJumpIfDone();
    /// The user has taken the canvas over: the jump stops where it is.
    void dropJump();
    /// Dims the sections while they reload or wait for a switched group.
    void updateBusy(bool waitingForGroup);
    void showCanvas();
    void openEvent(const QString& id, const QString& day);

    ShellEnvironment m_env;
    ChartsStore* m_store = nullptr;
    ChartsChoices* m_choices = nullptr;
    ChartsCommandBar* m_bar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_placardPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    ScrollMotion* m_scrollMotion = nullptr;
    ChartsCommandBar::Anchor m_jumpAnchor = ChartsCommandBar::Anchor::Pulse;
    /// The last jump has not yet put its section at the top: the canvas was
    /// too short for it and a tag's report on its way will make it taller.
    bool m_jumpPending = false;
    bool m_rebuilding = false;
    /// A group switch whose reports or context have not all come yet.
    bool m_awaitingGroup = false;
    /// Runs between a switched group's last reply and its screen's build.
    QTimer* m_restBeforeBuild = nullptr;
    QWidget* m_sections = nullptr;
    QVBoxLayout* m_rows = nullptr;
    EventsSection* m_events = nullptr;
    std::unique_ptr<Built> m_built;
    LowerSections::BusyLook m_busyLook;
    QMap<ChartsCommandBar::Anchor, QPointer<QWidget>> m_anchors;
    CategoriesSection::Mode m_categoriesMode = CategoriesSection::Mode::Bars;
    Canvas m_state = Canvas::Loading;
    std::optional<QString> m_lastGroup;
    QString m_lastKey;
};

} // namespace pennafor
