#pragma once

#include <QWidget>

namespace pennafor {

/// The first-run set-up's place in the launch gate until onboarding is built.
class SetupPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit SetupPlaceholder(QWidget* parent = nullptr);
};

} // namespace pennafor
