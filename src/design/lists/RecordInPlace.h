#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pennafor {

/// The record the keyboard goes to when the one at `left` of a list that read
/// `before` (record ids, top to bottom) may have left it, the list now reading
/// `now`: that record itself while it stays; else the nearest one after it in
/// `before` that stays, else the nearest one before it. None when no record of
/// `before` stays or `left` is not a place in it. Answering one of a list's
/// records thus moves the keyboard straight to the next.
std::optional<QString> recordInPlaceOf(const QStringList& before, qsizetype left, const QStringList& now);

} // namespace pennafor
