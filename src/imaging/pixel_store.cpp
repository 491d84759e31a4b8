#include "imaging/pixel_store.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace vq::imaging {

// --- colours ---------------------------------------------------------------------------------

namespace {
// Colour values (red in the low byte) of the usual desktop scheme, by system colour index.
constexpr std::array<std::uint32_t, 31> kSystemColours = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};
} // namespace

ColourResolver::ColourResolver()
{
    std::copy(kSystemColours.begin(), kSystemColours.end(), system_.begin());
}

std::uint32_t ColourResolver::rgb(Colour c) const
{
    if (c & 0x80000000u) {
        const std::uint32_t index = c & 0xFF;
        return index < system_.size() ? system_[index] : 0;
    }
    return c & 0xFFFFFF;
}

void ColourResolver::setSystemColour(int index, std::uint32_t rgb)
{
    if (index >= 0 && index < static_cast<int>(system_.size()))
        system_[static_cast<std::size_t>(index)] = rgb & 0xFFFFFF;
}

ColourResolver &ColourResolver::instance()
{
    static ColourResolver resolver;
    return resolver;
}

Pixel makePixel(int red, int green, int blue)
{
    return Pixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                 static_cast<std::uint8_t>(red)};
}

Pixel colorToPixel(Colour c)
{
    const std::uint32_t v = ColourResolver::instance().rgb(c);
    return makePixel(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                     static_cast<int>((v >> 16) & 0xFF));
}

Colour pixelToColor(Pixel p)
{
    return Colour{p.r} + Colour{p.g} * 256 + Colour{p.b} * 65536;
}

namespace {
std::atomic<int> gDisplayDepth{24};
} // namespace

int displayDepth()
{
    return gDisplayDepth.load(std::memory_order_relaxed);
}

void setDisplayDepth(int bits)
{
    gDisplayDepth.store(bits, std::memory_order_relaxed);
}

// --- the store -------------------------------------------------------------------------------

void TfcBitmap::AlignedFree::operator()(std::uint8_t *p) const
{
    ::operator delete[](p, std::align_val_t{32});
}

TfcBitmap::Block TfcBitmap::allocate(std::int64_t bytes)
{
    if (bytes <= 0 || bytes > kMaxPixelBytes)
        return nullptr;
    void *p = ::operator new[](static_cast<std::size_t>(bytes), std::align_val_t{32}, std::nothrow);
    return Block(static_cast<std::uint8_t *>(p));
}

TfcBitmap::TfcBitmap() = default;

std::uint64_t TfcBitmap::freshGenerationBase()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed) << 32;
}
TfcBitmap::~TfcBitmap() = default;

bool TfcBitmap::sizeAllowed(std::int64_t width, std::int64_t height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    return (3 * width + width % 4) * height <= kMaxPixelBytes;
}

void TfcBitmap::bind(Block block, std::int32_t w, std::int32_t h)
{
    block_ = std::move(block);
    data_ = block_.get();
    width_ = w;
    height_ = h;
    rowBytes_ = rowBytesFor(w);
    ++generation_;
    maskValid_ = false;
    mask_.clear();
}

void TfcBitmap::releaseImage()
{
    block_.reset();
    data_ = nullptr;
    width_ = height_ = rowBytes_ = 0;
    ++generation_;
    maskValid_ = false;
    mask_.clear();
    mask_.shrink_to_fit();
}

void TfcBitmap::resizeBlank(std::int32_t w, std::int32_t h)
{
    releaseImage();
    if (w <= 0 || h <= 0)
        return;
    if (!sizeAllowed(w, h)) {
        notifyChange(); // like a failed allocation: empty, but listeners hear of it
        return;
    }
    Block block = allocate(std::int64_t{rowBytesFor(w)} * h);
    if (!block) {
        notifyChange();
        return;
    }
    bind(std::move(block), w, h);
    std::memset(data_, 0xFF, static_cast<std::size_t>(imageBytes()));
    notifyChange();
}

void TfcBitmap::resizeBlankIfChanged(std::int32_t w, std::int32_t h)
{
    if (w == width_ && h == height_)
        return;
    resizeBlank(w, h);
}

void TfcBitmap::fill(Pixel p)
{
    for (std::int32_t y = 0; y < height_; ++y) {
        std::uint8_t *d = writableRow(y);
        for (std::int32_t x = 0; x < width_; ++x, d += 3) {
            d[0] = p.b;
            d[1] = p.g;
            d[2] = p.r;
        }
    }
}

void TfcBitmap::fillWhite()
{
    fill(Pixel{255, 255, 255});
}

Pixel TfcBitmap::pixel(std::int32_t x, std::int32_t y) const
{
    const std::uint8_t *p = row(y) + 3 * std::int64_t{x};
    return Pixel{p[0], p[1], p[2]};
}

void TfcBitmap::setPixel(std::int32_t x, std::int32_t y, Pixel p)
{
    std::uint8_t *d = writableRow(y) + 3 * std::int64_t{x};
    d[0] = p.b;
    d[1] = p.g;
    d[2] = p.r;
}

void TfcBitmap::stretchToSize(std::int32_t w, std::int32_t h)
{
    if (w == width_ && h == height_)
        return;
    TfcBitmap copy;
    copyInto(copy);
    const bool suppressed = suppressChange;
    suppressChange = true;
    resizeBlank(w, h);
    if (!isBlank() && !copy.isBlank())
        drawInto(copy, *this, Rect{0, 0, w, h});
    suppressChange = suppressed;
    notifyChange();
}

