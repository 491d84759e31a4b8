#pragma once
// Texts and colours of the picture server that browsers, the error log and the user see.
#include <cstdint>
#include <string_view>

namespace vq::server {

inline constexpr std::string_view kRealm = "Varnolt WebCam";
inline constexpr std::string_view kMessageCaption = "Varnolt WebCam";

// Browsers have always shown these bodies; the spelling and the blanks stay.
inline constexpr std::string_view kAuthFailedBody =
    "<html><head><title>Error</title></head><body><h1>Authentication failed</h1>\n"
    "                                 Check the login and password.<br></body></html>";
inline constexpr std::string_view kAccessDeniedBody =
    "<html><head><title>Error</title></head><body><h1>Access denied</h1>\n"
    "You do not have sufficient priviligies to access this document.</body></html>";
inline constexpr std::string_view kNotFoundBody =
    "<html><head><title>Error</title></head><body><h1>Not found</h1></body></html>";
inline constexpr std::string_view kBadRequestBody =
    "<html><head><title>Error</title></head><body><h1>Bad request</h1></body></html>";

inline constexpr std::string_view kPictureName = "vq.jpg";
inline constexpr std::string_view kAppletName = "deVuv.jar";

inline constexpr std::string_view kLogPictureFailed = "Assign http content stream failed";
inline constexpr std::string_view kLogPortBindFailed = "http port bind failed";
inline constexpr std::string_view kLogActiveFailed = "http server active failed";

// Option keys, spelled as the settings file stores them.
inline constexpr std::string_view kEnableHttpServer = "Enable HTTP Server";
inline constexpr std::string_view kHttpServerPort = "HTTP Server Port";
inline constexpr std::string_view kHttpTempAddress = "HTTP Temp Address";
inline constexpr std::string_view kServerProtection = "Picture Server Server Protection";
inline constexpr std::string_view kNameProtection = "Picture Server Name Protection";
inline constexpr std::string_view kPasswordProtection = "Picture Server Password  Protection";
inline constexpr std::string_view kIpAddresses = "Picture Server IP Addresses";
inline constexpr std::string_view kConnectionsIp = "Connections IP";
inline constexpr std::string_view kConnectionsQty = "Connections Qty";

// Windows colour values (red in the low byte) of the server's big button.
inline constexpr std::uint32_t kColourBusy = 0x00FFFF;     // yellow: a picture is being made
inline constexpr std::uint32_t kColourOn = 0x00FF00;       // lime: listening
inline constexpr std::uint32_t kColourOff = 0xC0DCC0;      // money green: not listening

} // namespace vq::server
