#pragma once

#include "core/models/LimitDTO.h"

#include <QDate>
#include <QLocale>

#include <optional>

namespace pennafor::LimitRules {

/// Triggered budgets first, then the higher share used; equal keys keep the
/// service's order.
QList<LimitDTO> sorted(QList<LimitDTO> limits);

/// A figure as the card uses it: anything not finite counts as 0.
double finite(double value);

enum class Tone { Accent, Warning, Negative };
/// 100 % or more: negative; 60 % or more, or triggered: warning; else accent.
Tone progressTone(const LimitDTO& limit);

/// Share of the track the fill covers, 0...1.
double fillFraction(const LimitDTO& limit);
/// The warning level cut to a whole number, after clamping to 0...100.
int wholeTrigger(double triggerPercentage);
/// Whether the bar shows the warning marker: 0 < level < 100.
bool showsMarker(const LimitDTO& limit);
/// "80% used" from the share, without decimals.
QString usedText(const LimitDTO& limit);

/// "Resets today", "Resets tomorrow", "Resets in 5 days", "Ends Today",
/// "Ended …"; none when the window's end is not a wire day.
std::optional<QString> resetsLine(const LimitDTO& limit, QDate today);

/// The amount as typed: every "," read as ".", a plain positive-or-negative
/// decimal. A text whose only separator is the locale's group separator
/// followed by exactly three digits ("1,000" in English) does not read, so a
/// thousand is never taken for one.
std::optional<double> readAmount(const QString& text, const QLocale& locale = QLocale());

/// The shortest decimal text of a limit, without a trailing ".0": 250 -> "250".
QString amountText(double value);

/// The warning level typed into the whole-number field, clamped to 0...100.
double clampTrigger(double value);

} // namespace pennafor::LimitRules
