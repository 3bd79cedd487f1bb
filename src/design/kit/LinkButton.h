#pragma once

#include "design/kit/PlainButton.h"

namespace pennafor {

/// The link style: a text, with a symbol before it when it has one, in the
/// palette's link colour and nothing else, the pointing hand over it. It is a
/// Tab stop of its own, pressed by a click, Space or Return; its text fades
/// while pressed and dims while it cannot be used, and keyboard focus rings it
/// (a link inside a sentence shows the focus tint under its words instead).
class LinkButton : public PlainButton {
    Q_OBJECT
public:
    /// A link reading `text` at `pixelSize`, or in the font it inherits when none is given.
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);
    LinkButton(const QString& text, qreal pixelSize, QWidget* parent = nullptr);

    /// A named symbol before the text, in the link colour at the text's height; empty for none.
    void setSymbol(const QString& name);
    QString symbol() const { return m_symbol; }

    /// A link among the words of a sentence: no room around its text, which
    /// stands as close to the words beside it as they do to each other.
    void setInSentence();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitSymbol();

    QString m_symbol;
};

} // namespace pennafor
