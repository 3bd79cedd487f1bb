#pragma once

#include <QString>

namespace pennafor::SubjectQuality {

/// Whether a subject reads like a list of items ("milk, eggs, bread, butter")
/// rather than a short name: at least 21 characters once blanks and tabs are
/// trimmed, and either three or more pieces between separators and blanks, or
/// three or more separators ("+", ",", ";", "/", "&", "|", line feed).
bool looksLikeItemList(const QString& subject);

} // namespace pennafor::SubjectQuality
