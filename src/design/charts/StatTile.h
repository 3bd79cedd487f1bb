#pragma once

#include "design/theme/ThemeColor.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace pennafor {

class Sparkline;
class SymbolView;
class TokenLabel;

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
    /// Shows `data` instead, in the same widgets: only what changes is drawn
    /// again, and the tile asks for another size only when its parts do.
    void setData(Data data);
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
    /// The value as a button that converts the amount, or as a label.
    QWidget* makeValue();
    void showValue();
    /// The delta, the caption and the sparkline of `m_data`: each made when
    /// first needed, then shown or hidden.
    void showDeltaRow();

    Data m_data;
    TokenLabel* m_label = nullptr;
    QWidget* m_value = nullptr;
    QWidget* m_deltaRow = nullptr;
    QHBoxLayout* m_deltaGroup = nullptr;
    SymbolView* m_arrow = nullptr;
    TokenLabel* m_delta = nullptr;
    TokenLabel* m_caption = nullptr;
    Sparkline* m_spark = nullptr;
};

} // namespace pennafor
