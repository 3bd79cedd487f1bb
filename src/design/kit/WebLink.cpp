/*
 * Opens a stored address in the desktop's browser on every click, and presents the button to
 * assistive technology as a link. The accessible press action goes through click(), so pointer,
 * keyboard and screen reader all end in the one handler connected in the constructor.
 */
#include "design/kit/WebLink.h"

#include "design/keyboard/PaintedPartsAccessible.h"

#include <QAccessibleWidget>
#include <QDesktopServices>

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
        // A name set explicitly on the widget wins; the visible text only stands in for an empty
        // one.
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
    // The cast holds because the constructor accepts nothing but a WebLink.
    WebLink* link() const { return static_cast<WebLink*>(widget()); }
};

} // namespace

WebLink::WebLink(const QString& text, const QUrl& address, QWidget* parent)
    : LinkButton(text, parent)
    , m_address(address)
{
    installAccessibleFactory<WebLink, WebLinkAccessible>();
    connect(this, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(m_address); });
}

} // namespace pennafor
