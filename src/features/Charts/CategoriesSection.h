#pragma once

#include "core/models/TagDTO.h"
#include "core/models/reports/OverviewReportDTO.h"

#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QSpacerItem;

namespace pennafor {

class ChartCard;
class DonutView;
class HBarRow;
class Session;
class TokenLabel;

/// Spending by tag as bars or a donut; clicking a tag opens its drill-down.
class CategoriesSection : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Bars, Donut };
    struct Inputs {
        std::optional<OverviewReportDTO> overview;
        bool busy = false;
        std::optional<QString> selectedTagID;
        QList<TagDTO> allTags; ///< sorted by name
        Mode mode = Mode::Bars;
        const Session* session = nullptr; ///< for tag icons; none shows none
    };
    using Select = std::function<void(const QString& tagID)>;

    CategoriesSection(Inputs inputs, Select select, std::function<void(Mode)> setMode, std::function<void()> setUpTags,
        QWidget* parent = nullptr);

    static QString title(ReportMeasure measure);
    static QString centerLabel(ReportMeasure measure);

    /// Shows new inputs in the rows shown; false, leaving the section as it
    /// is, when they call for another shape: another mode, a placard or the
    /// empty text for rows or the other way round, or other rows (by their
    /// tags, in order), so that a row keeps its tag and the keyboard on it.
    bool take(const Inputs& inputs);

private:
    /// What the card holds under its header.
    enum class Body { None, Placard, EmptyText, Bars, Donut };
    struct Shape {
        Body body = Body::None;
        QStringList rowIDs;
        bool operator==(const Shape&) const = default;
    };
    static Shape shapeOf(const Inputs& inputs);
    /// The "Find tag" menu's entries, one per tag.
    void fillMenu(const QList<TagDTO>& tags);
    /// The hint under the bars, with its room above, or neither.
    void showPickPrompt(bool shown);

    Select m_select;
    Shape m_shape;
    ChartCard* m_card = nullptr;
    QMenu* m_menu = nullptr;
    QList<TagDTO> m_menuTags;
    /// The bar rows, or the donut's legend rows, in the order of `m_shape.rowIDs`.
    QList<QWidget*> m_rows;
    DonutView* m_donut = nullptr;
    TokenLabel* m_pickPrompt = nullptr;
    QSpacerItem* m_promptSpace = nullptr;
};

} // namespace pennafor
