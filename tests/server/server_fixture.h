#pragma once
// A temporary program folder with the served files, and a secret beside it that must never leak.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "imaging/picture24.h"
#include "server/program_folder.h"

namespace vq::testing {

inline constexpr const char *kSentinel = "SENTINEL-outside-the-program-folder";
inline constexpr const char *kJarBytes = "PK\x03\x04 applet bytes";
inline constexpr const char *kDiskJpeg = "not a real jpeg, but the file on disk";

inline void writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RootFixture {
public:
    explicit RootFixture(const std::string &folderName = "prog")
    {
        char pattern[] = "/tmp/vq_server_XXXXXX";
        const char *made = ::mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        base = std::filesystem::canonical(made);
        root = base / folderName;
        std::filesystem::create_directories(root / "sub");
        std::filesystem::create_directories(base / "outside");
        writeFile(root / "deVuv.jar", kJarBytes);
        writeFile(root / "vq.jpg", kDiskJpeg);
        writeFile(root / "sub" / "deVuv.jar", std::string(kJarBytes) + " in sub");
        writeFile(base / "secret.txt", kSentinel);
        writeFile(base / "outside" / "deVuv.jar", kSentinel);
        auto opened = server::ProgramFolder::open(root.string());
        EXPECT_TRUE(opened.has_value());
        folder = std::make_shared<server::ProgramFolder>(std::move(*opened));
    }
    ~RootFixture() { std::filesystem::remove_all(base); }
    RootFixture(const RootFixture &) = delete;
    RootFixture &operator=(const RootFixture &) = delete;

    std::filesystem::path base;
    std::filesystem::path root;
    std::shared_ptr<server::ProgramFolder> folder;
};

/// A picture with every byte `value`, so a decoded copy shows tearing at once.
inline imaging::Picture24 uniformPicture(int width, int height, std::uint8_t value)
{
    imaging::Picture24 p = imaging::Picture24::blank(width, height);
    std::fill(p.bgr.begin(), p.bgr.end(), value);
    return p;
}

} // namespace vq::testing
