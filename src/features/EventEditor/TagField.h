#pragma once

#include "core/models/TagDTO.h"
#include "design/kit/PopoverPanel.h"

#include <qcoro/qcorotask.h>

#include <optional>

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pennafor {

class FlowLayout;
template <typename Record>
class KeyedRows;
class PickerRow;
class TagKindPicker;
class TokenLabel;

/// A tag picker over a group's tags into a set of tag ids the host owns: the
/// chosen tags as removable chips, a search whose results open under it, and
/// "Browse all tags" with the rest as chips. With `canCreate` and `onCreate`
/// a search that names no tag offers to create one with a chosen kind; the
/// host creates it and answers its id.
class TagField : public QWidget {
    Q_OBJECT
public:
    using Create = std::function<QCoro::Task<std::optional<QString>>(QString name, TagKind kind)>;
    static constexpr int maxMatches = 5;
    /// A list this short starts with "Browse all tags" open.
    static constexpr int browseOpenUpTo = 8;

    TagField(QList<TagDTO> tags, QSet<QString> selected, bool canCreate = false, Create onCreate = {},
        QWidget* parent = nullptr);
    ~TagField() override;

    const QSet<QString>& selected() const { return m_selected; }
    void setSelected(const QSet<QString>& ids);
    /// The group's tags changed (a created one among them).
    void setTags(QList<TagDTO> tags);
    /// The best five unchosen tags for `query`, by match and then by name; none for a blank query.
    QList<TagDTO> matches(const QString& query) const;
    /// Chosen tags by name, upper-case initials first; ids of unknown tags have none.
    QList<TagDTO> selectedTags() const;
    /// Unchosen tags by name, upper-case initials first.
    QList<TagDTO> unselected() const;
    /// Whether the search text may become a new tag: no tag has that name.
    bool canCreateCurrent() const;
    bool isCreating() const { return m_creating; }
    /// Adds a tag by id and empties the search; an id of no listed tag is ignored.
    void choose(const QString& id);
    void remove(const QString& id);

    QLineEdit* searchField() const { return m_search; }
    /// The results under the search field: an overlay in the window whose rows take no focus.
    PopoverPanel* resultsList() const { return m_results; }
    bool resultsShown() const;
    /// One row per match, in order.
    QList<PickerRow*> resultRows() const { return m_resultRows; }
    /// The row that creates a tag named by the search: its text is what it shows.
    PickerRow* createButton() const { return m_create; }
    TagKindPicker* kindPicker() const { return m_kind; }
    /// The "Browse all tags" disclosure.
    QToolButton* browseButton() const { return m_browse; }
    bool isBrowseExpanded() const { return m_browseAll; }
    void setBrowseExpanded(bool expanded);
    /// The chips of the chosen tags and of the browsable ones.
    QList<QPushButton*> selectedChips() const { return m_selectedChips; }
    QList<QPushButton*> browseChips() const { return m_browseChips; }
    /// "All tags selected", shown in the open group when nothing is left.
    TokenLabel* allSelectedLabel() const { return m_allSelected; }

Q_SIGNALS:
    void selectedChanged(const QSet<QString>& ids);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildChips();
    void rebuildBrowse();
    void refreshResults();
    PickerRow* resultRow(const TagDTO& tag);
    void placeResults();
    void chooseFirstMatch();
    void refreshCreation();
    QCoro::Task<> createFromQuery();
    QString trimmedQuery() const;

    QList<TagDTO> m_tags;
    QSet<QString> m_selected;
    bool m_canCreate;
    Create m_onCreate;
    bool m_browseAll = false;
    bool m_shownOnce = false;
    bool m_creating = false;
    QWidget* m_chipsHost = nullptr;
    FlowLayout* m_chips = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_browse = nullptr;
    QWidget* m_browseHost = nullptr;
    FlowLayout* m_browseFlow = nullptr;
    TokenLabel* m_allSelected = nullptr;
    QPointer<PopoverPanel> m_results;
    QVBoxLayout* m_resultColumn = nullptr;
    QWidget* m_resultsHost = nullptr;
    /// A match's row stays while the tag still matches: a reader meets the same row as the query grows.
    std::unique_ptr<KeyedRows<TagDTO>> m_resultRowsByTag;
    QWidget* m_createDivider = nullptr;
    PickerRow* m_create = nullptr;
    TokenLabel* m_createTitle = nullptr;
    TagKindPicker* m_kind = nullptr;
    QList<PickerRow*> m_resultRows;
    QList<QPushButton*> m_selectedChips;
    QList<QPushButton*> m_browseChips;
};

} // namespace pennafor
