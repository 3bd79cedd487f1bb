#pragma once

#include "core/models/TagDTO.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace pennafor {

class FlowLayout;

/// A tag picker over a group's tags into a set of tag ids the host owns: the
/// chosen tags as removable chips, a search over the rest and "Browse all
/// tags". Without `canCreate` and `onCreate` it never offers a new tag.
class TagField : public QWidget {
    Q_OBJECT
public:
    using Create = std::function<void(const QString& name)>;

    TagField(QList<TagDTO> tags, QSet<QString> selected, bool canCreate = false, Create onCreate = {},
        QWidget* parent = nullptr);

    const QSet<QString>& selected() const { return m_selected; }
    void setSelected(const QSet<QString>& ids);
    /// Unchosen tags whose name contains `query` (case-insensitive), by name.
    QList<TagDTO> matches(const QString& query) const;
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

    QList<TagDTO> m_tags;
    QSet<QString> m_selected;
    bool m_canCreate;
    Create m_onCreate;
    FlowLayout* m_chips = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_browse = nullptr;
};

} // namespace pennafor
