#pragma once

#include <QPlainTextEdit>

namespace pennafor {

/// The notes field of the event forms: "Optional" until typed in, Tab moves
/// on, and it grows with its text from `minLines` to `maxLines`.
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
