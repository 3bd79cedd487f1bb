#pragma once

#include "design/kit/LinkButton.h"

#include <QUrl>

namespace pennafor {

/// A link to a web page: a link button opening its address in the browser
/// when clicked or pressed with Space or Return. It reads as a link named by
/// its text.
class WebLink : public LinkButton {
    Q_OBJECT
public:
    WebLink(const QString& text, const QUrl& address, QWidget* parent = nullptr);

    QUrl address() const { return m_address; }

private:
    QUrl m_address;
};

} // namespace pennafor
