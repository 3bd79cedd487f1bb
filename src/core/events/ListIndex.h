#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace pennafor {

/// Finds the record of a list the session hands out by one of its ids. The
/// session hands out the one list it holds until that list changes, so the
/// list is indexed once per change rather than walked once per look-up; a
/// list that is not the one indexed (another list, or the same one changed
/// since, which then no longer shares its data) is indexed anew.
template <typename Record>
class ListIndex {
public:
    /// Indexes records by the member `id` (an id, a user's id).
    explicit ListIndex(QString Record::*id)
        : m_id(id)
    { }

    /// The first record of `list` whose id is `id`, as a walk finds it; null
    /// when none is. Valid until a look-up in another list.
    const Record* find(const QList<Record>& list, const QString& id)
    {
        if (!indexes(list)) {
            m_list = list;
            m_at.clear();
            m_at.reserve(list.size());
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (!m_at.contains(list.at(i).*m_id)) // the first of a repeated id
                    m_at.insert(list.at(i).*m_id, i);
            }
        }
        const auto at = m_at.constFind(id);
        return at == m_at.cend() ? nullptr : &m_list.at(*at);
    }

private:
    bool indexes(const QList<Record>& list) const
    {
        return list.isSharedWith(m_list) && list.constData() == m_list.constData() && list.size() == m_list.size();
    }

    QString Record::*m_id;
    /// The list indexed, held so that its data stays what was indexed.
    QList<Record> m_list;
    QHash<QString, qsizetype> m_at;
};

} // namespace pennafor
