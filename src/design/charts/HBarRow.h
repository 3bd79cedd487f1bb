#pragma once

#include "design/ThemeColor.h"

#include <QWidget>

#include <optional>

namespace pennafor {

/// One labelled horizontal bar of a ranking; the fill is never narrower than a 2-pt stub.
class HBarRow : public QWidget {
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
    /// The fill's width on a track of `trackWidth`.
    double fillWidth(double trackWidth) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 80, sizeHint().height() }; }
    void setSelected(bool selected);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qreal textRowHeight() const;

    Data m_data;
    bool m_selected = false;
};

} // namespace pennafor
