#include "design/kit/NotesEdit.h"

#include "design/kit/FocusRingOverlay.h"

#include <QTextDocument>

#include <algorithm>

namespace pennafor {

NotesEdit::NotesEdit(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_minLines(minLines)
    , m_maxLines(maxLines)
{
    setPlaceholderText(tr("Optional"));
    setTabChangesFocus(true);
    // Its page covers it to the frame: the ring goes over it, or the keyboard would show only as the caret.
    FocusRingOverlay::attach(this);
    // The document's own signal, so text set while the field's signals are
    // blocked still resizes it.
    connect(document(), &QTextDocument::contentsChanged, this, &NotesEdit::fit);
    fit();
}

void NotesEdit::fit()
{
    const int lines = std::clamp(document()->lineCount(), m_minLines, m_maxLines);
    const int height = fontMetrics().lineSpacing() * lines + 12;
    if (this->height() != height)
        setFixedHeight(height);
}

} // namespace pennafor
