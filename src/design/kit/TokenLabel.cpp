#include "design/kit/TokenLabel.h"

#include "core/TextRules.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace pennafor {

namespace {

/// The text as the wrapping lays it out: a line break of the text stays one.
QString wrappable(const QString& text)
{
    QString wrapped = text;
    wrapped.replace(u'\n', QChar::LineSeparator);
    return wrapped;
}

/// The one wrapping rule: at word boundaries, and inside a word only where
/// the word alone is longer than the line.
QTextOption wrapping(Qt::Alignment alignment = Qt::AlignLeft)
{
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

TokenLabel::TokenLabel(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
    : QLabel(parent)
    , m_color(std::move(color))
{
    // Text from the service or another member is never read as markup; a
    // caller that builds rich text on purpose asks for it. The format comes
    // first, so the text is set and laid out once, not again in another format.
    setTextFormat(Qt::PlainText);
    setFont(font);
    // Inside a button a label would otherwise draw in the button text colour.
    setForegroundRole(QPalette::WindowText);
    applyColor();
    setText(text);
}

void TokenLabel::setColor(ThemeColor color)
{
    m_color = std::move(color);
    applyColor();
}

void TokenLabel::setElided(bool elided)
{
    m_elided = elided;
    m_fitting = false;
    m_wraps = false;
    setWordWrap(false);
    updateGeometry();
    update();
}

void TokenLabel::setFitting(qreal leastScale)
{
    setElided(true);
    m_fitting = true;
    m_fit = FigureFit(leastScale);
}

const FigureFit::Shown& TokenLabel::shown() const
{
    return m_fit.shown(shownOnOneLine(), font(), contentsRect().width());
}

QFont TokenLabel::shownFont() const
{
    return m_fitting ? shown().font : font();
}

QString TokenLabel::shownText() const
{
    if (m_fitting)
        return shown().text;
    return m_elided ? fontMetrics().elidedText(shownOnOneLine(), Qt::ElideRight, contentsRect().width()) : text();
}

void TokenLabel::setWrapped()
{
    setMaximumLines(0);
}

void TokenLabel::setMaximumLines(int lines)
{
    m_wraps = true;
    m_maximumLines = std::max(0, lines);
    m_elided = false;
    m_fitting = false;
    forgetLines();
    setWordWrap(true);
    updateGeometry();
    update();
}

void TokenLabel::setShowsLaidLines()
{
    m_showsLaidLines = true;
    m_elided = false;
    m_fitting = false;
    forgetLines();
    setWordWrap(true);
    updateGeometry();
    update();
}

QStringList TokenLabel::shownLines(int width) const
{
    // QLabel::setText is not virtual: the text the lines were laid out for
    // tells whether they still hold.
    if (m_linesText != text()) {
        m_lines.clear();
        m_linesText = text();
    }
    const auto known = m_lines.constFind(width);
    if (known != m_lines.cend())
        return *known;
    // Only the few widths of a resize in progress are worth keeping.
    if (m_lines.size() >= 8)
        m_lines.clear();
    const QStringList laidOut = layLines(width);
    m_lines.insert(width, laidOut);
    return laidOut;
}

QStringList TokenLabel::layLines(int width) const
{
    return wrapLines(text(), font(), width, m_maximumLines);
}

void TokenLabel::forgetLines()
{
    m_lines.clear();
}

QStringList TokenLabel::wrapLines(const QString& text, const QFont& font, int width, int maxLines)
{
    const QString wrapped = wrappable(text);
    QTextLayout layout(wrapped, font);
    layout.setTextOption(wrapping());
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line is drawn on its own: a member's text the line cuts stays isolated on both.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            // The rest of the text shares the last line, cut with "…".
            QString rest = wrapped.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            lines << TextRules::lineOf(
                wrapped, line.textStart(), QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines << TextRules::lineOf(
            wrapped, line.textStart(), wrapped.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize TokenLabel::oneLineHint() const
{
    const QSize text = fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, shownOnOneLine()).size();
    const QMargins margins = contentsMargins();
    return text
        + QSize(margins.left() + margins.right() + 2 * margin(), margins.top() + margins.bottom() + 2 * margin());
}

QString TokenLabel::shownOnOneLine() const
{
    return TextRules::onOneLine(text());
}

QSize TokenLabel::sizeHint() const
{
    if (m_fitting) {
        // Room for the text as the fitting measures it, so that it shows at its size.
        const QSize hint = QLabel::sizeHint();
        const QMargins margins = contentsMargins();
        return { std::max(hint.width(), FigureFit::width(shownOnOneLine(), font()) + margins.left() + margins.right()),
            hint.height() };
    }
    // An elided label draws its text on one line, line breaks as spaces.
    if (m_elided && shownOnOneLine() != text())
        return oneLineHint();
    if (!showsLines())
        return QLabel::sizeHint();
    // The line length a label's wrapping aims at, which only a word longer
    // than that would make it exceed: such a word breaks instead.
    const int aimed = std::min(fontMetrics().averageCharWidth() * 80, maximumWidth());
    const int width = std::min(QLabel::sizeHint().width(), aimed);
    return QSize(width, heightForWidth(width));
}

QSize TokenLabel::minimumSizeHint() const
{
    if (showsLines())
        return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) + 4, fontMetrics().lineSpacing());
    if (!m_elided)
        return QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    const int least = m_fitting ? m_fit.leastWidth(shownOnOneLine(), font()) + margins.left() + margins.right()
                                : fontMetrics().horizontalAdvance(QStringLiteral("…")) + 4;
    const int height = shownOnOneLine() != text() ? oneLineHint().height() : QLabel::minimumSizeHint().height();
    return QSize(least, height);
}

int TokenLabel::heightForWidth(int width) const
{
    if (!showsLines())
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    const qsizetype lines = std::max<qsizetype>(1, shownLines(width - margins.left() - margins.right()).size());
    return int(lines) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

bool TokenLabel::event(QEvent* event)
{
    // A new parent brings a new surrounding palette.
    if (event->type() == QEvent::ParentChange)
        applyColor();
    return QLabel::event(event);
}

void TokenLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        forgetLines();
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyColor();
    QLabel::changeEvent(event);
}

void TokenLabel::applyColor()
{
    m_applying = true;
    // Resolved against the surrounding palette: tokens derived from the text colour must not
    // see the colour this label set on itself.
    const QPalette around = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor color = m_color.resolve(around);
    QPalette p = palette();
    if (color.isValid()) {
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        setPalette(p);
    }
    m_applying = false;
}

void TokenLabel::paintEvent(QPaintEvent* event)
{
    if (selectsLines()) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        QTextLayout layout(wrappable(text()), font());
        layWhole(layout, area.width());
        QList<QTextLayout::FormatRange> selections;
        if (hasSelectedText()) {
            QTextLayout::FormatRange selected;
            selected.start = selectionStart();
            selected.length = int(selectedText().size());
            selected.format.setBackground(palette().brush(QPalette::Highlight));
            selected.format.setForeground(palette().brush(QPalette::HighlightedText));
            selections << selected;
        }
        layout.draw(&painter, area.topLeft(), selections);
        return;
    }
    if (showsLines()) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        int y = area.top();
        for (const QString& line : shownLines(area.width())) {
            painter.drawText(QRect(area.left(), y, area.width(), fontMetrics().lineSpacing()),
                int((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine), line);
            y += fontMetrics().lineSpacing();
        }
        return;
    }
    if (!m_elided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(shownFont());
    painter.drawText(contentsRect(), int(alignment() | Qt::TextSingleLine), shownText());
}

bool TokenLabel::selectsLines() const
{
    return m_wraps && m_maximumLines == 0 && !m_showsLaidLines
        && textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
}

void TokenLabel::layWhole(QTextLayout& layout, int width) const
{
    layout.setTextOption(wrapping(alignment()));
    layout.setFont(font());
    const int spacing = fontMetrics().lineSpacing();
    int y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += spacing;
    }
    layout.endLayout();
}

int TokenLabel::textPosition(const QPoint& point) const
{
    const QRect area = contentsRect();
    QTextLayout layout(wrappable(text()), font());
    layWhole(layout, area.width());
    if (layout.lineCount() == 0)
        return 0;
    const int row = std::clamp((point.y() - area.top()) / fontMetrics().lineSpacing(), 0, layout.lineCount() - 1);
    return layout.lineAt(row).xToCursor(point.x() - area.left());
}

// Selectable wrapped text is drawn from its own lines, which break long
// words; QLabel's selection would follow lines that do not. A place picked
// by mouse is worked out here, and kept as the label's selection, which its
// copying and context menu then use as they always do.
void TokenLabel::mousePressEvent(QMouseEvent* event)
{
    if (!selectsLines() || event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_selectionAnchor = textPosition(event->position().toPoint());
    setSelection(m_selectionAnchor, 0);
    update();
    event->accept();
}

void TokenLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!selectsLines() || m_selectionAnchor < 0 || !event->buttons().testFlag(Qt::LeftButton)) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    setSelection(m_selectionAnchor, textPosition(event->position().toPoint()) - m_selectionAnchor);
    update();
    event->accept();
}

void TokenLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!selectsLines() || m_selectionAnchor < 0) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_selectionAnchor = -1;
    event->accept();
}

void TokenLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!selectsLines() || event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer.
    const QString words = text();
    const int at = textPosition(event->position().toPoint());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, words);
    finder.setPosition(at);
    const qsizetype start = finder.isAtBoundary() ? at : std::max<qsizetype>(0, finder.toPreviousBoundary());
    finder.setPosition(at);
    const qsizetype end = finder.toNextBoundary();
    setSelection(int(start), int((end < 0 ? words.size() : end) - start));
    m_selectionAnchor = -1;
    update();
    event->accept();
}

} // namespace pennafor
