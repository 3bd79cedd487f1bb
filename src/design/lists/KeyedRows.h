#pragma once

#include "design/keyboard/FocusKeeper.h"
#include "design/layout/FlowLayout.h"
#include "design/lists/RecordInPlace.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace pennafor {

/// One row widget per record in a layout, in the order of a list that changes
/// under it. A sync keeps the widget of every record that is still there
/// unchanged, builds widgets only for new or changed records and deletes those
/// of records that left: a list of thousands that loses one record loses one
/// widget, and the others keep their place, focus and hover.
template <typename Record>
class KeyedRows {
public:
    using Key = std::function<QString(const Record&)>;
    using Build = std::function<QWidget*(const Record&)>;

    /// `layout` (a box or flow layout) holds only these rows.
    KeyedRows(QLayout* layout, Key key, Build build)
        : m_layout(layout)
        , m_key(std::move(key))
        , m_build(std::move(build))
    { }
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;

    /// Makes the rows those of `records`, in their order; of records with the
    /// same key only the first has a row.
    void sync(const QList<Record>& records)
    {
        // The keyboard on a row that leaves moves to the row taking its place.
        FocusKeeper keepFocus(m_layout->parentWidget());
        QHash<QString, qsizetype> wanted;
        wanted.reserve(records.size());
        for (qsizetype i = records.size() - 1; i >= 0; --i)
            wanted.insert(m_key(records[i]), i); // the first of a key
        if (QWidget* successor = successorOfFocus(records, wanted))
            successor->setFocus(Qt::OtherFocusReason);
        // A changed record's old row stays in sight, out of the layout, until
        // its new row stands: the keyboard on it goes straight there.
        QHash<QString, QWidget*> changed;
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            const auto found = wanted.constFind(it.key());
            if (found == wanted.cend()) {
                drop(it->widget);
                it = m_rows.erase(it);
            } else if (!(records[*found] == it->record)) {
                m_layout->removeWidget(it->widget);
                changed.insert(it.key(), it->widget);
                it = m_rows.erase(it);
            } else {
                ++it;
            }
        }
        m_order.removeIf([this](const QString& key) { return !m_rows.contains(key); });

        QSet<QString> placedKeys;
        qsizetype placed = 0;
        for (const Record& record : records) {
            const QString key = m_key(record);
            if (placedKeys.contains(key))
                continue;
            placedKeys.insert(key);
            if (placed < m_order.size() && m_order[placed] == key) {
                ++placed;
                continue;
            }
            QWidget* widget = nullptr;
            const auto kept = m_rows.constFind(key);
            if (kept != m_rows.cend()) {
                // The service listed it elsewhere: the same widget moves.
                widget = kept->widget;
                m_layout->removeWidget(widget);
                m_order.removeOne(key);
            } else {
                widget = m_build(record);
                m_rows.insert(key, { record, widget });
            }
            insert(int(placed), widget);
            m_order.insert(placed, key);
            ++placed;
        }
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            keepFocus.handOver(it.value(), row(it.key()));
            drop(it.value());
        }
    }

    /// The row of `key`; null when it has none.
    QWidget* row(const QString& key) const { return m_rows.value(key).widget; }
    /// The keys of the rows, top to bottom.
    const QStringList& keys() const { return m_order; }
    qsizetype count() const { return m_order.size(); }

private:
    struct Row {
        Record record;
        QWidget* widget = nullptr;
    };

    /// When the keyboard is on a named control of a row whose record leaves,
    /// the control of that name in the next row that stays (the one before,
    /// when none after it does): answering one of a list's records moves the
    /// keyboard straight to the same button of the next. Null otherwise (a
    /// changed record's new row takes it once built, wherever it stands).
    QWidget* successorOfFocus(const QList<Record>& records, const QHash<QString, qsizetype>& wanted) const
    {
        QWidget* host = m_layout->parentWidget();
        QWidget* focused = host ? host->window()->focusWidget() : nullptr;
        if (!focused || focused->objectName().isEmpty() || !host->isAncestorOf(focused))
            return nullptr;
        QWidget* row = focused;
        while (row->parentWidget() != host)
            row = row->parentWidget();
        const qsizetype at = std::find_if(m_order.cbegin(), m_order.cend(), [this, row](const QString& key) {
            return m_rows.constFind(key)->widget == row;
        }) - m_order.cbegin();
        if (at == m_order.size() || wanted.contains(m_order[at]))
            return nullptr;
        // A changed record's row does not take the keyboard: its new row is
        // built later and takes it from the old one.
        QStringList unchanged;
        for (const QString& key : m_order) {
            const auto found = wanted.constFind(key);
            if (found != wanted.cend() && records[*found] == m_rows.constFind(key)->record)
                unchanged << key;
        }
        const std::optional<QString> next = recordInPlaceOf(m_order, at, unchanged);
        if (!next)
            return nullptr;
        QWidget* nextRow = m_rows.constFind(*next)->widget;
        for (QWidget* w : nextRow->findChildren<QWidget*>(focused->objectName())) {
            if (w->isEnabled() && w->isVisibleTo(host))
                return w;
        }
        return nullptr;
    }

    void insert(int index, QWidget* widget)
    {
        if (auto* box = qobject_cast<QBoxLayout*>(m_layout))
            box->insertWidget(index, widget);
        else if (auto* flow = dynamic_cast<FlowLayout*>(m_layout))
            flow->insertWidget(index, widget);
        else
            m_layout->addWidget(widget);
    }
    void drop(QWidget* widget)
    {
        m_layout->removeWidget(widget);
        // Gone from sight now; deleted later, as one of its buttons may be
        // the sender of what removed it.
        widget->hide();
        widget->deleteLater();
    }

    QLayout* m_layout;
    Key m_key;
    Build m_build;
    QHash<QString, Row> m_rows;
    QStringList m_order;
};

} // namespace pennafor
