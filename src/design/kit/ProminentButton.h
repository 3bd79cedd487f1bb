#pragma once

#include "design/theme/ThemeColor.h"

#include <QPushButton>

namespace pennafor {

/// The bordered prominent button: filled with a tint token, the action a card or
/// a screen leads to. Its title is white, or a deep ink on a tint too bright for
/// white to read; disabled, it shows a faint neutral fill and a dimmed title
/// instead of the tint. It comes in the small, regular and large control sizes
/// (`ControlSize`), its symbol before its title in each; keyboard focus rings it.
///
/// A button that lays out its own label (a mark beside a title) leaves its text
/// empty and colours that label with `ink()`.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    ProminentButton(const QString& text, ThemeColor tint, QWidget* parent = nullptr);

    /// A named symbol as the button's icon, drawn before the text in the text's colour;
    /// empty for none. Any icon set directly is drawn the same way.
    void setSymbol(const QString& name);
    QString symbol() const { return m_symbol; }

    /// The colour the title takes now, resolved when painted: for a label the
    /// button lays out itself.
    ThemeColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// The colours of a prominent button in `tint` under `palette`.
    struct Face {
        QColor fill; ///< the tint, or a faint neutral fill when the button cannot be used
        QColor title; ///< for the title and symbol: white, a deep ink where white reads poorly, dimmed when disabled
    };
    /// The same colours for a prominent control that draws its own content.
    static Face face(const ThemeColor& tint, const QPalette& palette, bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The title's width as drawn ("&&" as one "&"), in whole pixels.
    int titleWidth() const;
    /// How tall the style makes a push button of this one's size, title and symbol.
    int bezelHeight() const;

    ThemeColor m_tint;
    QString m_symbol;
};

} // namespace pennafor
