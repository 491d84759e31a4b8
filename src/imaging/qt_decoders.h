#pragma once
// ICO, PNG, GIF and TIFF (and CMYK JPEG, which libjpeg-turbo cannot turn into BGR) through Qt's
// image readers, bounded in memory.
#include "imaging/image_file.h"

namespace vq::imaging {

/// Qt's decoders for ICO, PNG, GIF, TIFF, and JPEG after the libjpeg-turbo one.
void addQtDecoders(DecoderRegistry &registry);
/// Every format the program reads: the core decoders plus Qt's. Built once; any thread.
const DecoderRegistry &standardDecoders();
/// One picture of the given format through QImageReader on the bytes in memory. The announced
/// size is checked against the store's caps before anything is decoded; alpha becomes white.
void readWithQt(std::span<const std::uint8_t> data, ImageKind kind, TfcBitmap &out);

} // namespace vq::imaging
