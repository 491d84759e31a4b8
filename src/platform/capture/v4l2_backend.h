#pragma once
// V4L2 cameras: every /dev/video node that can stream video capture, in number order.
#include "platform/capture/capture_device.h"
#include "platform/capture/v4l2_io.h"

#include <memory>
#include <string>
#include <vector>

namespace vq::capture {

class V4l2Backend final : public CaptureBackend {
public:
    explicit V4l2Backend(std::shared_ptr<V4l2Io> io) : io_(std::move(io)) {}

    /// Opens each node, keeps those whose device caps say video capture and streaming; name is
    /// the card, version the bus_info.
    std::vector<DriverInfo> drivers() override;
    /// Re-checks that the node still carries the listed card and bus_info before opening it.
    std::unique_ptr<CaptureDevice> open(const DriverInfo &driver) override;

private:
    std::shared_ptr<V4l2Io> io_;
};

/// Number of a node path ("/dev/video12" gives 12), or -1.
int videoNodeNumber(const std::string &path);
/// Layer format code of a V4L2 pixel format (BGR3 -> 0, YUYV -> YUY2, GREY -> Y800, JPEG -> MJPG).
std::uint32_t layerFourcc(std::uint32_t v4l2PixelFormat);

} // namespace vq::capture
