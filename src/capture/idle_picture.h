#pragma once
// The picture shown while no camera is connected: the program's own 640 x 480 picture, and its
// copy stretched to the live panel's size.
#include <cstdint>
#include <vector>

#include "imaging/picture24.h"
#include "imaging/pixel_store.h"

namespace vq::capture {

inline constexpr int kIdleWidth = 640;
inline constexpr int kIdleHeight = 480;

/// The program's idle picture: a calm gradient with the program's name. Needs a
/// QGuiApplication (fonts). Main thread.
imaging::Picture24 makeIdlePicture();

/// The idle picture at a panel's size, stretched smoothly when the sizes differ. The stretched
/// copy is kept until the panel size or the picture changes. Main thread.
class IdlePictureCache {
public:
    /// Copies the idle picture at `width` x `height` into `target`. A panel side below 1 takes the
    /// picture's own size. Throws imaging::InvalidImage for an empty picture or a refused size.
    void copyInto(const imaging::Picture24 &idle, int width, int height, imaging::PixelStore &target);

private:
    std::vector<std::uint8_t> source_; // the picture the stretched copy was made from
    int sourceWidth_ = 0, sourceHeight_ = 0;
    imaging::PixelStore stretched_;
};

} // namespace vq::capture
