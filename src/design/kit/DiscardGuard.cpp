#include "design/kit/DiscardGuard.h"

#include "design/keyboard/WindowEscape.h"
#include "design/kit/Alert.h"
#include "design/kit/OpenAsSheet.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SoftShadow.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/MenuBarHosted.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace pennafor {

void DiscardPrompt::setAsking(bool asking)
{
    if (m_asking == asking)
        return;
    m_asking = asking;
    Q_EMIT askingChanged(asking);
}

DiscardGuardButton::DiscardGuardButton(
    std::function<bool()> hasChanges, DiscardPrompt* confirming, std::function<void()> dismiss, QWidget* parent)
    : QPushButton(tr("Cancel"), parent)
    , m_hasChanges(std::move(hasChanges))
    , m_dismiss(std::move(dismiss))
    , m_prompt(confirming ? confirming : new DiscardPrompt(this))
{
    m_escape = windowEscape(this);
    connect(m_escape, &QShortcut::activated, this, &DiscardGuardButton::onClicked);
    connect(this, &QPushButton::clicked, this, &DiscardGuardButton::onClicked);
    connect(m_prompt, &DiscardPrompt::askingChanged, this, &DiscardGuardButton::onAskingChanged);
}

void DiscardGuardButton::onClicked()
{
    // While the tray card covers the editor, the button is disabled and Escape belongs to the card.
    if (!isEnabled())
        return;
    if (!m_hasChanges || !m_hasChanges()) {
        if (m_dismiss)
            m_dismiss();
        return;
    }
    if (m_prompt)
        m_prompt->setAsking(true);
}

void DiscardGuardButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    watchWindow();
}

void DiscardGuardButton::watchWindow()
{
    QWidget* host = window();
    if (host == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = host != this ? host : nullptr;
    if (m_window)
        m_window->installEventFilter(this);
}

bool DiscardGuardButton::eventFilter(QObject* watched, QEvent* event)
{
    // A close the window system sends is the user's (the title bar's close button); the
    // dialog would reject at once, so it meets the question that Cancel and Escape ask.
    // The tray panel's page and a hidden button (a page that left the form) stay out of it.
    if (watched == m_window && event->type() == QEvent::Close && event->spontaneous() && isVisible() && isEnabled()
        && !isMenuBarHosted(this) && m_hasChanges && m_hasChanges()) {
        event->ignore();
        if (m_prompt)
            m_prompt->setAsking(true);
        return true;
    }
    return QPushButton::eventFilter(watched, event);
}

void DiscardGuardButton::onAskingChanged(bool asking)
{
    if (asking && !isMenuBarHosted(this)) {
        showDialog();
    } else if (!asking && m_dialog) {
        m_dialog->close();
    }
}

void DiscardGuardButton::showDialog()
{
    if (m_dialog)
        return;
    Alert alert(window(), title(), message());
    QPushButton* discard = alert.addButton(tr("Discard"), Alert::Role::Destructive);
    alert.setDefault(alert.addButton(tr("Keep Editing"), Alert::Role::Cancel));
    QMessageBox* box = alert.box();
    m_dialog = box;
    connect(box, &QMessageBox::finished, this, [this, box, discard] {
        const bool discarding = box->clickedButton() == discard;
        if (m_prompt)
            m_prompt->setAsking(false);
        // The sheet closes with the box, before the window manager hands the
        // box's keyboard back to it: a sheet closed a pass later would take
        // the keyboard first, and a screen reader would read a field of a
        // sheet that is going. The sheet's own comeback gives the keyboard
        // back in the window under it.
        if (discarding && m_dismiss)
            m_dismiss();
    });
    openAsSheet(box);
}

namespace {

constexpr qreal kCardRadius = 12;

// The card's own surface: a rounded panel in the window colour.
class CardSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::separator().resolve(this), 1));
        painter.setBrush(Theme::windowBackground().resolve(this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    }
};

} // namespace

