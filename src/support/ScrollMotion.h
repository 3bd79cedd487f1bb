#pragma once

#include "design/theme/DefaultMotion.h"

#include <QPropertyAnimation>

class QScrollBar;

namespace pennafor {

/// The animation for a scroll the app makes itself (a jump to a section, a
/// focus request, a table row brought to the middle): the bar's value eases in
/// and out, over 350 ms unless `setDuration` says otherwise. A new scroll sets
/// off from wherever the running one has got to.
class ScrollMotion : public QPropertyAnimation {
    Q_OBJECT
public:
    explicit ScrollMotion(QScrollBar* bar, QObject* parent = nullptr);

    /// Scrolls to `value`, kept within the bar's range.
    void scrollTo(int value);

    static constexpr int kDuration = DefaultMotion::kDurationMs;
};

} // namespace pennafor
