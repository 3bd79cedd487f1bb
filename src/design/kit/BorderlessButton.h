#pragma once

#include "design/kit/PointerWash.h"
#include "design/theme/ThemeColor.h"

#include <QToolButton>

namespace pennafor {

/// The borderless button: a symbol, or a symbol beside a title, with no bezel
/// at rest. The pointer over it lays the pointer's wash under it, a press the
/// stronger one; it dims while it cannot be used, and keyboard focus rings it. Its symbol and title take one
/// colour token, resolved when painted (the destructive role's red once it has
/// that role). It keeps the tool button's ways: a menu, a check state, Space.
class BorderlessButton : public QToolButton {
    Q_OBJECT
public:
    explicit BorderlessButton(QWidget* parent = nullptr);
    /// A button showing only `symbol`, in the palette's button text or in `tint`.
    BorderlessButton(const QString& symbol, QWidget* parent);
    BorderlessButton(const QString& symbol, ThemeColor tint, QWidget* parent = nullptr);

    /// A named symbol drawn in the button's tint; empty for none. An icon set
    /// directly is drawn as it is.
    void setSymbol(const QString& name);
    QString symbol() const { return m_symbol; }
    /// The colour of the symbol and the title; the palette's button text when none is given.
    void setTint(ThemeColor tint);
    /// The colour the symbol and title take now.
    QColor ink() const;

    /// The states the face shows.
    using State = PointerWash::State;
    /// Paints the wash under a borderless button in `state` into `shape`: for a
    /// view that paints such a button itself (a list row's Dismiss).
    static void paintFace(QPainter& painter, const QRectF& shape, const State& state, const QPalette& palette);
    /// The corner radius of the wash and the ring in `shape`: the ring's, or
    /// less on a shape too low for it.
    static qreal radius(const QRectF& shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_tint;
    QString m_symbol;
};

} // namespace pennafor
