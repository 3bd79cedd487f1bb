#pragma once

#include "core/models/TagDTO.h"

#include <qcoro/qcorotask.h>

#include <optional>

#include <QSet>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace pennafor {

class FlowLayout;
class TagKindPicker;

/// A tag picker over a group's tags into a set of tag ids the host owns: the
/// chosen tags as removable chips, a search over the rest and "Browse all
/// tags". With `canCreate` and `onCreate` a search that names no tag offers
/// to create one with a chosen kind; the host creates it and answers its id.
class TagField : public QWidget {
    Q_OBJECT
public:
    using Create = std::function<QCoro::Task<std::optional<QString>>(QString name, TagKind kind)>;
    static constexpr int maxMatches = 5;

    TagField(QList<TagDTO> tags, QSet<QString> selected, bool canCreate = false, Create onCreate = {},
        QWidget* parent = nullptr);

    const QSet<QString>& selected() const { return m_selected; }
    void setSelected(const QSet<QString>& ids);
    /// The group's tags changed (a created one among them).
    void setTags(QList<TagDTO> tags);
    /// The best five unchosen tags for `query`, by match and then by name; none for a blank query.
    QList<TagDTO> matches(const QString& query) const;
    /// Unchosen tags by name, upper-case initials first.
    QList<TagDTO> unselected() const;
    /// Whether the search text may become a new tag: no tag has that name.
    bool canCreateCurrent() const;
    bool isCreating() const { return m_creating; }
    QPushButton* createButton() const { return m_create; }
    TagKindPicker* kindPicker() const { return m_kind; }
    /// Adds a tag by id; an id of no listed tag is ignored.
    void choose(const QString& id);
    void remove(const QString& id);

    QLineEdit* searchField() const { return m_search; }
    QToolButton* browseButton() const { return m_browse; }

Q_SIGNALS:
    void selectedChanged(const QSet<QString>& ids);

private:
    void rebuildChips();
    void chooseFirstMatch();
    void showBrowseMenu();
    void refreshCreation();
    QCoro::Task<> createFromQuery();

    QList<TagDTO> m_tags;
    QSet<QString> m_selected;
    bool m_canCreate;
    Create m_onCreate;
    FlowLayout* m_chips = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_browse = nullptr;
    QPushButton* m_create = nullptr;
    TagKindPicker* m_kind = nullptr;
    bool m_creating = false;
};

} // namespace pennafor
