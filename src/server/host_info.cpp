#include "server/host_info.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <limits.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace vq::server {

std::optional<HostAddresses> SystemHostInfo::query()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, HOST_NAME_MAX) != 0)
        return std::nullopt;
    name[HOST_NAME_MAX] = '\0';  // a truncated name may come without its terminator
    HostAddresses result;
    result.name = name;
    if (result.name.empty())
        return std::nullopt;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    for (ifaddrs *it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !(it->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(it->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            result.ipv4.emplace_back(text);
    }
    ::freeifaddrs(list);
    return result;
}

void AddressChoices::refresh(HostInfo &info)
{
    const std::optional<HostAddresses> host = info.query();
    if (!host)
        return;
    hostName = host->name;
    items.assign(1, "Default");
    for (std::size_t i = 0; i < host->ipv4.size() && i < 6; ++i)
        items.push_back(host->ipv4[i]);
}

} // namespace vq::server
