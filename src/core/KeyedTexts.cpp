/*
 * Turns a message key that is not itself English into display text, trying installed translations
 * first and a small built-in table second.
 */
#include "core/KeyedTexts.h"

#include <QCoreApplication>

#include <cstring>

namespace pennafor {

namespace {

struct KeyedDefault {
    const char* key;
    const char* english;
};

// English defaults of the keyed texts (all looked up in the "Measures" context).
constexpr KeyedDefault englishDefaults[] = {
    { "unit.g", "g" },
    { "unit.kg", "kg" },
    { "unit.oz", "oz" },
    { "unit.lb", "lb" },
    { "unit.ml", "ml" },
    { "unit.l", "L" },
    { "unit.fl_oz_us", "fl oz" },
    { "unit.gal_us", "gal" },
    { "unit.fl_oz_uk", "fl oz" },
    { "unit.pt_uk", "pt" },
    { "unit.gal_uk", "gal" },
    { "pcs", "pcs" },
};

} // namespace

QString keyedText(const char* context, const char* key)
{
    const QString translated = QCoreApplication::translate(context, key);
    // translate() returns its source text when it finds no translation, so a result equal to the
    // key means there is none. A key that the table lacks as well is returned unchanged.
    if (translated != QLatin1String(key))
        return translated;
    for (const auto& entry : englishDefaults) {
        if (std::strcmp(entry.key, key) == 0)
            return QString::fromUtf8(entry.english);
    }
    return translated;
}

} // namespace pennafor
