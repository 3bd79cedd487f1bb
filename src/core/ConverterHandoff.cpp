/*
 * Holds one process-wide handler, empty until one is set, and passes each seed straight to it on
 * the caller's thread.
 */
#include "core/ConverterHandoff.h"

namespace pennafor {

namespace {

ConverterHandoff::Handler& handler()
{
    static ConverterHandoff::Handler installed;
    return installed;
}

} // namespace

void ConverterHandoff::setHandler(Handler h)
{
    handler() = std::move(h);
}

void ConverterHandoff::hand(const Seed& seed)
{
    if (const Handler& h = handler())
        h(seed);
}

} // namespace pennafor
