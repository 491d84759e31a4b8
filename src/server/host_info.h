#pragma once
// The computer's host name and IPv4 addresses for the address choice.
#include <optional>
#include <string>
#include <vector>

namespace vq::server {

struct HostAddresses {
    std::string name;
    std::vector<std::string> ipv4;  ///< dotted decimal, in the order the system reports them
};

class HostInfo {
public:
    virtual ~HostInfo() = default;
    /// Nullopt when the name or the addresses cannot be had.
    virtual std::optional<HostAddresses> query() = 0;
};

/// gethostname and the addresses of the interfaces that are up.
class SystemHostInfo final : public HostInfo {
public:
    std::optional<HostAddresses> query() override;
};

class FakeHostInfo final : public HostInfo {
public:
    std::optional<HostAddresses> query() override { return result; }
    std::optional<HostAddresses> result;
};

/// The choices of the address combo and the host name that "Default" stands for.
struct AddressChoices {
    std::string hostName = "0";  ///< "0" until a query has succeeded
    std::vector<std::string> items;

    /// Refills from `info`: "Default" and the first 6 addresses. A failed query keeps everything.
    void refresh(HostInfo &info);
};

} // namespace vq::server
