/*
 * Measures the time since the first ask in a pass of the event loop, on one static stopwatch that
 * all callers share and a zero timer closes again.
 */
#include "design/lists/PassBudget.h"

#include <QElapsedTimer>
#include <QTimer>

namespace pennafor {

namespace {

struct RowPass {
    QElapsedTimer since;
    bool open = false;
};

RowPass& rowPass()
{
    static RowPass pass;
    return pass;
}

} // namespace

qint64 PassBudget::spentMs()
{
    RowPass& pass = rowPass();
    if (!pass.open) {
        // The next pass starts afresh.
        pass.open = true;
        pass.since.start();
        QTimer::singleShot(0, [] { rowPass().open = false; });
    }
    return pass.since.elapsed();
}

} // namespace pennafor
