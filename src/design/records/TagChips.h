#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

namespace pennafor {

class TagView;

/// A row of the first `limit` names as tag chips and, when there are more,
/// "+" and the number of the rest, packed from the leading edge. Every host
/// keeps one rule: a chip that would not show whole in the row's width joins
/// the count instead of being cut. Also drawn without a widget (table cells).
class TagChips : public QWidget {
    Q_OBJECT
public:
    TagChips(const QStringList& names, int limit, QWidget* parent = nullptr);

    /// The names drawn as chips now, at the row's width.
    QStringList shownNames() const;
    /// "+2", or empty when every name shows as a chip.
    QString moreText() const;

    /// All the chips up to the limit; the least is the count of every name alone.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// Gap between neighbouring chips and before the count.
    static constexpr qreal kSpacing = 4;

    static QStringList shown(const QStringList& names, int limit);
    static QString moreText(const QStringList& names, int limit);
    /// "+N" for `count` names left out; empty for none.
    static QString countText(qsizetype count);
    /// The room "+N" takes.
    static QSizeF countSize(const QString& text);
    /// How many of the chips of `widths` (in order, followed by a count of `more`
    /// further names) show whole within `width`: the others join the count, from
    /// the last one back.
    static qsizetype fitting(const QList<qreal>& widths, qsizetype more, qreal width);

    /// The row's size, and the row drawn with its top-left corner at `origin`
    /// (chips centred on the row's height), colours resolved against `widget`.
    static QSizeF size(const QStringList& names, int limit);
    static void paint(
        QPainter& painter, const QStringList& names, int limit, const QPointF& origin, const QWidget* widget);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// Chooses the chips that fit the current width, then places them.
    void refit();
    void arrange();
    int rowHeight() const;

    QStringList m_names;
    int m_limit;
    QList<TagView*> m_chips;
    qsizetype m_shown = 0;
    bool m_sized = false; ///< a layout (or the host) gave the row its width
    QSize m_hint;
    QRectF m_count;
};

} // namespace pennafor
