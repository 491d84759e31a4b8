#pragma once
// Placement of the controls of the three pages from their current sizes: the live picture block
// centred below the WebCam toolbar, the album preview and video block centred in the free area
// under the folder tree, the viewer picture and its video block centred on the Image page.
namespace vq::shell {

struct Size {
    int width = 0;
    int height = 0;
};

struct Point {
    int left = 0;
    int top = 0;
};

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// The title's page button group: left 20, 291 wide. The minimise button is shown only while its
/// left edge lies strictly right of the group, so a narrow window never covers the page buttons.
inline constexpr int kTitleGroupLeft = 20;
inline constexpr int kTitleGroupWidth = 291;
constexpr bool exitButtonShown(int exitLeft) { return exitLeft > kTitleGroupLeft + kTitleGroupWidth; }

struct ArrangeInput {
    // WebCam page
    int videoWidth = 0;
    int videoHeight = 0;
    Size groupBoxButtons{323, 43};
    Size panelVideo;
    int toolBarHeight = 25;
    // Album page: the left panel and its controls
    Size albumLeft;
    int treeTop = 24;
    int treeHeight = 139;
    Size albumPreview{120, 120};
    Size statisticsImage;
    Size aviPreview{120, 120};
    Size statisticsAvi;
    int trackBarAlbumHeight = 0;
    Size mediaPlayerAlbum{141, 20};
    int albumDisplayTop = 0; // top of the album player's video rectangle
    // Image page
    Size albumImagePanel;
    Size albumImage{320, 240};
    Size statisticsImageImage;
    Size aviImage{120, 120};
    Size statisticsAviImage;
    int trackBarImageHeight = 0;
    Size mediaPlayerImage{-4, 20};
    int imageDisplayTop = 0; // top of the viewer player's video rectangle
};

struct ArrangeResult {
    Box panel1;          // the live picture frame, inside the contain panel
    Box panelContain;    // inside the video panel
    Point groupBoxButtons; // inside the contain panel, kept at its bottom
    Point albumPreview;
    Point statisticsImage;
    Point aviPreview;
    Point albumStop;
    Point statisticsAvi;
    Point trackBarAlbum;
    Box mediaPlayerAlbum;
    Point albumImage;
    Point statisticsImageImage;
    Point aviImage;
    Point statisticsAviImage;
    Point trackBarImage;
    Box mediaPlayerImage;
};

/// Pure. Every half is taken on its own term and truncated toward zero.
ArrangeResult arrange(const ArrangeInput &in);

/// Half of x truncated toward zero (half(-5) is -2).
constexpr int half(int x) { return x / 2; }

} // namespace vq::shell
