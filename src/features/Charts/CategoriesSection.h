#pragma once

#include "core/models/TagDTO.h"
#include "core/models/reports/OverviewReportDTO.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace pennafor {

class Session;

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
};

} // namespace pennafor
