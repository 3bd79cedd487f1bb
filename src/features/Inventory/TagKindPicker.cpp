#include "features/Inventory/TagKindPicker.h"

#include "design/keyboard/ControlLabel.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {
QList<IconSegmentedPicker::Segment> kindSegments()
{
    QList<IconSegmentedPicker::Segment> segments;
    for (const auto& c : EnumText<TagKind>::cases)
        segments.append({ tagKindTitle(c.value), QString(), QVariant::fromValue(int(c.value)) });
    return segments;
}
} // namespace

TagKindPicker::TagKindPicker(TagKind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* title = new QLabel(tr("Kind"), this);
    m_segments = new IconSegmentedPicker(kindSegments(), this);
    m_segments->setAccessibleName(tr("Kind"));
    ControlLabel::attach(title, m_segments);
    m_segments->setValue(QVariant::fromValue(int(kind)));
    row->addWidget(title);
    row->addWidget(m_segments);
    row->addStretch();
    column->addLayout(row);
    m_note = new TokenLabel(footnote(), Theme::tertiaryLabel(), Typography::systemFont(10.5), this);
    m_note->setWrapped();
    column->addWidget(m_note);

    connect(m_segments, &IconSegmentedPicker::valueChanged, this, [this](const QVariant& value) {
        const auto picked = TagKind(value.toInt());
        if (picked == m_kind)
            return;
        m_kind = picked;
        Q_EMIT kindChanged(picked);
    });
}

void TagKindPicker::setKind(TagKind kind)
{
    m_kind = kind;
    m_segments->setValue(QVariant::fromValue(int(kind)));
}

void TagKindPicker::setSmall(bool small)
{
    m_segments->setSmall(small);
}

QSize TagKindPicker::sizeHint() const
{
    // A word-wrapping label hints a narrow, balanced width; a host aligning the
    // picker to one side would squeeze the footnote into lines it has no height for.
    const int oneLine = int(std::ceil(QFontMetricsF(m_note->font()).horizontalAdvance(m_note->text()))) + 1;
    const int width = std::max(QWidget::sizeHint().width(), oneLine);
    return QSize(width, heightForWidth(width));
}

QString TagKindPicker::footnote()
{
    return tr("On a scanned receipt, a shop or place isn't copied from earlier events.");
}

} // namespace pennafor
