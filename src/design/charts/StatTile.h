#pragma once

#include "design/ThemeColor.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace pennafor {

/// One key figure with its change against the previous period and a sparkline.
class StatTile : public QWidget {
    Q_OBJECT
public:
    struct Data {
        QString label;
        std::optional<double> amount;
        std::optional<QString> currency;
        std::optional<QString> valueText;
        std::optional<ThemeColor> tone;
        std::optional<double> deltaPercent;
        bool goodIsUp = true;
        std::optional<QString> caption;
        std::optional<QList<double>> spark;
    };

    explicit StatTile(Data data, QWidget* parent = nullptr);
    const Data& data() const { return m_data; }
    /// The value as shown.
    QString valueShown() const;
    bool valueClickable() const;
    /// The delta as shown ("+12%"), empty without one.
    QString deltaShown() const;
    /// The value's size now: 17, down to 70 % of it when the tile is narrow.
    qreal valueSize() const;

    /// As narrow as the whole label, the value at its least size and the delta row allow.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Data m_data;
    QWidget* m_label = nullptr;
    QWidget* m_value = nullptr;
    QWidget* m_deltaRow = nullptr;
};

} // namespace pennafor
