#pragma once

#include <QWidget>

class QPushButton;

namespace pennafor {

/// The row at the end of a paged list when the next page failed to load, with a retry button.
class LoadMoreFailed : public QWidget {
    Q_OBJECT
public:
    explicit LoadMoreFailed(QWidget* parent = nullptr);

    QPushButton* retryButton() const { return m_button; }

Q_SIGNALS:
    /// Once per click of "Try Again".
    void retry();

private:
    QPushButton* m_button;
};

} // namespace pennafor
