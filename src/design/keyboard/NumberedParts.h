#pragma once

#include <QAccessible>
#include <QHash>
#include <QList>

namespace pennafor {

/// The interfaces an accessibility interface hands out for its numbered
/// children (a table's cells, a widget's painted parts): each made when first
/// asked for, registered with Qt and kept, so that a reader holding on to one
/// finds the same again; unregistered once forgotten, when their numbers may
/// stand for other children.
class NumberedParts {
public:
    NumberedParts() = default;
    ~NumberedParts() { forgetFrom(0); }
    NumberedParts(const NumberedParts&) = delete;
    NumberedParts& operator=(const NumberedParts&) = delete;

    /// Part `index`, made by `make()` the first time it is asked for.
    template <class Make>
    QAccessibleInterface* at(int index, Make make) const
    {
        if (const auto found = m_ids.constFind(index); found != m_ids.cend())
            return QAccessible::accessibleInterface(*found);
        QAccessibleInterface* made = make();
        m_ids.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    /// The number of `part`; -1 for none of these, or one numbered `count` or more.
    int indexOf(const QAccessibleInterface* part, int count) const
    {
        for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == part)
                return it.key() < count ? it.key() : -1;
        }
        return -1;
    }

    /// Numbers the parts anew once what they stand for has moved (rows came
    /// or went before them): `numberOf(part)` is a part's number now, or -1
    /// once it stands for nothing. A reader holding on to one still finds it.
    template <class NumberOf>
    void renumber(NumberOf numberOf)
    {
        QHash<int, QAccessible::Id> kept;
        QList<QAccessible::Id> gone;
        for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
            QAccessibleInterface* part = QAccessible::accessibleInterface(it.value());
            const int number = part ? numberOf(part) : -1;
            if (number >= 0 && !kept.contains(number))
                kept.insert(number, it.value());
            else
                gone << it.value();
        }
        // Out of the list before they go: a part going may ask for its siblings.
        m_ids = kept;
        for (const QAccessible::Id id : std::as_const(gone))
            QAccessible::deleteAccessibleInterface(id);
    }

    /// Forgets the parts numbered `index` and on.
    void forgetFrom(int index)
    {
        // Out of the list before they go: a part going may ask for its siblings.
        QList<QAccessible::Id> gone;
        for (auto it = m_ids.begin(); it != m_ids.end();) {
            if (it.key() >= index) {
                gone << it.value();
                it = m_ids.erase(it);
            } else {
                ++it;
            }
        }
        for (const QAccessible::Id id : std::as_const(gone))
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    mutable QHash<int, QAccessible::Id> m_ids;
};

} // namespace pennafor
