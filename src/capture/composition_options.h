#pragma once
// Reading a composition's options from the main option table: switches and texts by TagString,
// numbers, formats, fonts and colours from their editors, each number truncated toward zero.
#include "capture/composition.h"

class TwwDataInspector;

namespace vq::capture {

/// Main thread. Every option the composition uses, read afresh; missing items read as off or empty.
CompositionSettings readCompositionSettings(const TwwDataInspector &options);

} // namespace vq::capture
