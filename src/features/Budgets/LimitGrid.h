#pragma once

#include "core/models/LimitDTO.h"
#include "design/lists/LazyListAccessible.h"
#include "features/Budgets/LimitCard.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QScrollArea;
class QTimer;

namespace pennafor {

class FocusKeeper;
class LazyViewport;

/// The budgets in columns of at least 300 wide, 14 apart, reflowed on resize.
/// Its height is the whole list's, but a card is built only when its row comes
/// near the view of the scroll area holding the grid; a card not built yet
/// takes the height worked out from its budget in `context`.
class LimitGrid : public QWidget, public LazyItems {
    Q_OBJECT
public:
    using Build = std::function<LimitCard*(const LimitDTO& limit)>;
    using Context = std::function<LimitCard::Context()>;

    LimitGrid(Build build, Context context, QWidget* parent = nullptr);

    /// Builds as the view of `scroll`, which holds the grid, moves.
    void watch(QScrollArea* scroll);
    /// Keeps the cards of budgets that read the same and builds those near
    /// the view; then lets the others go. A keyboard on a card let go of moves
    /// through `keepFocus` straight to its budget's new card (built now
    /// wherever it stands), or, when the budget left, to the control standing
    /// nearest.
    void setLimits(QList<LimitDTO> limits, FocusKeeper* keepFocus = nullptr);
    /// The card of the budget at `index`, built now if it was not.
    LimitCard* card(qsizetype index);
    /// The cards built so far, in the list's order.
    QList<LimitCard*> builtCards() const;
    /// The built card of `id`, if any.
    LimitCard* builtCard(const QString& id) const;
    /// Lays the cards out again after their heights may have changed (the context did).
    void relayout();
    /// The height worked out for the budget at `index` at the grid's column
    /// width without building its card (for tests: a built card takes it).
    int estimatedHeight(qsizetype index) const;

    qsizetype itemCount() const override { return m_limits.size(); }
    QWidget* item(qsizetype index) override;
    qsizetype indexOfItem(const QWidget* item) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layoutCards(width, false); }
    QSize sizeHint() const override { return { 640, layoutCards(std::max(width(), 640), false) }; }

protected:
    void resizeEvent(QResizeEvent*) override;
    /// A built card whose height changed after it was placed is placed again.
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int kPadding = 16;
    static constexpr int kGap = 14;
    static constexpr int kMinColumn = 300;

    /// The index of the budget of `id`; -1 when it is not listed.
    qsizetype indexOf(const QString& id) const;
    int columnsFor(int width) const;
    int columnWidth(int width) const;
    int cellHeight(qsizetype index, int columnWidth) const;
    int estimate(qsizetype index, int columnWidth) const;
    /// What a card with or without tag chips measures here at `columnWidth`.
    const LimitCard::Measures& measures(bool chips, int columnWidth) const;
    /// Heights worked out before no longer hold: fonts, style or context changed.
    void forgetEstimates();
    /// Places the built cards when `apply`; gives the whole grid's height.
    int layoutCards(int width, bool apply) const;
    void reflow();
    void build(qsizetype index);
    void buildNearView();
    /// Puts the built cards from `from` on into the list's Tab order.
    void orderFocus(qsizetype from);
    /// The control of `card` Tab reaches last, as orderFocus left it.
    static QWidget* lastTabStop(LimitCard* card);

    Build m_build;
    Context m_context;
    LazyViewport* m_viewport = nullptr;
    QTimer* m_rest; ///< builds the cards near the view that a pass had no time for
    QList<LimitDTO> m_limits;
    QList<LimitCard*> m_cards; ///< one slot per budget; null until built
    mutable QList<int> m_rowTops; ///< each row's top and bottom at the last layout
    mutable QList<int> m_rowBottoms;
    mutable QList<std::optional<LimitCard::Shape>> m_shapes; ///< worked out once per list and context
    mutable QList<int> m_estimates; ///< unbuilt cards' heights at m_estimatedWidth
    mutable int m_estimatedWidth = -1;
    /// What a sample card measured, by column width, without and with tag chips.
    mutable QHash<int, std::array<std::optional<LimitCard::Measures>, 2>> m_measures;
};

} // namespace pennafor
