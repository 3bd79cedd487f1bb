#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QStaticText>
#include <QStringList>
#include <QStyledItemDelegate>

#include <optional>
#include <utility>

namespace pennafor {

/// One notification row: the tinted symbol, the sentence (two lines at most)
/// over its age, and the Dismiss button while the notification is live, drawn
/// as a borderless button (its wash under the pointer and while pressed);
/// dismissed rows are faded. Colours resolve at paint time.
class NotificationRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    /// Where the Dismiss button of a row drawn in `rowRect` sits.
    static QRect dismissRect(const QRect& rowRect);
    /// How many sentences were broken into lines: each sentence once per width.
    int sentencesBroken() const { return m_broken; }

    /// `sentence` broken into the lines a row draws at text width `width`:
    /// at most two, by the rule of every notification sentence. Kept: the
    /// list asks each row's height on every layout and paints it as often.
    const QStringList& linesOf(const QString& sentence, int width) const;

Q_SIGNALS:
    void openRequested(const QModelIndex& index);
    void dismissRequested(const QModelIndex& index);

private:
    /// `line` shaped in `font`, kept.
    const QStaticText& shaped(const QString& line, const QFont& font) const;
    /// Repaints the row drawn in `option`: its Dismiss button changed state.
    static void repaint(const QStyleOptionViewItem& option);

    mutable QHash<std::pair<QString, int>, QStringList> m_lines;
    mutable QHash<std::pair<QString, QString>, QStaticText> m_shaped;
    mutable std::optional<int> m_heights[2]; ///< a row's height with one and with two lines
    mutable int m_broken = 0;
    QPersistentModelIndex m_pointerOnDismiss; ///< the row whose Dismiss the pointer is over
    QPersistentModelIndex m_pressedDismiss; ///< the row whose Dismiss is held down
};

} // namespace pennafor
