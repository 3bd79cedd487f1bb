#pragma once

#include "design/theme/AppearancePortal.h"
#include "design/theme/ThemeColor.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <functional>

namespace pennafor {

/// Keeps the application's style and palette in the appearance the user asked for:
/// the setting "pennafor2.appearance" ("light", "dark", or "system" by default),
/// and for "system" the desktop's preference, or the desktop palette's lightness
/// when the desktop says nothing. Every widget repaints on a switch; nothing restarts.
/// It also passes on the desktop's reduce-motion setting: off while the desktop says nothing.
class AppearanceController : public QObject {
    Q_OBJECT
public:
    /// Takes over the application's style and palette: `installStyle` makes the
    /// application's style, after the desktop's palette has been read and before
    /// the palette of the appearance is applied over the style's own; without it the
    /// controller refuses to start (`std::invalid_argument`). `portal` may be null.
    AppearanceController(AppearancePortal* portal, std::function<void()> installStyle, QObject* parent = nullptr);
    ~AppearanceController() override;

    /// The live controller (the one made last), so a settings screen can switch the
    /// appearance without having it passed along; null when there is none.
    static AppearanceController* current();

    static QString settingsKey() { return QStringLiteral("pennafor2.appearance"); }

    /// The stored choice: "system", "light" or "dark" ("system" for anything else).
    static QString preference();
    /// Stores the choice and applies it at once.
    void setPreference(const QString& value);

    Appearance appearance() const { return m_appearance; }
    /// Whether the desktop asks for less motion.
    bool reducesMotion() const;

    /// Reads the setting again and applies the resulting appearance.
    void refresh();

Q_SIGNALS:
    void appearanceChanged(pennafor::Appearance appearance);
    void reduceMotionChanged(bool reduce);

private:
    Appearance resolveAppearance() const;
    void apply(Appearance appearance);

    QPointer<AppearancePortal> m_portal;
    QPalette m_desktopPalette;
    Appearance m_appearance = Appearance::Light;
    bool m_applied = false;
};

} // namespace pennafor
