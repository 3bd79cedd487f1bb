#include "design/TagChips.h"

#include "design/TagView.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace pennafor {

namespace {

constexpr qreal kChipSpacing = 4;

QSizeF moreSize(const QString& more)
{
    const QFontMetricsF metrics(Typography::chip());
    return QSizeF(std::ceil(metrics.horizontalAdvance(more)) + 1, std::ceil(metrics.height()));
}

} // namespace

TagChips::TagChips(const QStringList& names, int limit, QWidget* parent)
    : QWidget(parent)
    , m_names(names)
    , m_limit(std::max(0, limit))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(kChipSpacing));
    for (const QString& name : shownNames())
        row->addWidget(new TagView(name, TagView::Options {}, this));
    if (!moreText().isEmpty())
        row->addWidget(new TokenLabel(moreText(), Theme::tertiaryLabel(), Typography::chip(), this));
}

QStringList TagChips::shown(const QStringList& names, int limit)
{
    return names.mid(0, std::max(0, limit));
}

QString TagChips::moreText(const QStringList& names, int limit)
{
    const qsizetype rest = names.size() - std::max(0, limit);
    return rest > 0 ? QCoreApplication::translate("TagChips", "+%1").arg(rest) : QString();
}

QSizeF TagChips::size(const QStringList& names, int limit)
{
    qreal width = 0;
    qreal height = 0;
    int items = 0;
    for (const QString& name : shown(names, limit)) {
        const QSizeF chip = TagView::chipSize(name, std::nullopt);
        width += chip.width();
        height = std::max(height, chip.height());
        ++items;
    }
    if (const QString more = moreText(names, limit); !more.isEmpty()) {
        const QSizeF text = moreSize(more);
        width += text.width();
        height = std::max(height, text.height());
        ++items;
    }
    return QSizeF(width + kChipSpacing * std::max(0, items - 1), height);
}

void TagChips::paint(
    QPainter& painter, const QStringList& names, int limit, const QPointF& origin, const QWidget* widget)
{
    const qreal height = size(names, limit).height();
    qreal x = origin.x();
    for (const QString& name : shown(names, limit)) {
        const QSizeF chip = TagView::chipSize(name, std::nullopt);
        TagView::paintChip(painter, name, std::nullopt, QPointF(x, origin.y() + (height - chip.height()) / 2), widget);
        x += chip.width() + kChipSpacing;
    }
    if (const QString more = moreText(names, limit); !more.isEmpty()) {
        const QSizeF text = moreSize(more);
        painter.save();
        painter.setFont(Typography::chip());
        painter.setPen(Theme::tertiaryLabel().resolve(widget));
        painter.drawText(QRectF(QPointF(x, origin.y() + (height - text.height()) / 2), text),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, more);
        painter.restore();
    }
}

} // namespace pennafor
