#pragma once
// File steps of local saving: a picture is first written whole into a temporary file beside its
// target, and only then renamed onto it, so a failed write never costs an earlier picture.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vq::publishing {

/// The system calls that write a file; tests replace them to make a write fail.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    virtual ssize_t write(int fd, const void *data, std::size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
};

/// A fresh ".<stem>-<random>.part" file in a folder (mode 0666 less the umask). Removed on
/// destruction unless committed. While its descriptor is open it holds a lock on the file, which
/// tells removeStaleTempFiles (in any process) that a live writer owns it.
class TempFile {
public:
    /// Null (with the system's reason) when the file cannot be created.
    static std::optional<TempFile> create(const std::filesystem::path &folder, const std::string &stem,
                                          std::shared_ptr<FileWriter> writer, std::string *error = nullptr);
    TempFile(TempFile &&other) noexcept;
    TempFile &operator=(TempFile &&) = delete;
    ~TempFile();

    /// Writes every byte, then syncs and closes, checking each step.
    [[nodiscard]] bool writeAll(std::span<const std::uint8_t> bytes, std::string *error = nullptr);
    /// For a file another writer fills through path() (a recorder): it stays open and locked
    /// until commit or destruction, and commit may follow.
    void markWrittenThroughPath() { written_ = true; }
    /// Renames the written file onto `target`, replacing it.
    [[nodiscard]] bool commit(const std::filesystem::path &target, std::string *error = nullptr);
    const std::filesystem::path &path() const { return path_; }

private:
    TempFile(std::filesystem::path path, int fd, std::shared_ptr<FileWriter> writer)
        : path_(std::move(path)), fd_(fd), writer_(std::move(writer)) {}

    std::filesystem::path path_;
    int fd_ = -1;
    std::shared_ptr<FileWriter> writer_;
    bool written_ = false;
    bool committed_ = false;
};

/// Removes the ".<stem>-<digits>.part" files in `folder` that a killed program left behind: only
/// regular files, and only those no live TempFile holds. Returns how many went.
int removeStaleTempFiles(const std::filesystem::path &folder, const std::string &stem);

/// For k from `count` down to 2: delete folder/name(k) when it exists, then rename
/// folder/name(k-1) to folder/name(k) when that exists. Failures are passed over.
template <typename NameFn>
void shiftNumberedFiles(const std::filesystem::path &folder, int count, NameFn &&name)
{
    for (int k = count; k >= 2; --k) {
        std::error_code ec;
        const std::filesystem::path older = folder / name(k);
        const std::filesystem::path newer = folder / name(k - 1);
        if (std::filesystem::exists(std::filesystem::symlink_status(older, ec)))
            std::filesystem::remove(older, ec);
        if (std::filesystem::exists(std::filesystem::symlink_status(newer, ec)))
            std::filesystem::rename(newer, older, ec);
    }
}

} // namespace vq::publishing
