#pragma once
// The served page and the texts of the server's address.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vq::server {

/// The 15 lines of the page for a picture of `width` x `height`: the applet, and inside it the
/// picture that reloads itself for browsers without applets.
std::vector<std::string> pageLines(int width, int height);
/// The page as served: every line followed by CR LF.
std::string pageText(int width, int height);

struct HostAndPort {
    std::string host;
    std::string port;
    bool operator==(const HostAndPort &) const = default;
};

/// Host and port parsed out of an "HTTP Temp Address" text such as "http://127.0.0.1:80/".
/// Without "http://" the previous values stay; without ":" the previous port stays.
HostAndPort parseTempAddress(std::string_view address, const HostAndPort &previous);

/// A port text as the port to listen on: decimal digits giving 1..65535, else 80.
std::uint16_t portFromText(std::string_view text);

/// "http://" + address + ":" + trimmed port + "/", with "Default" standing for the host name.
std::string tempAddressFor(std::string_view comboText, std::string_view hostName,
                           std::string_view portText);

/// The address as a URL to open: only an http URL with a host; nullopt for anything else.
std::optional<std::string> browsableUrl(std::string_view address);

} // namespace vq::server
