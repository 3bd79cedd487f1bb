#pragma once

#include <QWidget>

namespace pennafor {

/// An unavailable-content placard: symbol, label, description and an optional action.
class Placard : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString symbol;
        QString label;
        QString description;
        QString action; ///< empty: no button
        QString actionSymbol;
    };
    explicit Placard(Content content, QWidget* parent = nullptr);
    const Content& content() const { return m_content; }

Q_SIGNALS:
    void actionTriggered();

private:
    Content m_content;
};

} // namespace pennafor
