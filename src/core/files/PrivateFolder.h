#pragma once

#include <QString>

namespace pennafor {

/// A folder only this user can enter: a real folder (not a link) owned by
/// the user, with no access for group or others.
class PrivateFolder {
public:
    /// Makes the folder (mode 0700) when missing, then checks it without
    /// following a link. A folder of this user that others may enter is
    /// closed to them. False for a link, anything but a folder, or a folder
    /// of another user.
    static bool ensure(const QString& path);

    /// Whether `path` already is such a folder; changes nothing.
    static bool isPrivate(const QString& path);
};

} // namespace pennafor
