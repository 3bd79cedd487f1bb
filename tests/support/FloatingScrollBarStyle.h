#pragma once

#include <QProxyStyle>

namespace pennafor::testing {

/// Scroll bars that float over the content, as some desktop styles draw
/// them, and 24 wide.
class FloatingScrollBarStyle : public QProxyStyle {
public:
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return 24;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace pennafor::testing
