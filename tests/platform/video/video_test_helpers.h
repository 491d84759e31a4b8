#pragma once
// Helpers of the AVI layer tests: a temporary folder, test pictures and the ffmpeg tools.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/video/avi_types.h"

namespace vq::video::testing {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vq-video-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::string file(const std::string &name) const { return (path_ / name).string(); }
    bool valid() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
};

struct Bgr {
    int b, g, r;
};

/// Flat colour of the top third of frame `k`; the rest of every frame is kLower.
inline Bgr bandColour(int k) { return {(k * 47 + 20) % 256, 230 - (k * 29) % 200, (k * 83 + 60) % 256}; }
inline constexpr Bgr kLower{200, 40, 90};

/// A packed top-down frame (stride width * 3). Banded: flat areas for lossy codecs; noisy: every
/// byte differs from its neighbours, for exact comparisons.
inline std::vector<std::uint8_t> makeFrame(int width, int height, int k, bool noisy)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t *p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            if (noisy) {
                std::uint32_t v = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u ^ k * 83492791u);
                v ^= v >> 13;
                v *= 0x5bd1e995u;
                p[0] = static_cast<std::uint8_t>(v);
                p[1] = static_cast<std::uint8_t>(v >> 8);
                p[2] = static_cast<std::uint8_t>(v >> 16);
            } else {
                const Bgr c = y < height / 3 ? bandColour(k) : kLower;
                p[0] = static_cast<std::uint8_t>(c.b);
                p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.r);
            }
        }
    return pixels;
}

inline BgrView viewOf(const std::vector<std::uint8_t> &pixels, int width, int height)
{
    return BgrView{pixels.data(), width, height, std::ptrdiff_t{width} * 3};
}

/// Checks the band colours of frame `k` away from the edges, within `tolerance` levels.
inline ::testing::AssertionResult bandsMatch(const VideoFrame &frame, int k, int tolerance)
{
    const int bandEnd = frame.height / 3;
    const struct {
        int y;
        Bgr colour;
    } probes[] = {{bandEnd / 2, bandColour(k)}, {bandEnd + (frame.height - bandEnd) / 2, kLower},
                  {frame.height - 6, kLower}, {5, bandColour(k)}};
    for (const auto &probe : probes)
        for (int x : {8, frame.width / 2, frame.width - 9}) {
            const std::uint8_t *p = frame.topDownRow(probe.y) + x * 3;
            const int got[3] = {p[0], p[1], p[2]};
            const int want[3] = {probe.colour.b, probe.colour.g, probe.colour.r};
            for (int c = 0; c < 3; ++c)
                if (std::abs(got[c] - want[c]) > tolerance)
                    return ::testing::AssertionFailure()
                           << "frame " << k << " pixel (" << x << ", " << probe.y << ") channel " << c
                           << ": " << got[c] << " instead of " << want[c];
        }
    return ::testing::AssertionSuccess();
}

/// Exact comparison with a packed top-down source; padding bytes must be 0.
inline ::testing::AssertionResult pixelsEqual(const VideoFrame &frame,
                                              const std::vector<std::uint8_t> &source)
{
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 3;
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t *row = frame.topDownRow(y);
        if (std::memcmp(row, &source[y * rowBytes], rowBytes) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
        for (std::size_t pad = rowBytes; pad < static_cast<std::size_t>(frame.stride); ++pad)
            if (row[pad] != 0)
                return ::testing::AssertionFailure() << "padding of row " << y << " is not 0";
    }
    return ::testing::AssertionSuccess();
}

inline std::vector<std::uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Runs a tool of the ffmpeg package without a shell; its standard output, or nothing when the
/// tool is missing, fails or takes longer than 60 s.
struct ToolRun {
    bool ran = false;
    QByteArray out;
};

inline ToolRun runTool(const QString &tool, const QStringList &arguments)
{
    ToolRun result;
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return result;
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.ran = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.out = process.readAllStandardOutput();
    return result;
}

} // namespace vq::video::testing
