#pragma once

#include <QStringList>
#include <QWidget>

namespace pennafor {

class TokenLabel;

/// A row of the first `limit` names as tag chips and, when there are more,
/// "+" and the number of the rest.
class TagChips : public QWidget {
    Q_OBJECT
public:
    TagChips(const QStringList& names, int limit, QWidget* parent = nullptr);

    QStringList shownNames() const { return m_names.mid(0, m_limit); }
    /// "+2", or empty when every name is shown.
    QString moreText() const;

private:
    QStringList m_names;
    int m_limit;
};

} // namespace pennafor
