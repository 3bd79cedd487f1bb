#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pennafor {

/// What the tag icon picker lists for a query and a selection, without widgets.
struct TagIconPickerContent {
    enum class Mode { Browse, Search, NoMatches };

    struct Row {
        std::optional<QString> id; ///< absent: the "No icon" row
        QString label;
        bool selected = false;
        bool operator==(const Row&) const = default;
    };
    struct Section {
        QString title; ///< empty for the "No icon" row and search results
        QList<Row> rows;
        bool operator==(const Section&) const = default;
    };

    Mode mode = Mode::Browse;
    QList<Section> sections;

    /// Browse mode for a blank query ("No icon", then every category); the
    /// ranked matches otherwise; "No matches" when there are none.
    static TagIconPickerContent build(const QString& query, const std::optional<QString>& selected);
    /// A row is selected when its id equals `selected` exactly, both absent included.
    static bool isSelected(const std::optional<QString>& id, const std::optional<QString>& selected);
};

} // namespace pennafor
