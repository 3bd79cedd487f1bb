/*
 * Registers the bundled resources once, from a global function because Q_INIT_RESOURCE cannot be
 * used inside a namespace.
 */
#include "design/theme/DesignResources.h"

#include <QtGlobal>

static void initDesignResourcesOnce()
{
    Q_INIT_RESOURCE(design);
}

namespace pennafor {

void initDesignResources()
{
    static const bool done = (initDesignResourcesOnce(), true);
    Q_UNUSED(done);
}

} // namespace pennafor
