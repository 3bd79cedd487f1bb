/*
 * Loads the English plural forms from the program's embedded resources and hands them to Qt's
 * translation lookup.
 */
#include "core/PluralForms.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>

namespace pennafor {

void installPluralForms()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/pennafor_en.qm"))) {
        qWarning("The English plural forms are missing from the build; counts read \"1 events\".");
        // Not installed, so it need not live until the application ends.
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

} // namespace pennafor
