#include "core/files/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pennafor {

namespace {

enum class Mode { Check, Close };

// Opened without following a link, so the checks and the mode change apply
// to this folder and never to a link's target.
bool checkFolder(const QString& path, Mode mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (ok && (info.st_mode & 077) != 0)
        ok = mode == Mode::Close && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool PrivateFolder::ensure(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return checkFolder(path, Mode::Close);
}

bool PrivateFolder::isPrivate(const QString& path)
{
    return !path.isEmpty() && checkFolder(path, Mode::Check);
}

} // namespace pennafor
