#pragma once
// First, previous, next and last over the listed entries, skipping folders. Next and Prev do not
// wrap; they show the same entry again and switch themselves off at the ends.
#include <functional>
#include <optional>

namespace vq::album {

/// The enabled states the four navigation actions take; nullopt leaves one as it is.
struct NavEnabled {
    std::optional<bool> first, prev, next, last;
};

struct NavMove {
    int select = -1;      ///< the index to select; outside the list selects nothing
    bool display = false; ///< run the display routine afterwards
    NavEnabled enabled;
};

/// The list as navigation sees it.
struct NavList {
    int count = 0;
    std::function<bool(int)> isFolder;
};

/// Enabled states after a page entry or a folder change, for a non-empty list.
NavEnabled navigationUpdate(int selected, int count);

NavMove navigateFirst(const NavList &list);
NavMove navigateLast(const NavList &list);
/// Nothing (display false) for an empty list.
NavMove navigateNext(const NavList &list, int selected);
NavMove navigatePrev(const NavList &list, int selected);
/// One slide-show step: Next, or back to the first entry from the last one, which leaves the
/// navigation actions alone.
NavMove slideStep(const NavList &list, int selected);

} // namespace vq::album
