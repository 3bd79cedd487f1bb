#include "shell/AboutPanel.h"

#include "core/api/Config.h"
#include "design/BrandMark.h"
#include "design/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pennafor::AboutPanel {

namespace {
QString link(const QString& text, const QUrl& address)
{
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(address.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

/// Rebuilds the credits when the panel's palette changes: their separator colour is
/// written into the rich text.
class CreditsFollower : public QObject {
public:
    CreditsFollower(QDialog* panel, QLabel* credits)
        : QObject(panel)
        , m_credits(credits)
    {
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange)
            m_credits->setText(credits(static_cast<QWidget*>(watched)));
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* m_credits;
};

QPointer<QDialog>& openPanel()
{
    static QPointer<QDialog> panel;
    return panel;
}
} // namespace

QString credits(const QWidget* context)
{
    const QColor separator = context ? Theme::tertiaryLabel().resolve(context) : Theme::tertiaryLabel().resolve();
    // The separator is not translated; the link texts are.
    return QStringLiteral("<div align=\"center\" style=\"font-size: 11px;\">")
        + link(QCoreApplication::translate("AboutPanel", "Terms of Use"), Config::Web::terms())
        + QStringLiteral("<span style=\"color: %1;\">&nbsp;&nbsp;&nbsp;·&nbsp;&nbsp;&nbsp;</span>")
              .arg(separator.name(QColor::HexArgb))
        + link(QCoreApplication::translate("AboutPanel", "Privacy Policy"), Config::Web::privacy())
        + QStringLiteral("</div>");
}

void show(QWidget* parent)
{
    QPointer<QDialog>& panel = openPanel();
    if (!panel) {
        panel = new QDialog(parent);
        panel->setObjectName(QStringLiteral("aboutPanel"));
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setWindowTitle(
            QCoreApplication::translate("AboutPanel", "About %1").arg(QApplication::applicationDisplayName()));
        auto* column = new QVBoxLayout(panel);
        column->setSpacing(8);
        column->addWidget(new BrandMark(64, std::nullopt, panel), 0, Qt::AlignHCenter);
        auto* name = new QLabel(QApplication::applicationDisplayName(), panel);
        QFont font = name->font();
        font.setPixelSize(15);
        font.setWeight(QFont::DemiBold);
        name->setFont(font);
        column->addWidget(name, 0, Qt::AlignHCenter);
        auto* version = new QLabel(
            QCoreApplication::translate("AboutPanel", "Version %1").arg(QApplication::applicationVersion()), panel);
        column->addWidget(version, 0, Qt::AlignHCenter);
        auto* creditsLabel = new QLabel(panel);
        creditsLabel->setObjectName(QStringLiteral("aboutCredits"));
        creditsLabel->setTextFormat(Qt::RichText);
        creditsLabel->setOpenExternalLinks(true);
        creditsLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
        column->addWidget(creditsLabel, 0, Qt::AlignHCenter);
        new CreditsFollower(panel, creditsLabel);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, panel);
        QObject::connect(buttons, &QDialogButtonBox::rejected, panel, &QDialog::close);
        column->addWidget(buttons);
    }
    // The credits are built anew every time the panel is asked for.
    if (auto* creditsLabel = panel->findChild<QLabel*>(QStringLiteral("aboutCredits")))
        creditsLabel->setText(credits(panel));
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace pennafor::AboutPanel
