#include "server/server_settings.h"

#include <cmath>

namespace vq::server {

std::string trimControl(std::string_view text)
{
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

int qualityFromSpin(double value)
{
    if (std::isnan(value))
        return 90;
    if (value >= 100.0)
        return 100;
    if (value < 2.0)
        return 1;
    return static_cast<int>(std::trunc(value));
}

ServerSettings makeServerSettings(bool authOn, std::string_view user, std::string_view password,
                                  bool serverEnabled, double qualitySpinValue)
{
    ServerSettings s;
    s.authOn = authOn;
    s.user = trimControl(user);
    s.password = trimControl(password);
    s.serverEnabled = serverEnabled;
    s.quality = qualityFromSpin(qualitySpinValue);
    return s;
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const unsigned cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        diff |= ca ^ cb;
    }
    return diff == 0;
}

} // namespace vq::server
