#include "platform/jpeg/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <jpeglib.h>
#include <jerror.h>

namespace vq::jpeg {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool prematureEnd;
};

void errorExit(j_common_ptr cinfo)
{
    auto *mgr = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, mgr->message);
    std::longjmp(mgr->jump, 1);
}

// Corrupt-data warnings would otherwise go to stderr once per frame.
void quietOutput(j_common_ptr) {}

// libjpeg fills a picture whose data ends early and only warns; note that warning.
void noteWarning(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager *>(cinfo->err)->prematureEnd = true;
}

void setError(std::string *error, const char *text)
{
    if (error)
        *error = text;
}

J_COLOR_SPACE colourSpace(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Bgr24: return JCS_EXT_BGR;
    case PixelLayout::Rgb24: return JCS_EXT_RGB;
    case PixelLayout::Gray8: return JCS_GRAYSCALE;
    }
    return JCS_EXT_BGR;
}

int bytesPerPixel(PixelLayout layout) { return layout == PixelLayout::Gray8 ? 1 : 3; }

// Writes the file straight into the caller's vector: no growing library buffer to copy out of.
struct VectorDestination {
    jpeg_destination_mgr pub;
    std::vector<std::uint8_t> *out;
    std::size_t initial;
};

// A vector that cannot grow ends the encode through the error manager (no exception may cross
// the library's frames).
bool resizeOrFail(j_compress_ptr cinfo, std::size_t size)
{
    auto *dest = reinterpret_cast<VectorDestination *>(cinfo->dest);
    try {
        dest->out->resize(size);
    } catch (...) {
        return false;
    }
    return true;
}

void initDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<VectorDestination *>(cinfo->dest);
    if (!resizeOrFail(cinfo, dest->initial))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    dest->pub.next_output_byte = dest->out->data();
    dest->pub.free_in_buffer = dest->out->size();
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<VectorDestination *>(cinfo->dest);
    const std::size_t used = dest->out->size();
    if (!resizeOrFail(cinfo, used * 2))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 11);
    dest->pub.next_output_byte = dest->out->data() + used;
    dest->pub.free_in_buffer = dest->out->size() - used;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<VectorDestination *>(cinfo->dest);
    dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

// Kept free of objects with destructors: libjpeg errors longjmp back into it.
bool encodeRaw(const ImageView &image, int quality, VectorDestination *dest, char *message)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = quietOutput;
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX - 1);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest->pub.init_destination = initDestination;
    dest->pub.empty_output_buffer = emptyOutputBuffer;
    dest->pub.term_destination = termDestination;
    cinfo.dest = &dest->pub;
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = bytesPerPixel(image.layout);
    cinfo.in_color_space = colourSpace(image.layout);
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Rows go in in batches: one library call per row costs a few per cent.
    constexpr int kBatch = 32;
    JSAMPROW rows[kBatch];
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION first = cinfo.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kBatch, cinfo.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(image.pixels + static_cast<std::ptrdiff_t>(first + i) * image.stride);
        jpeg_write_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

enum class DecodeStep { HeaderOnly, Pixels };

struct DecodeTarget {
    std::uint8_t *dst = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    PixelLayout layout = PixelLayout::Bgr24;
};

// Returns 0 on success, 1 on a library error (message set), 2 on a size refused by the limits or
// the target.
int decodeRaw(std::span<const std::uint8_t> data, DecodeStep step, HeaderInfo *info,
              const DecodeTarget *target, DecodeLimits limits, char *message)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = quietOutput;
    err.pub.emit_message = noteWarning;
    err.prematureEnd = false;
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX - 1);
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    const std::int64_t w = cinfo.image_width;
    const std::int64_t h = cinfo.image_height;
    if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide || w * h > limits.maxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return 2;
    }
    info->width = static_cast<int>(w);
    info->height = static_cast<int>(h);
    info->components = cinfo.num_components;
    if (step == DecodeStep::HeaderOnly) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    if (w != target->width || h != target->height) {
        jpeg_destroy_decompress(&cinfo);
        return 2;
    }
    cinfo.out_color_space = colourSpace(target->layout);
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = target->dst + static_cast<std::ptrdiff_t>(cinfo.output_scanline) * target->stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (limits.refuseTruncated && err.prematureEnd) {
        std::strncpy(message, "JPEG file ends before its picture", JMSG_LENGTH_MAX - 1);
        return 1;
    }
    return 0;
}

} // namespace

bool encode(const ImageView &image, int quality, std::vector<std::uint8_t> &out, std::string *error)
{
    if (!image.pixels || image.width <= 0 || image.height <= 0 || image.width > 65500 ||
        image.height > 65500) {
        setError(error, "no picture to encode");
        return false;
    }
    quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    // A first guess that holds most camera pictures at the usual qualities; it doubles if not.
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    VectorDestination dest{};
    dest.out = &out;
    dest.initial = std::max<std::size_t>(4096, pixels * bytesPerPixel(image.layout) / 16);
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = encodeRaw(image, quality, &dest, message);
    if (!ok) {
        out.clear();
        setError(error, message);
    } else if (out.capacity() > 2 * out.size() + 65536) {
        out.shrink_to_fit(); // a cached picture should not hold much more than its bytes
    }
    return ok;
}

bool readHeader(std::span<const std::uint8_t> data, HeaderInfo &info, std::string *error,
                DecodeLimits limits)
{
    if (data.size() < 4) {
        setError(error, "not a JPEG file");
        return false;
    }
    char message[JMSG_LENGTH_MAX] = {};
    HeaderInfo found;
    const int rc = decodeRaw(data, DecodeStep::HeaderOnly, &found, nullptr, limits, message);
    if (rc == 1)
        setError(error, message);
    else if (rc == 2)
        setError(error, "JPEG picture too large");
    if (rc != 0)
        return false;
    info = found;
    return true;
}

bool decodeInto(std::span<const std::uint8_t> data, std::uint8_t *dst, int width, int height,
                std::ptrdiff_t stride, PixelLayout layout, std::string *error, DecodeLimits limits)
{
    if (data.size() < 4 || !dst) {
        setError(error, "not a JPEG file");
        return false;
    }
    char message[JMSG_LENGTH_MAX] = {};
    HeaderInfo found;
    const DecodeTarget target{dst, width, height, stride, layout};
    const int rc = decodeRaw(data, DecodeStep::Pixels, &found, &target, limits, message);
    if (rc == 1)
        setError(error, message);
    else if (rc == 2)
        setError(error, "JPEG picture of an unexpected size");
    return rc == 0;
}

bool endsWithEndOfImage(std::span<const std::uint8_t> data)
{
    // The marker cannot occur inside the coded data (0xFF is stuffed there), so finding it near
    // the end means the picture is whole.
    const std::size_t size = data.size();
    const std::size_t from = size > 4096 ? size - 4096 : 0;
    for (std::size_t i = size; i >= from + 2; --i)
        if (data[i - 2] == 0xFF && data[i - 1] == 0xD9)
            return true;
    return false;
}

bool decode(std::span<const std::uint8_t> data, DecodedImage &out, std::string *error,
            DecodeLimits limits)
{
    HeaderInfo info;
    if (!readHeader(data, info, error, limits))
        return false;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(info.width) * 3 *
                                     static_cast<std::size_t>(info.height));
    if (!decodeInto(data, pixels.data(), info.width, info.height, std::ptrdiff_t{info.width} * 3,
                    PixelLayout::Bgr24, error, limits))
        return false;
    out.width = info.width;
    out.height = info.height;
    out.bgr = std::move(pixels);
    return true;
}

} // namespace vq::jpeg
