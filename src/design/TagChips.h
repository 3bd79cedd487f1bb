#pragma once

#include <QStringList>
#include <QWidget>

namespace pennafor {

/// A row of the first `limit` names as tag chips and, when there are more,
/// "+" and the number of the rest. Also drawn without a widget (table cells).
class TagChips : public QWidget {
    Q_OBJECT
public:
    TagChips(const QStringList& names, int limit, QWidget* parent = nullptr);

    QStringList shownNames() const { return shown(m_names, m_limit); }
    /// "+2", or empty when every name is shown.
    QString moreText() const { return moreText(m_names, m_limit); }

    static QStringList shown(const QStringList& names, int limit);
    static QString moreText(const QStringList& names, int limit);
    /// The row's size, and the row drawn with its top-left corner at `origin`
    /// (chips centred on the row's height), colours resolved against `widget`.
    static QSizeF size(const QStringList& names, int limit);
    static void paint(
        QPainter& painter, const QStringList& names, int limit, const QPointF& origin, const QWidget* widget);

private:
    QStringList m_names;
    int m_limit;
};

} // namespace pennafor
