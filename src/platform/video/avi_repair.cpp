#include "platform/video/avi_repair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vq::video::detail {

namespace {

constexpr std::uint32_t kKeyFrame = 0x10;  // AVIIF_KEYFRAME

std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

void putLe32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

bool readAt(int fd, std::int64_t at, void *into, std::size_t n)
{
    auto *p = static_cast<std::uint8_t *>(into);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        at += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAt(int fd, std::int64_t at, const void *from, std::size_t n)
{
    const auto *p = static_cast<const std::uint8_t *>(from);
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, p, n, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        at += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool writeLe32At(int fd, std::int64_t at, std::uint32_t value)
{
    std::uint8_t b[4];
    putLe32(b, value);
    return writeAt(fd, at, b, 4);
}

bool is(const std::uint8_t *p, const char *fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

struct Layout {
    std::int64_t moviList = -1;         // offset of the "LIST" of the movi list
    std::int64_t totalFramesAt = -1;    // avih dwTotalFrames
    std::int64_t odmlFramesAt = -1;     // dmlh dwTotalFrames
    std::vector<std::int64_t> lengthAt; // strh dwLength, per stream
    std::vector<bool> audio;            // per stream
};

// Walks the stream header list; false when it is not what the writer makes.
bool readHeaders(int fd, std::int64_t from, std::int64_t to, Layout &layout, int depth)
{
    std::int64_t pos = from;
    while (pos + 8 <= to) {
        std::uint8_t head[12];
        if (!readAt(fd, pos, head, 8))
            return false;
        const std::int64_t size = le32(head + 4);
        const std::int64_t data = pos + 8;
        // The movi list's size is only written when the recording ends.
        if (is(head, "LIST") && readAt(fd, data, head + 8, 4) && depth == 0 && is(head + 8, "movi")) {
            layout.moviList = pos;
            return true;
        }
        if (data + size > to)
            return false;
        if (is(head, "LIST")) {
            if (size < 4)
                return false;
            if (depth < 2 && !readHeaders(fd, data + 4, data + size, layout, depth + 1))
                return false;
        } else if (is(head, "avih") && size >= 20) {
            layout.totalFramesAt = data + 16;
        } else if (is(head, "dmlh") && size >= 4) {
            layout.odmlFramesAt = data;
        } else if (is(head, "strh") && size >= 36) {
            std::uint8_t type[4];
            if (!readAt(fd, data, type, 4))
                return false;
            layout.lengthAt.push_back(data + 32);
            layout.audio.push_back(is(type, "auds"));
        }
        pos = data + size + (size & 1);
    }
    return depth > 0;
}

int streamOf(const std::uint8_t *id)
{
    if (id[0] < '0' || id[0] > '9' || id[1] < '0' || id[1] > '9')
        return -1;
    return (id[0] - '0') * 10 + (id[1] - '0');
}

} // namespace

RepairResult repairCutOffAvi(int fd)
{
    RepairResult result;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {false, 0, std::strerror(errno)};
    const std::int64_t fileSize = st.st_size;
    std::uint8_t riff[12];
    if (fileSize < 12 || !readAt(fd, 0, riff, 12) || !is(riff, "RIFF") || !is(riff + 8, "AVI "))
        return {false, 0, "Not an AVI file"};
    Layout layout;
    if (!readHeaders(fd, 12, fileSize, layout, 0) || layout.moviList < 0 || layout.lengthAt.empty())
        return {false, 0, "AVI headers incomplete"};

    // The chunks of the movi list that were written whole.
    const std::int64_t moviStart = layout.moviList + 8;  // the "movi" four-cc, where offsets count from
    std::vector<std::uint8_t> index;
    std::vector<std::int64_t> lengths(layout.lengthAt.size(), 0);
    std::int64_t pos = moviStart + 4;
    while (pos + 8 <= fileSize) {
        std::uint8_t head[8];
        if (!readAt(fd, pos, head, 8))
            break;
        const std::int64_t size = le32(head + 4);
        const std::int64_t end = pos + 8 + size + (size & 1);
        if (end > fileSize)
            break;
        const int stream = streamOf(head);
        if (stream < 0 && !is(head, "JUNK") && !(head[0] == 'i' && head[1] == 'x'))
            break;  // not a chunk the writer makes: the rest is not trusted
        if (stream >= 0 && static_cast<std::size_t>(stream) < lengths.size()) {
            std::uint8_t entry[16];
            std::memcpy(entry, head, 4);
            putLe32(entry + 4, size > 0 ? kKeyFrame : 0);
            putLe32(entry + 8, static_cast<std::uint32_t>(pos - moviStart));
            putLe32(entry + 12, static_cast<std::uint32_t>(size));
            index.insert(index.end(), entry, entry + 16);
            lengths[static_cast<std::size_t>(stream)] += layout.audio[static_cast<std::size_t>(stream)] ? size / 2 : 1;
        }
        pos = end;
    }
    const std::int64_t moviEnd = pos;
    if (::ftruncate(fd, static_cast<off_t>(moviEnd)) != 0)
        return {false, 0, std::strerror(errno)};

    std::int64_t videoFrames = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        if (!layout.audio[i] && videoFrames == 0)
            videoFrames = lengths[i];
        if (!writeLe32At(fd, layout.lengthAt[i], static_cast<std::uint32_t>(lengths[i])))
            return {false, 0, std::strerror(errno)};
    }
    result.videoFrames = videoFrames;
    bool ok = writeLe32At(fd, layout.moviList + 4, static_cast<std::uint32_t>(moviEnd - moviStart));
    if (layout.totalFramesAt >= 0)
        ok = ok && writeLe32At(fd, layout.totalFramesAt, static_cast<std::uint32_t>(videoFrames));
    if (layout.odmlFramesAt >= 0)
        ok = ok && writeLe32At(fd, layout.odmlFramesAt, static_cast<std::uint32_t>(videoFrames));
    if (!ok)
        return {false, videoFrames, std::strerror(errno)};

    std::vector<std::uint8_t> idx1(8);
    std::memcpy(idx1.data(), "idx1", 4);
    putLe32(idx1.data() + 4, static_cast<std::uint32_t>(index.size()));
    idx1.insert(idx1.end(), index.begin(), index.end());
    std::int64_t fileEnd = moviEnd;
    if (writeAt(fd, moviEnd, idx1.data(), idx1.size())) {
        fileEnd += static_cast<std::int64_t>(idx1.size());
        result.repaired = true;
    } else {
        // No room even for the index: the frames stay, found by a scan.
        result.error = "No room for the index";
        if (::ftruncate(fd, static_cast<off_t>(moviEnd)) != 0)
            return {false, videoFrames, std::strerror(errno)};
    }
    if (!writeLe32At(fd, 4, static_cast<std::uint32_t>(fileEnd - 8)))
        return {false, videoFrames, std::strerror(errno)};
    return result;
}

} // namespace vq::video::detail
