#pragma once
// Rules of the album player's controls: which buttons a command leaves enabled and where the
// video stands in its display panel. Plain functions, any thread.
#include <QtGlobal>

namespace vq::album {

enum class PlayerButton { Play, Pause, Stop, Next, Prev, Step, Back };

/// A set of player buttons, one bit per button.
using ButtonSet = unsigned;
constexpr ButtonSet bit(PlayerButton b) { return 1u << static_cast<unsigned>(b); }
constexpr ButtonSet kAllButtons = 0x7f;
constexpr ButtonSet kVisibleButtons = bit(PlayerButton::Play) | bit(PlayerButton::Pause) |
                                      bit(PlayerButton::Stop) | bit(PlayerButton::Step) | bit(PlayerButton::Back);

enum class ButtonChange {
    Playing,   ///< Play off; Stop, Back, Step and Pause on
    Stopped,   ///< Stop, Pause and Back off; Play on
    Paused,    ///< Pause off; Play and Stop on
    AfterStep, ///< Stop and Pause off, Play on; Step off at the end, else Back on
    AfterBack, ///< Stop and Pause off, Play on; Back off at frame 0, else Step on
};

/// The set after a change, relative to the current one.
ButtonSet changeButtons(ButtonSet current, ButtonChange change, qint64 position, qint64 length);

struct VideoRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// The video fills the panel's width, keeps its aspect and stands on the panel's bottom edge
/// (cut at the top when it is taller). The scale is held in single precision, the product is
/// exact. Zero sizes give the panel's width and a height of 0.
VideoRect aviGeometry(int panelWidth, int panelHeight, int videoWidth, int videoHeight);

} // namespace vq::album
