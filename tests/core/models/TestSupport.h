#pragma once

// Table helpers shared by the record tests: each row names a record's reader
// through a function pointer, so one table can cover a whole family.

#include "core/models/JsonFields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pennafor::test {

template <class T>
T read(const char* text)
{
    return fromJson<T>(parseJson(text));
}

/// The message of the read's failure, or "read without failure".
template <class T>
std::string failureOf(const char* text)
{
    try {
        read<T>(text);
    } catch (const DecodeError& error) {
        return error.what();
    }
    return "read without failure";
}

/// Reads and writes back, as compact JSON text.
template <class T>
std::string rewritten(const char* text)
{
    return read<T>(text).toJson().dump();
}

using TextFunction = std::string (*)(const char*);

/// A read that fails with `message`.
struct FailureCase {
    TextFunction failure;
    const char* json;
    const char* message;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.json; }
};

/// JSON that reads and is written back as `written` (or unchanged when null).
struct RewriteCase {
    TextFunction rewrite;
    const char* json;
    const char* written = nullptr;
    friend void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.json; }
};

class RecordFailure : public ::testing::TestWithParam<FailureCase> { };
class RecordRewrite : public ::testing::TestWithParam<RewriteCase> { };

} // namespace pennafor::test
