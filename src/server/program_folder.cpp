#include "server/program_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vq::server {

std::optional<ProgramFolder> ProgramFolder::open(const std::string &path)
{
    char *canonical = ::realpath(path.c_str(), nullptr);
    if (!canonical)
        return std::nullopt;
    std::string resolved(canonical);
    std::free(canonical);
    http::UniqueFd fd(::open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return std::nullopt;
    return ProgramFolder(std::move(resolved), std::move(fd));
}

std::optional<ProgramFolder> ProgramFolder::ofExecutable()
{
    char buffer[PATH_MAX + 1] = {};
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return std::nullopt;
    std::string exe(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    return open(slash == 0 ? std::string("/") : exe.substr(0, slash));
}

bool ProgramFolder::exists() const
{
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<http::FileBody> openInRoot(const ProgramFolder &folder, const ResolvedPath &resolved)
{
    if (resolved.name.empty())
        return std::nullopt;
    http::UniqueFd dir;
    int at = folder.fd();
    for (const std::string &segment : resolved.folders) {
        http::UniqueFd next(::openat(at, segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return std::nullopt;
        dir = std::move(next);
        at = dir.get();
    }
    http::UniqueFd file(
        ::openat(at, resolved.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid())
        return std::nullopt;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // The library reads the descriptor with blocking calls.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return std::nullopt;
    return http::FileBody{std::move(file), static_cast<std::uint64_t>(st.st_size)};
}

} // namespace vq::server
