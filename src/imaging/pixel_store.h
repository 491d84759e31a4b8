#pragma once
// The 24-bit pixel store behind every imager, the effect routines and the blend picture.
// Plain C++: no Qt here (the QImage bridge lives in qimage_bridge.h).
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace vq::imaging {

/// Windows colour value: red in bits 0-7, green 8-15, blue 16-23. 0x80000000 | i is system colour i.
using Colour = std::uint32_t;
inline constexpr Colour kNoColour = 0x1FFFFFFF;

/// A picture that cannot be read or stored; the target store is left as it was.
struct InvalidImage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One pixel as stored: blue, green, red.
struct Pixel {
    std::uint8_t b = 0, g = 0, r = 0;
    friend bool operator==(const Pixel &, const Pixel &) = default;
};

/// Resolves system colours (0x80000000 | index) to RGB; other values keep their low 24 bits.
/// The table starts with fixed values; the GUI may refresh it from its palette.
class ColourResolver {
public:
    ColourResolver();
    std::uint32_t rgb(Colour c) const;
    void setSystemColour(int index, std::uint32_t rgb);
    /// The resolver used by colorToPixel and the effect chain. Main thread only when changed.
    static ColourResolver &instance();

private:
    std::array<std::uint32_t, 32> system_{};
};

Pixel makePixel(int red, int green, int blue);
/// `c` must not be kNoColour (it would read as white).
Pixel colorToPixel(Colour c);
Colour pixelToColor(Pixel p);
constexpr int clampByte(int v) { return v > 255 ? 255 : (v < 0 ? 0 : v); }
constexpr int clampRange(int v, int lo, int hi) { return v > hi ? hi : (v < lo ? lo : v); }

/// Depth of the picture a store was loaded from; every store itself always holds 24 bits.
enum class PixelFormat { Device, Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32, Custom };

/// Bits per pixel of the display, against which loaded pictures set deeperThanDisplay.
/// 24 unless the GUI sets it at start-up.
int displayDepth();
void setDisplayDepth(int bits);

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    /// Extents, saturated to the 32-bit range for rectangles wider than it.
    std::int32_t width() const { return saturate(std::int64_t{right} - left); }
    std::int32_t height() const { return saturate(std::int64_t{bottom} - top); }
    static std::int32_t saturate(std::int64_t v)
    {
        return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v));
    }
    friend bool operator==(const Rect &, const Rect &) = default;
};

/// 24-bit pixels, B, G, R, rows top-down, each row padded to 4 bytes (3 * width + width mod 4).
/// The padding bytes are never read or written. Empty means no pixels and width = height = 0.
/// No lock: one thread at a time.
class TfcBitmap {
public:
    static constexpr std::int32_t kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixelBytes = std::int64_t{1} << 28; // 256 MiB

    using ListenerId = std::uint64_t;
    using Listener = std::function<void(TfcBitmap &)>;

    TfcBitmap();
    ~TfcBitmap();
    TfcBitmap(const TfcBitmap &) = delete;
    TfcBitmap &operator=(const TfcBitmap &) = delete;

