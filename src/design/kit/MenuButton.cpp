#include "design/kit/MenuButton.h"

#include "design/keyboard/KeyboardMenu.h"
#include "design/kit/BorderedFace.h"
#include "design/kit/FocusRing.h"
#include "design/symbols/Symbols.h"

#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {
/// Room between the bezel's sides and the content.
constexpr int kMenuSidePadding = 8;
/// Between the symbol and the title, and between the title and the chevron.
constexpr int kMenuSymbolGap = 4;
constexpr int kMenuChevronGap = 6;

/// A button's title as shown: "&&" stands for "&", a lone "&" marks a shortcut letter.
QString menuTitleShown(const QString& title)
{
    QString shown;
    shown.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title.at(i) == u'&' && i + 1 < title.size())
            ++i;
        shown.append(title.at(i));
    }
    return shown;
}
} // namespace

MenuButton::MenuButton(const QString& title, const QString& symbol, QWidget* parent)
    : QToolButton(parent)
{
    setText(title);
    setSymbol(symbol);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The pointer's wash lies over the bezel under the pointer.
    setAttribute(Qt::WA_Hover);
}

void MenuButton::setSymbol(const QString& name)
{
    m_symbol = name;
    // The icon stands for the symbol to whoever reads the button's parts; the symbol is what is drawn.
    setIcon(name.isEmpty() ? QIcon() : Symbols::icon(name));
    updateGeometry();
    update();
}

void MenuButton::setMenu(QMenu* menu)
{
    QToolButton::setMenu(menu);
    startMenuOnFirstItemFromKeyboard(this);
}

int MenuButton::chevronSide() const
{
    return std::max(7, iconSize().height() * 7 / 16 + 1);
}

QSize MenuButton::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    // The title's whole width, its fractions of a pixel too, so it is never cut at the size asked for.
    int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(menuTitleShown(text())))) + kMenuChevronGap
        + chevronSide();
    if (!m_symbol.isEmpty())
        width += iconSize().width() + kMenuSymbolGap;
    const int content = std::max(metrics.height(), iconSize().height());
    // As tall as a push button of the same content, so it lines up with the controls beside it.
    QStyleOptionButton option;
    option.initFrom(this);
    const int height = style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, content), this).height();
    return { width + 2 * kMenuSidePadding, height };
}

void MenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool open = menu() && menu()->isVisible();
    QStyleOptionButton bezel;
    bezel.rect = rect();
    bezel.palette = palette();
    bezel.direction = layoutDirection();
    bezel.fontMetrics = fontMetrics();
    bezel.state = isDown() || open ? QStyle::State_Sunken : QStyle::State_Raised;
    if (isEnabled())
        bezel.state |= QStyle::State_Enabled;
    if (underMouse() && isEnabled())
        bezel.state |= QStyle::State_MouseOver;
    style()->drawControl(QStyle::CE_PushButtonBevel, &bezel, &painter, this);

    const QColor ink = BorderedFace::title(palette(), isEnabled());
    const QRect content = rect().adjusted(kMenuSidePadding, 0, -kMenuSidePadding, 0);
    const int chevron = chevronSide();
    // Laid out leading to trailing; in right-to-left text the picture is mirrored.
    const auto placed = [&](int x, int width) {
        return layoutDirection() == Qt::RightToLeft ? content.left() + content.right() - x - width + 1 : x;
    };
    const qreal middle = QRectF(content).center().y();
    int x = content.left();
    if (!m_symbol.isEmpty()) {
        const QSize icon = iconSize();
        Symbols::paint(painter, m_symbol,
            QRectF(placed(x, icon.width()), middle - icon.height() / 2.0, icon.width(), icon.height()), ink);
        x += icon.width() + kMenuSymbolGap;
    }
    const int titleWidth = content.right() + 1 - x - kMenuChevronGap - chevron;
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(QRect(placed(x, titleWidth), content.top(), titleWidth, content.height()),
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        fontMetrics().elidedText(menuTitleShown(text()), Qt::ElideRight, titleWidth));
    Symbols::paint(painter, QStringLiteral("chevron.down"),
        QRectF(placed(content.right() + 1 - chevron, chevron), middle - chevron / 2.0, chevron, chevron), ink);

    if (FocusRing::shows(this))
        BorderedFace::paintFocus(painter, rect(), BorderedFace::radius(this), palette());
}

} // namespace pennafor
