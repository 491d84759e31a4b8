#pragma once
// Test clips made with the ffmpeg command: a still scene with the temporal noise every real sensor
// has, and the same scene with a large object that moves in known seconds.
#include <cstdlib>
#include <string>

namespace vq::test {

inline bool haveFfmpeg()
{
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

/// True when CI requires the clip tests (CI=true), so a missing ffmpeg fails instead of skipping.
inline bool clipTestsRequired()
{
    const char *ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

struct ClipSpec {
    int width = 320;
    int height = 240;
    int fps = 10;
    int seconds = 8;
    int noise = 8;            ///< temporal noise strength of ffmpeg's noise filter
    bool movingObject = false;
    double moveFrom = 3.0;    ///< the object jumps between two places while moveFrom <= t < moveTo
    double moveTo = 5.0;
    std::string codec = "ffv1";  ///< an ffmpeg encoder: ffv1 (Matroska), mjpeg or rawvideo (AVI)
};

/// Writes the clip to `path` (its extension chooses the container). False when ffmpeg fails.
inline bool makeClip(const std::string &path, const ClipSpec &c)
{
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::string clock = ":r=" + std::to_string(c.fps) + ":d=" + std::to_string(c.seconds);
    // A grey room with two coloured boxes; the object is a white box that stands at the left and,
    // in the moving seconds, is at the right on every other frame.
    std::string graph = "color=c=0x505050:s=" + size + clock + ",format=yuv420p," +
                        "drawbox=x=20:y=20:w=80:h=60:color=0x2060C0:t=fill," +
                        "drawbox=x=200:y=150:w=90:h=70:color=0xC0C040:t=fill";
    if (c.movingObject)
        graph += "[room];color=c=white:s=200x180" + clock + ",format=yuv420p[object];" +
                 "[room][object]overlay=x='if(between(t\\," + std::to_string(c.moveFrom) + "\\," +
                 std::to_string(c.moveTo - 0.5 / c.fps) + ")*mod(n\\,2)\\,120\\,0)':y=30:eval=frame";
    if (c.noise > 0)
        graph += ",noise=alls=" + std::to_string(c.noise) + ":allf=t+u";
    std::string codec = "-c:v " + c.codec;
    if (c.codec == "mjpeg")
        codec += " -q:v 2 -pix_fmt yuvj420p";
    if (c.codec == "rawvideo")
        codec += " -pix_fmt bgr24";
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i \"" + graph + "\" " + codec + " '" +
                                path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace vq::test
