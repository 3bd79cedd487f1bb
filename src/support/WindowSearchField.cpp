#include "support/WindowSearchField.h"

#include "design/keyboard/StaticTextAccessible.h"
#include "design/kit/PanelShadow.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {
/// The search panel's own corners, rounder than a popover's.
constexpr qreal kPanelRadius = 12;

WindowSearchField::SuggestionsFactory& suggestionsFactory()
{
    static WindowSearchField::SuggestionsFactory factory;
    return factory;
}

/// Blank means only spaces and tabs; line breaks count as text.
bool isBlank(const QString& text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

constexpr int kMinPanelWidth = 460;
constexpr int kMinPanelHeight = 44;
constexpr int kMinAvailableHeight = 120;
} // namespace

SuggestionsPanel::SuggestionsPanel(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("suggestionsPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    hide();
    // It floats over the window as a panel of its own would, its shadow beneath it.
    new PanelShadow(this, kPanelRadius);
}

void SuggestionsPanel::setContent(QWidget* content)
{
    m_content = content;
    layout()->addWidget(content);
}

void SuggestionsPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor border = Theme::separator().resolve(this);
    border.setAlphaF(border.alphaF() * 0.6);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}

void WindowSearchField::setSuggestionsFactory(SuggestionsFactory factory)
{
    suggestionsFactory() = std::move(factory);
}

WindowSearchField::WindowSearchField(SearchModel* search, Navigator* navigator, QWidget* parent)
    : QLineEdit(parent)
    , m_search(search)
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("windowSearchField"));
    setPlaceholderText(tr("Search everything…"));
    // Its prompt is the only title it has.
    setAccessibleName(placeholderText());
    setClearButtonEnabled(true);
    QAction* glass = addAction(Symbols::icon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    // The glass is a picture beside the prompt, not a button to press.
    for (QObject* shown : glass->associatedObjects()) {
        if (auto* icon = qobject_cast<QToolButton*>(shown))
            readAsStaticText(icon, QString());
    }
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    // It keeps its ideal width where there is room and gives some up where there is not.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(search->text());
    connect(this, &QLineEdit::textEdited, this, &WindowSearchField::edited);
    // The clear button changes the text without an edit signal.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && m_search && !m_search->text().isEmpty())
            edited(text);
    });
    connect(search, &SearchModel::textChanged, this, &WindowSearchField::modelTextChanged);
    // "Search" goes to a field once it shows (showEvent): a field made for a
    // screen never shown must not take it from the one on screen.
}

void WindowSearchField::takeSearchCommand()
{
    // The field shown last is the one "Search" focuses;
    // the hook does nothing once it is gone.
    if (!m_navigator)
        return;
    QPointer<WindowSearchField> self(this);
    m_navigator->setFocusWindowSearch([self] {
        if (self && self->window()) {
            self->window()->activateWindow();
            self->setFocus(Qt::ShortcutFocusReason);
        }
    });
}

void WindowSearchField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    // A screen kept while another section showed takes the command back.
    if (!event->spontaneous())
        takeSearchCommand();
}

QSize WindowSearchField::sizeHint() const
{
    return QSize(kIdealWidth, QLineEdit::sizeHint().height());
}

WindowSearchField::~WindowSearchField()
{
    if (m_panel)
        m_panel->deleteLater();
}

void WindowSearchField::edited(const QString& text)
{
    if (m_search)
        m_search->setText(text);
    refreshSuggestions();
}

void WindowSearchField::modelTextChanged()
{
    if (!m_search)
        return;
    // Never overwrite what the user is typing.
    if (!hasFocus() && text() != m_search->text())
        setText(m_search->text());
    // A suggestion chosen empties the text: empty the field and hide.
    if (isBlank(m_search->text()) && isPanelShown())
        clearAndHide();
}

void WindowSearchField::refreshSuggestions()
{
    if (m_search && !isBlank(m_search->text()) && window() != this) {
        SuggestionsPanel* panel = ensurePanel();
        position();
        if (!panel->isVisible()) {
            panel->show();
            panel->raise();
        }
    } else {
        hideSuggestions();
    }
}

SuggestionsPanel* WindowSearchField::ensurePanel()
{
    if (m_panel)
        return m_panel;
    m_panel = new SuggestionsPanel(window());
    m_panel->resize(kMinPanelWidth, 560);
    QPointer<WindowSearchField> self(this);
    auto report = [self](int height) {
        if (self)
            self->applyReportedHeight(height + 20);
    };
    auto dismiss = [self] {
        if (self)
            self->clearAndHide();
    };
    QWidget* content = suggestionsFactory() ? suggestionsFactory()(m_panel, report, dismiss) : nullptr;
    if (!content) {
        content = new QWidget(m_panel);
        report(0);
    }
    m_panel->setContent(content);
    return m_panel;
}

void WindowSearchField::position()
{
    QWidget* win = window();
    if (!m_panel || win == this)
        return;
    // Window coordinates: y grows downwards, so the panel hangs below the field.
    const QRect field(mapTo(win, QPoint(0, 0)), size());
    m_panelWidth = std::max(win->width() - 16, kMinPanelWidth);
    m_availableHeight = std::max(win->height() - (field.bottom() + 1) - 16, kMinAvailableHeight);
    m_anchorTop = field.bottom() + 1 + 4;
    m_anchorX = 8;
    const int height = std::min(m_availableHeight, m_panel->height());
    m_panel->setGeometry(m_anchorX, m_anchorTop, m_panelWidth, height);
}

void WindowSearchField::applyReportedHeight(int height)
{
    if (!m_panel)
        return;
    const int h = std::min(m_availableHeight, std::max(height, kMinPanelHeight));
    m_panel->setGeometry(m_anchorX, m_anchorTop, m_panelWidth, h);
}

void WindowSearchField::hideSuggestions()
{
    if (m_panel && m_panel->isVisible())
        m_panel->hide();
}

void WindowSearchField::clearAndHide()
{
    if (m_search)
        m_search->setText(QString());
    setText(QString());
    hideSuggestions();
}

void WindowSearchField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        hideSuggestions();
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Swallowed: no search action, editing goes on.
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void WindowSearchField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A click inside the panel keeps it; anything else ends the editing.
    QWidget* focus = QApplication::focusWidget();
    if (!(focus && m_panel && m_panel->isAncestorOf(focus)))
        hideSuggestions();
}

} // namespace pennafor
