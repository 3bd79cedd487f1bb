/*
 * Checks that TransferNumber::read turns a whole text into a finite number or gives nothing.
 */
#include "features/EventEditor/TransferNumber.h"

#include <gtest/gtest.h>

using namespace pennafor;

TEST(TransferNumber, ReadsPlainNumbersOnly)
{
    // Signs and bare decimal marks are accepted, so "-3" reads as -3; whether a number suits a
    // transfer is for the caller to decide.
    const std::vector<std::pair<QString, std::optional<double>>> cases { { "12,50", 12.5 }, { "1e3", 1000.0 },
        { "12.5", 12.5 }, { ".5", 0.5 }, { "-3", -3.0 }, { "7.", 7.0 }, { "1.234,50", std::nullopt },
        { "1 234", std::nullopt }, { "inf", std::nullopt }, { "nan", std::nullopt }, { "0x10", std::nullopt },
        { "1e999", std::nullopt }, { "", std::nullopt }, { " ", std::nullopt }, { " 5", std::nullopt },
        { "5 EUR", std::nullopt } };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TransferNumber::read(text), value) << text.toStdString();
}
