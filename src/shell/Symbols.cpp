/*
 * Answers every name with a null icon, without reading it.
 */
#include "shell/Symbols.h"

namespace pennafor::Symbols {

QIcon icon(const QString& name)
{
    Q_UNUSED(name)
    return {};
}

} // namespace pennafor::Symbols
