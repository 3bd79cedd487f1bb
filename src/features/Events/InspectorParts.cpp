#include "features/Events/InspectorParts.h"

#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pennafor::InspectorParts {

namespace {

/// The box behind a section, painted with tokens so it follows the appearance.
class SectionBox : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, Theme::contentBackground().resolve(this));
        p.strokePath(path, QPen(Theme::separator().resolve(this), 0.5));
    }
};

} // namespace

QFrame* section(const QString& header, QVBoxLayout** rows, QWidget* parent)
{
    auto* outer = new QFrame(parent);
    auto* column = new QVBoxLayout(outer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!header.isEmpty()) {
        auto* title
            = new TokenLabel(header, Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), outer);
        title->setObjectName(QStringLiteral("sectionHeader"));
        title->setContentsMargins(4, 0, 0, 0);
        column->addWidget(title);
    }
    auto* box = new SectionBox(outer);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(10, 8, 10, 8);
    inner->setSpacing(6);
    column->addWidget(box);
    *rows = inner;
    return outer;
}

QWidget* row(const QString& label, QWidget* value, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* name = new TokenLabel(label, Theme::label(), Typography::systemFont(12), line);
    layout->addWidget(name);
    layout->addStretch(1);
    value->setParent(line);
    layout->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

QLabel* note(const QString& text, const ThemeColor& color, qreal size, QWidget* parent)
{
    auto* label = new TokenLabel(text, color, Typography::systemFont(size), parent);
    label->setWordWrap(true);
    return label;
}

void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clear(inner);
        }
        delete item;
    }
}

void paintTile(QPainter& p, const QWidget& card, qreal radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::subtleFill().resolve(&card);
    fill.setAlphaF(fill.alphaF() * 0.6f);
    QPainterPath path;
    path.addRoundedRect(QRectF(card.rect()), radius, radius);
    p.fillPath(path, fill);
}

} // namespace pennafor::InspectorParts
