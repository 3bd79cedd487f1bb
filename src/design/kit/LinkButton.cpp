#include "design/kit/LinkButton.h"

#include "design/symbols/Symbols.h"
#include "design/theme/Typography.h"

#include <QEvent>
#include <QKeyEvent>

namespace pennafor {

namespace {

ThemeColor linkColour()
{
    return paletteColor(QPalette::Link);
}

} // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent)
    : PlainButton(QIcon(), text, parent)
{
    setTint(linkColour());
    // The pointer tells a link from any other plain button.
    setCursor(Qt::PointingHandCursor);
    // Room for the focus ring around the text.
    setPadding(QMargins(4, 1, 4, 1));
    setIconSpacing(4);
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

LinkButton::LinkButton(const QString& text, qreal pixelSize, QWidget* parent)
    : LinkButton(text, parent)
{
    setFont(Typography::systemFont(pixelSize));
}

void LinkButton::setInSentence()
{
    setPadding(QMargins(0, 1, 0, 1));
    setFocusLook(FocusLook::Tint);
}

void LinkButton::setSymbol(const QString& name)
{
    m_symbol = name;
    setIcon(name.isEmpty() ? QIcon() : Symbols::icon(name, linkColour()));
    fitSymbol();
}

void LinkButton::fitSymbol()
{
    const int side = QFontMetrics(font()).height() - 2;
    setIconSize(QSize(side, side));
}

void LinkButton::changeEvent(QEvent* event)
{
    PlainButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitSymbol();
}

void LinkButton::keyPressEvent(QKeyEvent* event)
{
    // Links open with Return as well as Space, as in a browser.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    PlainButton::keyPressEvent(event);
}

} // namespace pennafor
