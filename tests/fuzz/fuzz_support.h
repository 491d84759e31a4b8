#pragma once
// Small helpers shared by the fuzz entries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vq::fuzz {

/// Fails the run with a message: a broken promise of the code under test.
[[noreturn]] inline void broken(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

/// A folder of this process, removed at exit.
inline const std::filesystem::path &scratchFolder()
{
    struct Folder {
        std::filesystem::path path;
        Folder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "vq-fuzz-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                broken("no temporary folder");
            path = pattern;
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

/// A file that each input overwrites (for readers that take a path).
inline std::filesystem::path scratchFile(const char *suffix)
{
    return scratchFolder() / (std::string("input") + suffix);
}

inline std::filesystem::path writeScratch(const char *suffix, const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path path = scratchFile(suffix);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace vq::fuzz
