#include "server/request_path.h"

namespace vq::server {
namespace {

std::string withSeparator(std::string_view root)
{
    std::string r(root);
    if (r.empty() || r.back() != '/')
        r += '/';
    return r;
}

// Lexical expansion of an absolute path. A trailing separator survives only when the input ends
// with one; a final "." or ".." leaves none.
std::string expand(std::string_view path)
{
    std::vector<std::string_view> stack;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/')
            ++i;
        const std::size_t start = i;
        while (i < path.size() && path[i] != '/')
            ++i;
        const std::string_view segment = path.substr(start, i - start);
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (!stack.empty())
                stack.pop_back();
            continue;
        }
        stack.push_back(segment);
    }
    std::string out;
    for (std::string_view segment : stack) {
        out += '/';
        out += segment;
    }
    const bool trailing = !path.empty() && path.back() == '/';
    if (out.empty() || trailing)
        out += '/';
    return out;
}

} // namespace

std::optional<ResolvedPath> resolveInRoot(std::string_view root, std::string_view decodedPath)
{
    if (decodedPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string prefix = withSeparator(root);
    std::string request(decodedPath);
    for (char &c : request)
        if (c == '\\')
            c = '/';
    const std::string path = expand(prefix + request);
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() < prefix.size())
        return std::nullopt;
    const std::string_view below = std::string_view(path).substr(prefix.size());
    if (below.find("..") != std::string_view::npos)
        return std::nullopt;

    ResolvedPath resolved;
    std::size_t start = 0;
    for (std::size_t slash; (slash = below.find('/', start)) != std::string_view::npos;
         start = slash + 1)
        resolved.folders.emplace_back(below.substr(start, slash - start));
    resolved.name = std::string(below.substr(start));
    return resolved;
}

} // namespace vq::server
