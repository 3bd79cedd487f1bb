#pragma once

// Pictures of screens in light and dark under <build>/tests/screenshots, for
// a look by eye.

#include "design/kit/KitStyle.h"
#include "design/lists/PaintHold.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "support/AwaitTask.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace pennafor::testing {

/// Light, then dark.
inline constexpr std::array<Appearance, 2> kLightAndDark { Appearance::Light, Appearance::Dark };

/// True once every line edit under `top` shows its clear button as its text
/// asks (faded in with the first character, out when emptied): a picture
/// taken before would catch it half drawn, or not at all.
inline bool lineEditsSettled(const QWidget* top)
{
    for (const QLineEdit* edit : top->findChildren<QLineEdit*>()) {
        // Qt's own name for the clear button's action.
        const auto* clear = edit->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
        if (!clear || !edit->isVisible())
            continue;
        const qreal shown = edit->text().isEmpty() ? 0.0 : 1.0;
        for (const QToolButton* button : edit->findChildren<QToolButton*>()) {
            if (button->defaultAction() == clear && button->property("opacity").toReal() != shown)
                return false;
        }
    }
    return true;
}

/// Keeps the application palette from when it was made and puts it back when
/// it goes.
class Screenshots {
public:
    Screenshots()
        : m_original(QApplication::palette())
    { }
    ~Screenshots() { QApplication::setPalette(m_original); }
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    /// The app's look: design resources, brand fonts and the app's style.
    static void useAppLook()
    {
        initDesignResources();
        BrandFonts::registerFonts();
        KitStyle::install();
    }

    /// The app's look and the folder made; false when the folder cannot be.
    bool prepare() const
    {
        useAppLook();
        return QDir().mkpath(m_dir.path());
    }

    const QDir& dir() const { return m_dir; }

    /// Switches to the appearance's palette; its file name part, "light" or "dark".
    static QString use(Appearance appearance)
    {
        QApplication::setPalette(Theme::palette(appearance));
        return appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
    }

    /// Lets what a switch set off run until no widget's painting is held: a
    /// picture taken while a rebuild holds it would leave that widget out.
    static void settle()
    {
        QApplication::processEvents();
        (void)test::waitUntil([] {
            const auto widgets = QApplication::allWidgets();
            return std::none_of(widgets.begin(), widgets.end(), [](QWidget* w) { return PaintHold::isHeld(w); });
        });
    }

private:
    QPalette m_original;
    QDir m_dir { QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots") };
};

} // namespace pennafor::testing
