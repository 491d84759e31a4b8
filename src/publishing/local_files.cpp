#include "publishing/local_files.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vq::publishing {

ssize_t FileWriter::write(int fd, const void *data, std::size_t size) { return ::write(fd, data, size); }
int FileWriter::fsync(int fd) { return ::fsync(fd); }
int FileWriter::close(int fd) { return ::close(fd); }

std::optional<TempFile> TempFile::create(const std::filesystem::path &folder, const std::string &stem,
                                         std::shared_ptr<FileWriter> writer, std::string *error)
{
    if (!writer)
        writer = std::make_shared<FileWriter>();
    // The album lists .jpg, .bmp and .avi files; a ".part" file never shows there.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + stem + "-" +
                                 std::to_string(QRandomGenerator::global()->generate()) + ".part";
        std::filesystem::path path = folder / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // A clean-up that locked the new file before us is about to remove it: take another.
            // A file system without locks still gets its file, unlocked.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
            return TempFile(std::move(path), fd, std::move(writer));
        }
        if (errno != EEXIST) {
            if (error)
                *error = std::strerror(errno);
            return std::nullopt;
        }
    }
    if (error)
        *error = std::strerror(EEXIST);
    return std::nullopt;
}

TempFile::TempFile(TempFile &&other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), writer_(std::move(other.writer_)),
      written_(other.written_), committed_(std::exchange(other.committed_, true))
{
}

TempFile::~TempFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !path_.empty()) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
}

bool TempFile::writeAll(std::span<const std::uint8_t> bytes, std::string *error)
{
    auto fail = [&](int code) {
        if (error)
            *error = std::strerror(code ? code : EIO);
        return false;
    };
    if (fd_ < 0)
        return fail(EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = writer_->write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    // Delayed allocation reports a full disk only here.
    if (writer_->fsync(fd_) != 0)
        return fail(errno);
    const int fd = std::exchange(fd_, -1);
    if (writer_->close(fd) != 0)
        return fail(errno);
    written_ = true;
    return true;
}

bool TempFile::commit(const std::filesystem::path &target, std::string *error)
{
    if (!written_) {
        if (error)
            *error = "not written";
        return false;
    }
    if (::rename(path_.c_str(), target.c_str()) != 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    committed_ = true;
    // Written by another writer: the descriptor only held the lock.
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    return true;
}

namespace {

bool isTempName(const std::string &name, const std::string &stem)
{
    const std::string prefix = "." + stem + "-";
    const std::string suffix = ".part";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return digits.size() <= 10 && digits.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

int removeStaleTempFiles(const std::filesystem::path &folder, const std::string &stem)
{
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path path = it->path();
        if (!isTempName(path.filename().string(), stem))
            continue;
        // No link is followed, and a FIFO does not block the open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // The lock fails while a live TempFile holds the file, here or in another process.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace vq::publishing
