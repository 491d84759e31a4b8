#pragma once
// The live imager as the composition sees it: an imager model that takes the composed picture
// and keeps the effect-processed result at its control's size.
#include "capture/composition.h"
#include "imaging/imager_model.h"

namespace vq::capture {

/// Main thread. Renders through `model`, which must outlive this object.
class ImagerModelLive final : public LiveImager {
public:
    explicit ImagerModelLive(imaging::ImagerModel &model) : model_(model) {}
    void render(const imaging::PixelStore &composed) override { model_.setPicture(&composed); }
    const imaging::PixelStore &workBitmap() const override { return model_.workBitmap(); }
    imaging::ImagerModel &model() const { return model_; }

private:
    imaging::ImagerModel &model_;
};

} // namespace vq::capture
