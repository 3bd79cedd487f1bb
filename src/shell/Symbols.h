#pragma once

#include <QIcon>
#include <QString>

namespace pennafor::Symbols {

/// The UI symbol of that name, recoloured from the palette when drawn; an
/// empty icon for a name the symbol set does not know.
QIcon icon(const QString& name);

} // namespace pennafor::Symbols
