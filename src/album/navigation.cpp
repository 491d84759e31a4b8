#include "album/navigation.h"

namespace vq::album {

namespace {
bool folderAt(const NavList &list, int i)
{
    return list.isFolder && list.isFolder(i);
}
} // namespace

NavEnabled navigationUpdate(int selected, int count)
{
    NavEnabled e;
    e.next = e.last = selected + 1 != count;
    e.prev = e.first = selected != 0;
    return e;
}

NavMove navigateFirst(const NavList &list)
{
    int i = 0;
    while (i < list.count && folderAt(list, i))
        ++i;
    NavMove m{i, true, {}};
    m.enabled.first = m.enabled.prev = false;
    m.enabled.last = m.enabled.next = true;
    return m;
}

NavMove navigateLast(const NavList &list)
{
    int i = list.count - 1;
    while (i >= 0 && folderAt(list, i))
        --i;
    NavMove m{i, true, {}};
    m.enabled.last = m.enabled.next = false;
    m.enabled.first = m.enabled.prev = true;
    return m;
}

NavMove navigateNext(const NavList &list, int selected)
{
    NavMove m;
    if (list.count <= 0)
        return m;
    int a = selected < 0 || selected >= list.count ? 0 : selected;
    const int from = a;
    while (a < list.count && folderAt(list, a))
        ++a;
    if (a >= list.count - 1) {
        m.enabled.next = m.enabled.last = false;
        m.select = a < list.count ? a : from;
    } else {
        m.select = a + 1;
    }
    m.display = true;
    m.enabled.first = m.enabled.prev = true;
    return m;
}

NavMove navigatePrev(const NavList &list, int selected)
{
    NavMove m;
    if (list.count <= 0)
        return m;
    int a = selected < 0 || selected >= list.count ? 0 : selected;
    while (a > 0 && folderAt(list, a))
        --a;
    if (a <= 0) {
        m.enabled.prev = m.enabled.first = false;
        m.select = 0;
    } else {
        m.select = a - 1;
    }
    m.display = true;
    m.enabled.next = m.enabled.last = true;
    return m;
}

NavMove slideStep(const NavList &list, int selected)
{
    if (list.count > 0 && selected == list.count - 1)
        return NavMove{0, true, {}};
    return navigateNext(list, selected);
}

} // namespace vq::album
