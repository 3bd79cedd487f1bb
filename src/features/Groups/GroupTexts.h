#pragma once

#include <QString>

namespace pennafor::GroupTexts {

/// Each word's first letter upper-cased, the rest lower-cased: "admin" -> "Admin".
QString capitalised(const QString& role);
/// The sentence that tells what a role may do; any unknown role reads as observer.
QString roleConsequence(const QString& role);
/// The message that asks someone without an account to join, with the
/// service's web and store addresses.
QString inviteShareMessage(const QString& groupName, const QString& email);
/// Whether the text, untrimmed, has the form of an e-mail address.
bool emailValid(const QString& email);
/// Spaces and tabs removed from both ends; line breaks and inner blanks kept.
QString trimmed(const QString& text);

} // namespace pennafor::GroupTexts
