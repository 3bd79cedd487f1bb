#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace pennafor::testing {

/// Delivers what a test left queued once it has ended: tasks whose requests
/// were cancelled as the test's client went away finish here, within the test
/// that started them, rather than in the next one or never.
class SettleAfterEachTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace pennafor::testing