void TfcBitmap::copyInto(TfcBitmap &target) const
{
    if (&target == this)
        return;
    const bool suppressed = target.suppressChange;
    target.suppressChange = true;
    if (isBlank()) {
        target.releaseImage();
    } else {
        target.respectPalette = respectPalette;
        target.halftonePalette = halftonePalette;
        if (target.width_ != width_ || target.height_ != height_) {
            target.releaseImage();
            if (Block block = allocate(imageBytes()))
                target.bind(std::move(block), width_, height_);
        }
        if (!target.isBlank())
            std::memcpy(target.writablePixels(), data_, static_cast<std::size_t>(imageBytes()));
        target.transparent = transparent;
        target.smoothStretching = smoothStretching;
        target.transparentColor = transparentColor;
        target.pixelFormat = pixelFormat;
        target.colorTable = colorTable;
        target.hadColorTable = hadColorTable;
        target.deeperThanDisplay = deeperThanDisplay;
    }
    target.suppressChange = suppressed;
    target.notifyChange();
}

void TfcBitmap::takeContentFrom(const TfcBitmap *source)
{
    if (source == this)
        return;
    if (!source || source->isBlank()) {
        releaseImage();
        notifyChange();
        return;
    }
    source->copyInto(*this);
}

void TfcBitmap::loadFromDibBits(std::span<const std::uint8_t> bytes, std::int32_t w, std::int32_t h)
{
    if (!sizeAllowed(w, h))
        throw InvalidImage("picture size out of range");
    const std::int64_t need = std::int64_t{rowBytesFor(w)} * h;
    if (static_cast<std::int64_t>(bytes.size()) < need)
        throw InvalidImage("pixel data shorter than the picture");
    Block block = allocate(need);
    if (!block)
        throw InvalidImage("out of memory for the picture");
    std::memcpy(block.get(), bytes.data(), static_cast<std::size_t>(need));
    releaseImage();
    bind(std::move(block), w, h);
    notifyChange();
}

void TfcBitmap::loadPixelsFrom(const TfcBitmap &source)
{
    if (&source == this) {
        notifyChange();
        return;
    }
    const bool suppressed = suppressChange;
    suppressChange = true;
    if (source.isBlank()) {
        releaseImage();
    } else {
        if (width_ != source.width_ || height_ != source.height_) {
            releaseImage();
            if (Block block = allocate(source.imageBytes()))
                bind(std::move(block), source.width_, source.height_);
        }
        if (!isBlank())
            std::memcpy(writablePixels(), source.data_, static_cast<std::size_t>(imageBytes()));
        pixelFormat = source.pixelFormat;
        colorTable = source.colorTable;
        hadColorTable = source.hadColorTable;
        deeperThanDisplay = source.deeperThanDisplay;
        transparent = source.transparent;
    }
    suppressChange = suppressed;
    notifyChange();
}

void TfcBitmap::adoptPixels(TfcBitmap &&decoded)
{
    if (&decoded == this)
        return;
    const std::int32_t w = decoded.width_, h = decoded.height_;
    Block block = std::move(decoded.block_);
    decoded.releaseImage();
    releaseImage();
    if (block)
        bind(std::move(block), w, h);
    pixelFormat = decoded.pixelFormat;
    colorTable = decoded.colorTable;
    hadColorTable = decoded.hadColorTable;
    deeperThanDisplay = decoded.deeperThanDisplay;
    notifyChange();
}

void TfcBitmap::saveToMemory()
{
    discardSavedImage();
    if (!isBlank()) {
        saved_.assign(data_, data_ + imageBytes());
        savedWidth_ = width_;
        savedHeight_ = height_;
    }
    releaseImage();
}

void TfcBitmap::restoreFromMemory()
{
    if (!hasSavedImage())
        return;
    loadFromDibBits(saved_, savedWidth_, savedHeight_);
    discardSavedImage();
}

void TfcBitmap::discardSavedImage()
{
    saved_.clear();
    saved_.shrink_to_fit();
    savedWidth_ = savedHeight_ = 0;
}

TfcBitmap::ListenerId TfcBitmap::addChangeListener(Listener listener)
{
    const ListenerId id = nextListener_++;
    listeners_.push_back(Entry{id, std::move(listener)});
    return id;
}

void TfcBitmap::removeChangeListener(ListenerId id)
{
    std::erase_if(listeners_, [id](const Entry &e) { return e.id == id; });
}

void TfcBitmap::notifyChange()
{
    if (suppressChange || listeners_.empty())
        return;
    // A listener may add or remove listeners; walk a snapshot of the ids.
    std::vector<ListenerId> ids;
    ids.reserve(listeners_.size());
    for (const Entry &e : listeners_)
        ids.push_back(e.id);
    for (ListenerId id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const Entry &e) { return e.id == id; });
        if (it != listeners_.end()) {
            Listener fn = it->fn;
            fn(*this);
        }
    }
}

Pixel TfcBitmap::maskKey() const
{
    return transparentColor != kNoColour ? colorToPixel(transparentColor) : pixel(0, 0);
}

const std::vector<std::uint8_t> &TfcBitmap::mask() const
{
    if (maskValid_ && maskGeneration_ == generation_)
        return mask_;
    mask_.assign(static_cast<std::size_t>(std::int64_t{width_} * height_), 1);
    if (!isBlank()) {
        const Pixel key = maskKey();
        std::size_t i = 0;
        for (std::int32_t y = 0; y < height_; ++y) {
            const std::uint8_t *s = row(y);
            for (std::int32_t x = 0; x < width_; ++x, s += 3, ++i)
                if (s[0] == key.b && s[1] == key.g && s[2] == key.r)
                    mask_[i] = 0;
        }
    }
    maskValid_ = true;
    maskGeneration_ = generation_;
    return mask_;
}

} // namespace vq::imaging
