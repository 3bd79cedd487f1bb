#pragma once

#include <QPlainTextEdit>

namespace pennafor {

/// A plain-text field of the forms that grows with its text from `minLines` to
/// `maxLines`: Tab moves on, and it reads "Optional" until typed in unless given
/// a placeholder of its own.
class NotesEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    NotesEdit(int minLines, int maxLines, QWidget* parent = nullptr);

private:
    void fit();

    int m_minLines;
    int m_maxLines;
};

} // namespace pennafor
