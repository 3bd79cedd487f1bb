#include "design/WebLink.h"

#include "design/PaintedPartsAccessible.h"

#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QKeyEvent>

namespace pennafor {

namespace {

/// Reads a web link as a link, named by its text, that the press action opens.
class WebLinkAccessible : public QAccessibleWidget {
public:
    explicit WebLinkAccessible(WebLink* link)
        : QAccessibleWidget(link, QAccessible::Link)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return link()->text();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return QStringList(pressAction()) << QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            link()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    WebLink* link() const { return static_cast<WebLink*>(widget()); }
};

} // namespace

WebLink::WebLink(const QString& text, const QUrl& address, QWidget* parent)
    : PlainButton(QIcon(), text, parent)
    , m_address(address)
{
    installAccessibleFactory<WebLink, WebLinkAccessible>();
    setTint(paletteColor(QPalette::Link));
    underline();
    // Room for the focus ring around the text.
    setPadding(QMargins(4, 2, 4, 2));
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(m_address); });
}

void WebLink::changeEvent(QEvent* event)
{
    PlainButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        underline();
}

void WebLink::underline()
{
    // Whatever font it is given, as a link in a page is drawn.
    if (font().underline())
        return;
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void WebLink::keyPressEvent(QKeyEvent* event)
{
    // Links open with Return as well as Space, as in a browser.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    PlainButton::keyPressEvent(event);
}

} // namespace pennafor
