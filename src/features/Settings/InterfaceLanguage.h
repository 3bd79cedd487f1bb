#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

namespace pennafor {

/// The interface language kept in the settings under "AppleLanguages": the
/// app's own list of preferred language codes, read at the next start.
class InterfaceLanguage {
public:
    struct Option {
        QString code;
        QString label;
    };

    /// `systemLanguages` gives the desktop's preferred languages (the locale's
    /// UI languages unless a test supplies its own).
    explicit InterfaceLanguage(std::function<QStringList()> systemLanguages = {});

    static QString key() { return QStringLiteral("AppleLanguages"); }
    /// The desktop's preferred languages for `locale`: its UI languages, where
    /// the C (POSIX) locale, the desktop's untranslated English, counts as "en".
    static QStringList desktopLanguages(const QLocale& locale);
    /// "System" and the six languages, each but "System" named in its own language.
    static const QList<Option>& options();

    /// The first two characters of the first preferred language (the app's
    /// own list, else the desktop's), or "system" when there is none.
    QString current() const;
    /// "system" removes the app's own list; any other code stores it alone.
    void choose(const QString& code);

    /// The app's own first language, when it stores one.
    static QString storedLanguage();
    /// Makes the stored language the default locale; at start-up.
    static void applyStored();

private:
    std::function<QStringList()> m_systemLanguages;
};

} // namespace pennafor
