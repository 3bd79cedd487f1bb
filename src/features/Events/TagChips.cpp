/*
 * Builds a row of name chips once, in the constructor, ending in a count of the names left out.
 */
#include "features/Events/TagChips.h"

#include "design/TagView.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"

#include <QHBoxLayout>

namespace pennafor {

// A negative limit becomes 0: mid() would read -1 as "all names", while moreText() would count one
// too many.
TagChips::TagChips(const QStringList& names, int limit, QWidget* parent)
    : QWidget(parent)
    , m_names(names)
    , m_limit(std::max(0, limit))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (const QString& name : shownNames())
        row->addWidget(new TagView(name, TagView::Options {}, this));
    if (!moreText().isEmpty())
        row->addWidget(new TokenLabel(moreText(), Theme::tertiaryLabel(), Typography::chip(), this));
}

QString TagChips::moreText() const
{
    // Five names with a limit of 3 give "+2"; three names give 0 and no label.
    const qsizetype rest = m_names.size() - m_limit;
    return rest > 0 ? QStringLiteral("+%1").arg(rest) : QString();
}

} // namespace pennafor