DiscardConfirmation::DiscardConfirmation(QWidget* content, DiscardPrompt* isPresented, std::function<void()> discard)
    : QWidget(content)
    , m_content(content)
    , m_prompt(isPresented)
    , m_discardAction(std::move(discard))
{
    setFocusPolicy(Qt::StrongFocus);
    hide();

    m_card = new CardSurface(this);
    m_card->setMaximumWidth(300);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(7);
    auto* title = new TokenLabel(
        DiscardGuardButton::title(), Theme::label(), Typography::systemFont(13, QFont::DemiBold), m_card);
    title->setAlignment(Qt::AlignCenter);
    title->setWrapped();
    column->addWidget(title);
    auto* message
        = new TokenLabel(DiscardGuardButton::message(), Theme::secondaryLabel(), Typography::systemFont(11), m_card);
    message->setAlignment(Qt::AlignCenter);
    message->setWrapped();
    column->addWidget(message);
    column->addSpacing(5);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    m_keep = new QPushButton(tr("Keep Editing"), m_card);
    m_discardButton = new ProminentButton(tr("Discard"), Theme::amountNegative(), m_card);
    for (QPushButton* button : { m_keep, m_discardButton }) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch();
    column->addLayout(row);

    connect(m_keep, &QPushButton::clicked, this, &DiscardConfirmation::keepEditing);
    connect(m_discardButton, &QPushButton::clicked, this, &DiscardConfirmation::confirmDiscard);
    if (m_prompt)
        connect(m_prompt, &DiscardPrompt::askingChanged, this, &DiscardConfirmation::sync);
    content->installEventFilter(this);
    sync();
}

void DiscardConfirmation::sync()
{
    const bool show = m_content && m_prompt && m_prompt->isAsking() && isMenuBarHosted(m_content);
    if (show == m_showing)
        return;
    m_showing = show;
    setContentEnabled(!show);
    if (show) {
        setGeometry(m_content->rect());
        placeCard();
        raise();
        QWidget::show();
        setFocus(Qt::OtherFocusReason);
    } else {
        hide();
    }
}

void DiscardConfirmation::setContentEnabled(bool enabled)
{
    if (!m_content)
        return;
    if (!enabled) {
        for (QObject* child : m_content->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && widget != this && widget->isEnabled()) {
                widget->setEnabled(false);
                m_disabled.append(widget);
            }
        }
    } else {
        for (const QPointer<QWidget>& widget : std::as_const(m_disabled)) {
            if (widget)
                widget->setEnabled(true);
        }
        m_disabled.clear();
    }
}

void DiscardConfirmation::keepEditing()
{
    if (m_prompt)
        m_prompt->setAsking(false);
}

void DiscardConfirmation::confirmDiscard()
{
    if (m_prompt)
        m_prompt->setAsking(false);
    if (m_discardAction)
        m_discardAction();
}

bool DiscardConfirmation::event(QEvent* event)
{
    // The card's keys win over the window's shortcuts (the guard's Escape among them).
    if (event->type() == QEvent::ShortcutOverride && m_showing) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void DiscardConfirmation::keyPressEvent(QKeyEvent* event)
{
    if (!m_showing) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        keepEditing();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        confirmDiscard();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool DiscardConfirmation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize && m_showing)
        setGeometry(m_content->rect());
    return QWidget::eventFilter(watched, event);
}

void DiscardConfirmation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 89)); // dims the editor at 35 %
    // The card's shadow falls on the dimmed editor: black at 0.33, blurred over 18, 5 down.
    constexpr SoftShadow cardShadow { 0.33, 18, { 0, 5 } };
    cardShadow.paint(painter, m_card->geometry(), kCardRadius);
}

void DiscardConfirmation::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void DiscardConfirmation::placeCard()
{
    // As wide as the title on one line needs, at most 300 and never wider than the editor.
    const int natural
        = QFontMetrics(Typography::systemFont(13, QFont::DemiBold)).horizontalAdvance(DiscardGuardButton::title())
        + 2 * 18 + 40;
    const int w = std::max(0, std::min({ natural, 300, width() - 24 }));
    const int forWidth = m_card->heightForWidth(w);
    const int h = forWidth > 0 ? forWidth : m_card->sizeHint().height();
    m_card->setGeometry(QRect(QPoint((width() - w) / 2, (height() - h) / 2), QSize(w, h)));
}

} // namespace pennafor
