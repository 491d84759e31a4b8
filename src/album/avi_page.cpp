#include "album/avi_page.h"

#include <QSignalBlocker>

#include <algorithm>

#include "album/avi_still.h"
#include "imaging/imager_widget.h"

namespace vq::album {

void AviPageSet::setTrackBarQuietly(qint64 position)
{
    const QSignalBlocker quiet(trackBar);
    trackBar->setValue(static_cast<int>(std::clamp<qint64>(position, 0, trackBar->maximum())));
}

void AviPageSet::showTimes()
{
    positionLabel->setText(QString::number(player.position()));
    lengthLabel->setText(QString::number(player.length()));
    if (statistics)
        statistics->adjustSize();
}

void AviPageSet::showStillFrame()
{
    if (!player.isOpen())
        return;
    const QImage frame = aviStillFrame(player.fileName(), player.position());
    if (frame.isNull())
        return;
    try {
        stop->setPicture(frame);
    } catch (const std::exception &) {
        // the imager keeps its picture
    }
    stop->update();
}

void AviPageSet::closePlayer()
{
    player.setNotify(false);
    player.close();
}

} // namespace vq::album
