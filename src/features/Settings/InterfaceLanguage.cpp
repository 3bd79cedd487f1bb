/*
 * Reads and writes the app's own language list in the settings store and falls back to the
 * desktop's languages when there is none. choose() only changes the store; applyStored() turns the
 * stored code into the default locale.
 */
#include "features/Settings/InterfaceLanguage.h"

#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QLocale>

namespace pennafor {

namespace {

/// The stored value as a list of codes; a one-element list reads back as plain text.
std::optional<QStringList> storedList()
{
    // No value and an empty list differ: the first makes current() ask the desktop, the second
    // makes it answer "system".
    const QVariant value = SettingsStore::shared().value(InterfaceLanguage::key());
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text.isEmpty() ? QStringList() : QStringList { text };
    }
    return QStringList();
}

} // namespace

InterfaceLanguage::InterfaceLanguage(std::function<QStringList()> systemLanguages)
    : m_systemLanguages(std::move(systemLanguages))
{
    // An empty function would throw when called, so the desktop's list takes its place.
    if (!m_systemLanguages)
        m_systemLanguages = [] { return desktopLanguages(QLocale::system()); };
}

QStringList InterfaceLanguage::desktopLanguages(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return { QStringLiteral("en") };
    return locale.uiLanguages();
}

const QList<InterfaceLanguage::Option>& InterfaceLanguage::options()
{
    // Built once on the first call, so the translation of "System" is fixed from then on.
    static const QList<Option> list {
        { QStringLiteral("system"), QCoreApplication::translate("GeneralPane", "System") },
        { QStringLiteral("en"), QStringLiteral("English") },
        { QStringLiteral("es"), QStringLiteral("Español") },
        { QStringLiteral("fr"), QStringLiteral("Français") },
        { QStringLiteral("de"), QStringLiteral("Deutsch") },
        { QStringLiteral("ro"), QStringLiteral("Română") },
        { QStringLiteral("ru"), QStringLiteral("Русский") },
    };
    return list;
}

QString InterfaceLanguage::current() const
{
    const std::optional<QStringList> own = storedList();
    const QStringList list = own ? *own : m_systemLanguages();
    if (list.isEmpty())
        return QStringLiteral("system");
    // Cuts a regional code to fit the two-letter options: "ro-RO" becomes "ro".
    return list.first().left(2);
}

void InterfaceLanguage::choose(const QString& code)
{
    SettingsStore& settings = SettingsStore::shared();
    // With the key removed, current() reads the desktop's list again.
    if (code == QLatin1String("system"))
        settings.remove(key());
    else
        settings.setValue(key(), QStringList { code });
}

QString InterfaceLanguage::storedLanguage()
{
    const std::optional<QStringList> own = storedList();
    return own && !own->isEmpty() ? own->first() : QString();
}

// Affects QLocale objects default-constructed afterwards, so it must run before they are made.
void InterfaceLanguage::applyStored()
{
    const QString language = storedLanguage();
    if (!language.isEmpty())
        QLocale::setDefault(QLocale(language));
}

} // namespace pennafor
