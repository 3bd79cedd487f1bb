#pragma once

#include "design/records/TagIconGlyphs.h"
#include "design/theme/ThemeColor.h"

#include <QWidget>

namespace pennafor {

/// One tag glyph, `size` square, in a colour token (by default the text colour around it).
class TagIconImage : public QWidget {
    Q_OBJECT
public:
    TagIconImage(const QString& id, qreal size, TagIconGlyphs::Weight weight = TagIconGlyphs::Weight::Regular,
        QWidget* parent = nullptr);

    void setColor(ThemeColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    qreal m_size;
    TagIconGlyphs::Weight m_weight;
    ThemeColor m_color;
};

} // namespace pennafor
