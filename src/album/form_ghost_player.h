#pragma once
// Pieces of the AVI handlers that the album's display routine and the Image actions call.
#include <QImage>
#include <QString>

class TFormGhost;

class QLabel;
class QWidget;

namespace vq::album {
struct AviPageSet;
}
namespace vq::forms {
class Panel;
}

namespace vq::album::player {

/// A hidden statistics panel that sizes itself to its labels, and one label of it.
vq::forms::Panel *statisticsPanel(const char *name, QWidget *parent);
QLabel *statisticsLabel(const char *name, QWidget *panel);

/// Makes both pages' AVI controls and binds their events.
void build(TFormGhost &f);
/// The set of the page whose title button is down.
AviPageSet &pageSet(TFormGhost &f);
/// The AVI branch of the display routine; false (logged) when the file cannot be opened.
bool showVideo(TFormGhost &f, const QString &path, int index);
/// Hides the AVI controls of both pages.
void hideAll(TFormGhost &f);
/// Copy and Save of a movie frame: stops play, shows the still frame and returns it stretched to
/// the Image page's still-frame size; null without an open video. `wasPlaying` says whether to
/// resume afterwards with resume().
QImage takeStillFrame(TFormGhost &f, bool &wasPlaying);
void resume(TFormGhost &f);
/// Save of a movie frame: no notification, the stopped set.
void showStopped(TFormGhost &f);
/// Real size of a shown AVI: the display routine opens it again, then play, pause or stop as
/// it stood, at the frame it stood on.
void realSize(TFormGhost &f);
/// A page exit: a playing player closes and the timer stops.
void leavePage(TFormGhost &f, AviPageSet &s);
/// Zoom of the Image page's video: the base size, and the new size applied.
QSize zoomBase(TFormGhost &f);
void applyZoom(TFormGhost &f, int width, int height);

} // namespace vq::album::player
