#pragma once
// Keeping a requested path inside the program folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vq::server {

/// A request path that stays inside the folder: its name part (empty for a folder) and the
/// folders below the root that lead to it.
struct ResolvedPath {
    std::string name;
    std::vector<std::string> folders;
    bool operator==(const ResolvedPath &) const = default;
};

/// Pure; touches no disk. `root` is a canonical absolute folder ("/opt/vq"), `decodedPath` the
/// request path decoded once. "/" and "\" both separate, "." and ".." are resolved lexically
/// (never above "/"); the result must begin with the root and its separator and hold no ".."
/// below it. Nullopt: denied.
std::optional<ResolvedPath> resolveInRoot(std::string_view root, std::string_view decodedPath);

} // namespace vq::server