    // --- size and rows ---------------------------------------------------------------------
    bool isBlank() const { return data_ == nullptr; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t rowBytes() const { return rowBytes_; }
    std::int32_t rowPadding() const { return width_ % 4; }
    std::int64_t imageBytes() const { return std::int64_t{rowBytes_} * height_; }

    static std::int32_t rowBytesFor(std::int32_t width) { return 3 * width + width % 4; }
    /// True when a store of this size may exist (both sides 1..kMaxSide, bytes within the cap).
    static bool sizeAllowed(std::int64_t width, std::int64_t height);

    /// Read access to row y (0 = top); y must be inside the picture.
    const std::uint8_t *row(std::int32_t y) const { return data_ + std::int64_t{y} * rowBytes_; }
    /// Write access to row y. Bumps generation(), so cached masks and blends see the change.
    std::uint8_t *writableRow(std::int32_t y)
    {
        ++generation_;
        return data_ + std::int64_t{y} * rowBytes_;
    }
    /// The whole block (imageBytes() bytes, row 0 first); null while empty.
    const std::uint8_t *pixels() const { return data_; }
    std::uint8_t *writablePixels()
    {
        ++generation_;
        return data_;
    }
    Pixel pixel(std::int32_t x, std::int32_t y) const;
    void setPixel(std::int32_t x, std::int32_t y, Pixel p);
    /// Changes with every write access; compare to detect pixel changes.
    std::uint64_t generation() const { return generation_; }

    /// White pixels of the new size; the old contents are never kept. A side of 0 (or less) leaves
    /// the store empty without a notification; a size past a cap or a failed allocation leaves it
    /// empty and still notifies.
    void resizeBlank(std::int32_t w, std::int32_t h);
    /// Keeps the pixels when the size is unchanged, else resizeBlank.
    void resizeBlankIfChanged(std::int32_t w, std::int32_t h);
    void setPixelWidth(std::int32_t w) { resizeBlankIfChanged(w, height_); }
    void setPixelHeight(std::int32_t h) { resizeBlankIfChanged(width_, h); }
    /// Stretches the current picture to the new size (smoothed when smoothStretching).
    void stretchToSize(std::int32_t w, std::int32_t h);
    /// Drops the pixels (and the mask); sends nothing. Also the store's EmptyImage.
    void releaseImage();
    void emptyImage() { releaseImage(); }
    /// White fill of every pixel.
    void fillWhite();
    void fill(Pixel p);

    // --- copies ------------------------------------------------------------------------------
    /// Makes `target` an exact copy: pixels and every flag below. The target notifies exactly once,
    /// at the end; an empty source empties the target (also one notification).
    void copyInto(TfcBitmap &target) const;
    /// nullptr or an empty source: empty, one notification. Otherwise source.copyInto(*this).
    void takeContentFrom(const TfcBitmap *source);
    /// Pixels from a top-down buffer of at least rowBytesFor(w) * h bytes in this store's layout.
    /// Throws InvalidImage (store unchanged) when the buffer is short or the size is refused.
    void loadFromDibBits(std::span<const std::uint8_t> bytes, std::int32_t w, std::int32_t h);
    /// Takes the pixels, source format and transparent flag of `source`, as a picture is loaded
    /// from a bitmap; this store's smoothing, key colour and palette flags stay. One notification.
    void loadPixelsFrom(const TfcBitmap &source);
    /// Takes over the pixels and source format of `decoded` (left empty); one notification.
    /// The drawing flags (transparent, smoothing, key colour, palettes) stay this store's.
    void adoptPixels(TfcBitmap &&decoded);

    // --- saved copy --------------------------------------------------------------------------
    /// Keeps a copy of the pixels aside, then empties the store (no notification).
    void saveToMemory();
    /// Loads the kept copy back (one notification) and discards it.
    void restoreFromMemory();
    void discardSavedImage();
    bool hasSavedImage() const { return !saved_.empty(); }

    // --- change notification -----------------------------------------------------------------
    ListenerId addChangeListener(Listener listener);
    void removeChangeListener(ListenerId id);
    /// Calls every listener in the order they were added; nothing while suppressChange.
    void notifyChange();

    // --- flags and format data (copied by copyInto) -------------------------------------------
    bool suppressChange = false;
    bool transparent = false;
    bool smoothStretching = false;
    Colour transparentColor = kNoColour;
    bool respectPalette = false;
    bool halftonePalette = false;
    PixelFormat pixelFormat = PixelFormat::Bits24;
    /// Colour table of the last loaded source: 256 entries of blue, green, red, reserved.
    std::array<std::uint8_t, 1024> colorTable{};
    bool hadColorTable = false;
    bool deeperThanDisplay = false;

    // --- masked drawing ------------------------------------------------------------------------
    /// The key that masked drawing leaves out: colorToPixel(transparentColor) when set, else the
    /// top-left pixel. Only for a non-empty store.
    Pixel maskKey() const;
    /// Mask of the store, one byte per pixel (0 = key, keep the canvas; 1 = copy), built at the
    /// first masked draw and kept until the pixels change, the size changes or the store empties.
    const std::vector<std::uint8_t> &mask() const;

private:
    struct AlignedFree {
        void operator()(std::uint8_t *p) const;
    };
    using Block = std::unique_ptr<std::uint8_t[], AlignedFree>;
    static Block allocate(std::int64_t bytes);
    void bind(Block block, std::int32_t w, std::int32_t h);

    Block block_;
    std::uint8_t *data_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t rowBytes_ = 0;
    // Each store counts from a base of its own, so a store made where an old one lay (same address)
    // never shows the old one's generation to a cache that keeps both.
    std::uint64_t generation_ = freshGenerationBase();
    static std::uint64_t freshGenerationBase();

    std::vector<std::uint8_t> saved_;
    std::int32_t savedWidth_ = 0;
    std::int32_t savedHeight_ = 0;

    struct Entry {
        ListenerId id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    ListenerId nextListener_ = 1;

    mutable std::vector<std::uint8_t> mask_;
    mutable bool maskValid_ = false;
    mutable std::uint64_t maskGeneration_ = 0;
};

/// The house name of the same store.
using PixelStore = TfcBitmap;

// --- drawing between stores (the canvas is always another store) ------------------------------

/// The store's draw: at its own size a plain (or, when `src.transparent` and `allowMask`,
/// masked) copy to the rectangle's top-left corner; otherwise smooth-stretched when
/// `src.smoothStretching`, else nearest-stretched. Clipped to the canvas.
void drawInto(const TfcBitmap &src, TfcBitmap &canvas, Rect r, bool allowMask = true);
/// Stretch of the whole store onto `r` with the smoothing and masking given, whatever the
/// store's own flags say (a masked stretch keys on the store's top-left pixel).
void drawStretched(const TfcBitmap &src, TfcBitmap &canvas, Rect r, bool smooth, bool masked);
/// Plain copy of the whole store with its top-left corner at (x, y), clipped to the canvas.
void blit(const TfcBitmap &src, TfcBitmap &canvas, std::int32_t x, std::int32_t y);
/// Nearest stretch onto `r`: source column floor(dx * sw / dw), row floor(dy * sh / dh).
void stretchNearest(const TfcBitmap &src, TfcBitmap &canvas, Rect r);
/// Exact 15-bit fixed-point bilinear resample of the whole of `src` over the whole of `dst`.
void stretchBilinear(const TfcBitmap &src, TfcBitmap &dst);
/// Draws `src` at its own size from (0, 0) in steps of its size until `r` is covered.
void drawTiled(const TfcBitmap &src, TfcBitmap &canvas, Rect r);
/// Copies only the pixels that differ from `src.maskKey()`; key pixels keep the canvas.
void drawMasked(const TfcBitmap &src, TfcBitmap &canvas, std::int32_t x, std::int32_t y);
/// The largest w : h rectangle inside W x H, at the top-left, or centred along the free axis.
/// Any zero size gives an empty rectangle.
Rect proportionalRect(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                      bool centred);

} // namespace vq::imaging
