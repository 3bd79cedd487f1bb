#pragma once

#include <QString>

#include <optional>

namespace pennafor {

/// What the tag views ask of the signed-in session: a tag's icon and whether icons are shown.
/// The session installs itself while it exists; with none installed tags show no icon.
class TagIconLookup {
public:
    virtual ~TagIconLookup() = default;

    /// The tag's non-empty icon id when tag icons are shown, else nothing.
    virtual std::optional<QString> tagIcon(const QString& tagID) const = 0;
    /// The same for a tag known only by name.
    virtual std::optional<QString> tagIconNamed(const QString& name) const = 0;
    /// The loaded preferences' "show tag icons" (absent in them counts as on); nothing while
    /// the preferences are not loaded.
    virtual std::optional<bool> showTagIcons() const = 0;

    static TagIconLookup* installed();
    /// Not owned; install null before the lookup goes away.
    static void install(TagIconLookup* lookup);
};

} // namespace pennafor
