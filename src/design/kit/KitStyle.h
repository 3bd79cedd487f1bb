#pragma once

#include <QProxyStyle>
#include <QStyleOption>

namespace pennafor {

/// The application's style: Fusion, with what the kit draws its own way.
/// Every bordered face (buttons, menus, pop-up pickers) is the kit's bordered
/// face, its pointer and press the kit's wash. Check boxes and radio buttons get outlines and marks that read on every
/// card and backdrop in both appearances (Fusion derives its outline from the
/// window colour, nearly invisible on a dark card); buttons and menu items
/// given the destructive role draw their titles and symbols in its colour.
/// A small push button is as wide as its title and symbol, as a small button
/// is on the desktop, where Fusion widens every titled button to 80 pixels.
/// A spin box without buttons (a date field among them) is typed into, and
/// looks like a text field: its frame, its height and its text's place.
/// Keyboard focus shows as the kit's ring wherever the style draws it: just
/// inside the edge of bordered buttons, fields, spin boxes and pop-up pickers
/// (the bordered face's one placement), round a mark (with room kept round it), and
/// round the current item of a list, in an ink that reads on its fill (Fusion's
/// own focus look is a faint tint of the outline, too close to tell).
class KitStyle : public QProxyStyle {
    Q_OBJECT
public:
    KitStyle();

    /// Makes a new kit style the application's style.
    static void install();

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
        const QWidget* widget) const override;

    /// The colours of a check box or radio button mark under `palette`.
    struct MarkFace {
        QColor outline; ///< around the box while it is off
        QColor fill; ///< inside the box: the content colour off, the accent on
        QColor mark; ///< the check, dash or dot on the accent
    };
    static MarkFace markFace(const QPalette& palette, bool on);

private:
    /// The frame of a text field in the place of the spin box `spin`.
    QStyleOptionFrame textFieldFrame(const QStyleOptionSpinBox& spin, const QWidget* widget) const;
    void drawMark(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};

} // namespace pennafor
