#pragma once
// The program folder, opened once, and files opened inside it without following any link.
#include <optional>
#include <string>

#include "platform/http/http_server_layer.h"
#include "server/request_path.h"

namespace vq::server {

class ProgramFolder {
public:
    /// The canonical folder of `path`, opened as a directory; nullopt when it is none.
    static std::optional<ProgramFolder> open(const std::string &path);
    /// The folder of the running executable.
    static std::optional<ProgramFolder> ofExecutable();

    /// Canonical absolute path, no trailing separator (except for "/").
    const std::string &path() const { return path_; }
    int fd() const { return fd_.get(); }
    /// Whether the folder is still there under its path.
    bool exists() const;

private:
    ProgramFolder(std::string path, http::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    std::string path_;
    http::UniqueFd fd_;
};

/// Any thread. Opens the file `resolved` names below the folder: every folder on the way and the
/// file itself must be no symbolic link, and the file must be a regular file. Opening never blocks
/// (a FIFO is refused). Nullopt: not found or refused.
std::optional<http::FileBody> openInRoot(const ProgramFolder &folder, const ResolvedPath &resolved);

} // namespace vq::server
