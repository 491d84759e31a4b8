#pragma once
// The AVI controls of one page (Album or Image) and the player behind them. The form builds
// the controls; the handlers work on the set of the page whose title button is down.
#include <QLabel>
#include <QSlider>

#include <memory>

#include "album/frame_player.h"
#include "album/player_rules.h"
#include "album/player_widgets.h"

namespace vq::imaging {
class ImagerWidget;
}

namespace vq::album {

struct AviPageSet {
    FramePlayer player;
    PlayerButtonBar *bar = nullptr;        ///< MediaPlayerAlbum, MediaPlayerImage
    QSlider *trackBar = nullptr;           ///< TrackBarAlbum, TrackBarImage
    QWidget *panel = nullptr;              ///< fcPanelAVIPreview, fcPanelAVIImage
    vq::imaging::ImagerWidget *stop = nullptr; ///< fcImagerAlbumStop, fcImagerImageStop
    VideoSurface *surface = nullptr;
    QWidget *statistics = nullptr;         ///< fcPanelStatisticsAVI, fcPanelStatisticsAVIImage
    QLabel *name = nullptr;
    QLabel *size = nullptr;
    QLabel *positionLabel = nullptr;       ///< the upper label, fcLabelAVILength: the position
    QLabel *lengthLabel = nullptr;         ///< the lower label, fcLabelAVICurrent: the length
    QLabel *count = nullptr;               ///< Image page only
    QLabel *kb = nullptr;

    void changeButtons(ButtonChange change)
    {
        bar->setEnabledButtons(
            vq::album::changeButtons(bar->enabledButtons(), change, player.position(), player.length()));
    }
    /// Sets the track bar without running its change handler.
    void setTrackBarQuietly(qint64 position);
    /// The upper label shows the position, the lower one the length, in frames.
    void showTimes();
    /// The frame at the player's position into the still-frame imager; silent on failure.
    void showStillFrame();
    /// Wait, close, no notification: the player holds no file.
    void closePlayer();
};

/// Both pages' sets; owned by the main window.
struct AlbumMedia {
    AviPageSet album;
    AviPageSet image;
    /// Context of the window-wide hooks (focus, page change, timer): they go before the widgets.
    QObject hooks;
};

} // namespace vq::album
