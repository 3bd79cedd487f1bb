#pragma once

#include <QString>

#include <optional>

namespace pennafor::TransferNumber {

/// A transfer amount or rate as typed: "," read as ".", then a plain C-locale
/// number ("12,50", "1e3"); finite values only, so "inf", "nan", "0x10" and an
/// overflowing "1e999" do not read, nor do blanks or group separators.
std::optional<double> read(const QString& text);

} // namespace pennafor::TransferNumber
