#pragma once

#include "design/kit/RowButton.h"
#include "design/theme/ThemeColor.h"

#include <optional>

namespace pennafor {

/// One labelled horizontal bar of a ranking; the fill is never narrower than a
/// 2-pt stub. A bar whose clicks something acts on is a button.
class HBarRow : public RowButton {
    Q_OBJECT
public:
    struct Data {
        QString label;
        double value = 0;
        double maxValue = 0;
        QString formatted;
        ThemeColor color;
        bool emphasized = false;
        std::optional<QString> iconID;
    };
    explicit HBarRow(Data data, QWidget* parent = nullptr);
    const Data& data() const { return m_data; }
    /// Shows `data` instead; repaints only what it changes.
    void setData(Data data);
    /// The fill's width on a track of `trackWidth`.
    double fillWidth(double trackWidth) const;
    QSize sizeHint() const override;
    /// Room for the figure whole and the label's first characters (CutText).
    QSize minimumSizeHint() const override;
    /// The label as drawn at the row's width: whole, or cut with "…".
    QString shownLabel() const { return textLine().label; }

protected:
    void paintRow(QPainter& p) override;

private:
    /// The label and the figure as drawn at the row's width.
    struct TextLine {
        QString label;
        QRectF labelRect;
        QString value;
        QRectF valueRect;
    };
    TextLine textLine() const;
    qreal textRowHeight() const;
    /// The icon tile's room before the label, none without an icon.
    qreal tileRoom() const;
    /// Takes `m_data`'s label as shown.
    void prepareLabel();

    Data m_data;
    /// The label as drawn whole: on one line, each character kept to its first units.
    QString m_label;
};

} // namespace pennafor
