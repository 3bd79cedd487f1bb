#include "shell/AboutPanel.h"

#include "core/api/Config.h"
#include "design/keyboard/StaticTextAccessible.h"
#include "design/kit/TokenLabel.h"
#include "design/kit/WebLink.h"
#include "design/symbols/BrandMark.h"
#include "design/theme/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pennafor::AboutPanel {

namespace {
QPointer<QDialog>& openPanel()
{
    static QPointer<QDialog> panel;
    return panel;
}
} // namespace

QWidget* credits(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("aboutCredits"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QFont font = line->font();
    font.setPixelSize(11);
    // Two links, each a control of its own, around a separator that is not
    // translated; the link texts are.
    auto* terms = new WebLink(QCoreApplication::translate("AboutPanel", "Terms of Use"), Config::Web::terms(), line);
    terms->setFont(font);
    auto* separator = new TokenLabel(QStringLiteral("   ·   "), Theme::tertiaryLabel(), font, line);
    separator->setObjectName(QStringLiteral("aboutCreditsSeparator"));
    readAsSeparator(separator); // a reader says nothing between the links
    auto* privacy
        = new WebLink(QCoreApplication::translate("AboutPanel", "Privacy Policy"), Config::Web::privacy(), line);
    privacy->setFont(font);
    row->addStretch(1);
    row->addWidget(terms);
    row->addWidget(separator);
    row->addWidget(privacy);
    row->addStretch(1);
    return line;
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
        column->addWidget(credits(panel));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, panel);
        QObject::connect(buttons, &QDialogButtonBox::rejected, panel, &QDialog::close);
        column->addWidget(buttons);
    } else {
        // The credits are built anew every time the panel is asked for.
        auto* column = static_cast<QVBoxLayout*>(panel->layout());
        QWidget* old = panel->findChild<QWidget*>(QStringLiteral("aboutCredits"));
        delete column->replaceWidget(old, credits(panel));
        delete old;
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace pennafor::AboutPanel
