#pragma once

#include "design/PlainButton.h"

#include <QUrl>

namespace pennafor {

/// A link to a web page: its text in the link colour, underlined, opening its
/// address in the browser when clicked or pressed with Space or Return. Each
/// link is a Tab stop of its own and reads as a link named by its text.
class WebLink : public PlainButton {
    Q_OBJECT
public:
    WebLink(const QString& text, const QUrl& address, QWidget* parent = nullptr);

    QUrl address() const { return m_address; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void underline();

    QUrl m_address;
};

} // namespace pennafor
