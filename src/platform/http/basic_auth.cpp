#include "platform/http/basic_auth.h"

#include <algorithm>
#include <string>

namespace vq::http {
namespace {

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

std::optional<std::string> decodeBase64(std::string_view text)
{
    // Padding is optional, but when present it completes the last group.
    std::size_t end = text.size();
    std::size_t pad = 0;
    while (pad < 2 && end > 0 && text[end - 1] == '=') {
        --end;
        ++pad;
    }
    if (end % 4 == 1 || (pad > 0 && text.size() % 4 != 0))
        return std::nullopt;
    std::string out;
    out.reserve(end / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const int value = sextet(text[i]);
        if (value < 0)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFFu));
        }
    }
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::optional<Credentials> parseBasicAuthorization(std::string_view header)
{
    while (!header.empty() && isBlank(header.front()))
        header.remove_prefix(1);
    constexpr std::string_view scheme = "basic";
    if (header.size() <= scheme.size() || !isBlank(header[scheme.size()]))
        return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = header[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i])
            return std::nullopt;
    }
    header.remove_prefix(scheme.size());
    while (!header.empty() && isBlank(header.front()))
        header.remove_prefix(1);
    while (!header.empty() && isBlank(header.back()))
        header.remove_suffix(1);
    std::optional<std::string> decoded = decodeBase64(header);
    if (!decoded)
        return std::nullopt;
    const std::size_t colon = decoded->find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    Credentials credentials{decoded->substr(0, colon), decoded->substr(colon + 1)};
    std::fill(decoded->begin(), decoded->end(), '\0');
    return credentials;
}

} // namespace vq::http
