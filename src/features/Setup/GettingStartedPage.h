#pragma once

#include <QWidget>

namespace pennafor {

class ProminentButton;
class SetupModel;

/// The last page: how events are logged, four examples, and the button that
/// hands over to the main window.
class GettingStartedPage : public QWidget {
    Q_OBJECT
public:
    explicit GettingStartedPage(SetupModel* model, QWidget* parent = nullptr);

    ProminentButton* startButton() const { return m_start; }

    /// The example rows: label, amount as shown, and whether it is money received.
    struct Example {
        const char* label;
        const char* amount;
        bool positive;
    };
    static QList<Example> examples();

private:
    ProminentButton* m_start;
};

} // namespace pennafor
