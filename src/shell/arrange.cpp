#include "shell/arrange.h"

namespace vq::shell {
namespace {

// The picture and its statistics panel side by side, centred as a pair; when the panel is too
// narrow the statistics sit at the left edge and the picture right of them.
void besideStatistics(int panelWidth, int statisticsWidth, int pictureWidth, int &pictureLeft,
                      int &statisticsLeft)
{
    const int t = half(panelWidth) - half(statisticsWidth) - half(pictureWidth) - 10;
    if (t >= 0) {
        pictureLeft = half(panelWidth) + half(statisticsWidth) - half(pictureWidth) + 5;
        statisticsLeft = t;
    } else {
        pictureLeft = statisticsWidth + 5;
        statisticsLeft = 0;
    }
}

void arrangeWebCam(const ArrangeInput &in, ArrangeResult &out)
{
    out.panel1.width = in.videoWidth;
    out.panel1.height = in.videoHeight;
    Box &contain = out.panelContain;
    contain.width = in.groupBoxButtons.width < in.videoWidth ? in.videoWidth : in.groupBoxButtons.width;
    contain.height = in.groupBoxButtons.height + in.videoHeight + 10;
    out.groupBoxButtons.left = half(contain.width) - half(in.groupBoxButtons.width);
    out.groupBoxButtons.top = contain.height - in.groupBoxButtons.height;
    const int left = half(in.panelVideo.width) - half(contain.width);
    contain.left = left < 0 ? 0 : left;
    const int t = half(in.panelVideo.height) - half(contain.height) - half(in.toolBarHeight);
    contain.top = t >= 0 ? half(in.panelVideo.height) - half(contain.height) + half(in.toolBarHeight)
                         : in.toolBarHeight;
    out.panel1.left = half(contain.width) - half(out.panel1.width);
    out.panel1.top = 0;
}

void arrangeAlbum(const ArrangeInput &in, ArrangeResult &out)
{
    const Size &l = in.albumLeft;
    const int treeBottom = in.treeTop + in.treeHeight;
    out.albumPreview.left = half(l.width) + half(in.statisticsImage.width) - half(in.albumPreview.width) + 5;
    out.albumPreview.top = half(l.height + treeBottom - in.albumPreview.height);
    out.statisticsImage.left =
        half(l.width) - half(in.statisticsImage.width) - half(in.albumPreview.width) - 10;
    out.statisticsImage.top =
        out.albumPreview.top + half(in.albumPreview.height) - half(in.statisticsImage.height);

    const int d = in.albumDisplayTop;
    out.aviPreview.left = half(l.width) + half(in.statisticsAvi.width) - half(in.aviPreview.width) + 5;
    out.aviPreview.top = half(l.height + treeBottom - in.aviPreview.height - in.trackBarAlbumHeight -
                              in.mediaPlayerAlbum.height) -
                         half(d);
    out.albumStop = {0, d};
    out.statisticsAvi.left = half(l.width) - half(in.statisticsAvi.width) - half(in.aviPreview.width) - 10;
    out.statisticsAvi.top =
        half(d) + out.aviPreview.top + half(in.aviPreview.height) - half(in.statisticsAvi.height);
    out.trackBarAlbum.left = out.aviPreview.left - 5;
    out.trackBarAlbum.top = out.aviPreview.top + in.aviPreview.height;
    Box &player = out.mediaPlayerAlbum;
    player.width = in.mediaPlayerAlbum.width < 0 ? 141 : in.mediaPlayerAlbum.width;
    player.height = in.mediaPlayerAlbum.height;
    player.left = half(l.width) - half(player.width);
    player.top = out.trackBarAlbum.top + in.trackBarAlbumHeight;
}

void arrangeImage(const ArrangeInput &in, ArrangeResult &out)
{
    const Size &p = in.albumImagePanel;
    const int top = half(p.height - in.albumImage.height);
    out.albumImage.top = top < 0 ? 0 : top;
    out.statisticsImageImage.top =
        out.albumImage.top + in.albumImage.height - in.statisticsImageImage.height;
    besideStatistics(p.width, in.statisticsImageImage.width, in.albumImage.width, out.albumImage.left,
                     out.statisticsImageImage.left);
    besideStatistics(p.width, in.statisticsAviImage.width, in.aviImage.width, out.aviImage.left,
                     out.statisticsAviImage.left);
    out.trackBarImage.left = out.aviImage.left - 5;

    Box &player = out.mediaPlayerImage;
    player.width = in.mediaPlayerImage.width < 0 ? 141 : in.mediaPlayerImage.width;
    player.height = in.mediaPlayerImage.height;
    player.left = half(p.width) - half(player.width) + half(in.statisticsAviImage.width) + 5;
    const int v = half(p.height - in.aviImage.height - in.trackBarImageHeight - player.height) -
                  half(in.imageDisplayTop);
    out.aviImage.top = v < 0 ? 0 : v;
    out.statisticsAviImage.top = out.aviImage.top + in.aviImage.height - in.statisticsAviImage.height;
    out.trackBarImage.top = out.aviImage.top + in.aviImage.height;
    player.top = out.trackBarImage.top + in.trackBarImageHeight;
}

} // namespace

ArrangeResult arrange(const ArrangeInput &in)
{
    ArrangeResult out;
    arrangeWebCam(in, out);
    arrangeAlbum(in, out);
    arrangeImage(in, out);
    return out;
}

} // namespace vq::shell
