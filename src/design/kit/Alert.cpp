/*
 * Dresses a QMessageBox step by step and opens it as a sheet. The constructor sets the texts, icon
 * and width; each button added then updates two flags, from which the Escape and default buttons
 * follow whether the cancel or the destructive button comes first. The setters return the alert
 * itself, so calls can be chained before `open`.
 */
#include "design/kit/Alert.h"

#include "design/kit/DestructiveButton.h"
#include "design/kit/OpenAsSheet.h"
#include "design/symbols/BrandMark.h"
#include "design/symbols/Symbols.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

#include <cmath>

namespace pennafor {

Alert::Alert(QWidget* parent, const QString& title, const QString& message)
    : m_box(new QMessageBox(parent))
{
    m_box->setWindowTitle(title);
    m_box->setTextFormat(Qt::PlainText);
    m_box->setText(title);
    // Qt's own label, found by its object name; if there is none by that name, the title keeps its
    // normal weight.
    if (auto* label = m_box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = label->font();
        bold.setWeight(QFont::DemiBold);
        label->setFont(bold);
    }
    setMessage(m_box, message);
    const int side = m_box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, m_box);
    m_box->setIconPixmap(mark(side, m_box->devicePixelRatio()));
    // The box sizes itself to its layout: a spacer across it keeps the width.
    if (auto* grid = qobject_cast<QGridLayout*>(m_box->layout()))
        grid->addItem(new QSpacerItem(kTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
            grid->columnCount());
}

void Alert::setMessage(QMessageBox* box, const QString& message)
{
    // The text goes first: Qt makes the informative label only once there is a text for it, and
    // drops it for an empty one, so the format is set again on each call.
    box->setInformativeText(message);
    // Service messages are shown as they are, never read as markup.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

Alert& Alert::windowTitle(const QString& action)
{
    m_box->setWindowTitle(action);
    return *this;
}

Alert& Alert::named(const QString& objectName)
{
    m_box->setObjectName(objectName);
    return *this;
}

QPushButton* Alert::addButton(const QString& text, Role role, const QString& symbol)
{
    QPushButton* button = nullptr;
    switch (role) {
    case Role::Default:
        button = m_box->addButton(text, QMessageBox::AcceptRole);
        break;
    case Role::Cancel:
        button = m_box->addButton(text, QMessageBox::RejectRole);
        takeCancel(button);
        break;
    case Role::Destructive:
        // Made by hand, as the box would make a plain push button from a text and a role.
        button = new DestructiveButton(text, m_box);
        m_box->addButton(button, QMessageBox::DestructiveRole);
        m_hasDestructive = true;
        // The cancel button came first and is the escape button by now; `takeCancel` covers the
        // other order. A default chosen earlier stays.
        if (m_hasCancel && !m_box->defaultButton())
            m_box->setDefaultButton(qobject_cast<QPushButton*>(m_box->escapeButton()));
        break;
    }
    if (!symbol.isEmpty())
        button->setIcon(Symbols::icon(symbol));
    // Escape presses the cancel button; an alert with one button, that one.
    if (role == Role::Default && !m_hasCancel)
        m_box->setEscapeButton(m_box->buttons().size() == 1 ? button : nullptr);
    return button;
}

QPushButton* Alert::addPlatformCancel()
{
    QPushButton* cancel = m_box->addButton(QMessageBox::Cancel);
    takeCancel(cancel);
    return cancel;
}

void Alert::takeCancel(QPushButton* cancel)
{
    // With more than one cancel button, the last one added gets Escape.
    m_box->setEscapeButton(cancel);
    m_hasCancel = true;
    // Return never runs what cannot be taken back unless asked to.
    if (m_hasDestructive && !m_box->defaultButton())
        m_box->setDefaultButton(cancel);
}

Alert& Alert::setDefault(QPushButton* button)
{
    m_box->setDefaultButton(button);
    return *this;
}

QMessageBox* Alert::open()
{
    openAsSheet(m_box);
    return m_box;
}

QPixmap Alert::mark(int side, qreal ratio)
{
    // Rounded up to whole device pixels: side 48 at ratio 1.25 gives 60, at 1.3 it gives 63 rather
    // than 62.4.
    const int pixels = int(std::ceil(side * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        // The mark is wider than high: centred in the square, with a margin as app icons have.
        const qreal inset = pixels * 0.08;
        // At 100 pixels the inset is 8 and the room 84 wide; the mark takes that width and the
        // height that goes with it.
        const QRectF room(inset, inset, pixels - 2 * inset, pixels - 2 * inset);
        const qreal height = BrandMark::heightFor(room.width());
        BrandMark::paint(painter, QRectF(room.left(), room.center().y() - height / 2, room.width(), height));
    }
    // Set only after painting: with the ratio already on the pixmap, the painter would scale the
    // coordinates above, which are in device pixels.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace pennafor
