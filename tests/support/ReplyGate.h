#pragma once

#include <QObject>

namespace pennafor::testing {

/// A reply a test holds back: awaiting code waits for `opened`.
class ReplyGate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

} // namespace pennafor::testing
