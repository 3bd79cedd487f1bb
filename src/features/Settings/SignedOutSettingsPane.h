#pragma once

#include <QWidget>

namespace pennafor {

/// Stands in for every settings tab while nobody is signed in.
class SignedOutSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit SignedOutSettingsPane(QWidget* parent = nullptr);
};

} // namespace pennafor
