#pragma once
// The options that connection threads need, copied by the main thread whenever one changes.
#include <string>
#include <string_view>

namespace vq::server {

struct ServerSettings {
    bool authOn = false;
    std::string user;      ///< trimmed
    std::string password;  ///< trimmed
    bool serverEnabled = false;
    int quality = 90;      ///< 1..100
};

/// Removes every character up to 0x20 at both ends, as the option texts have always been trimmed.
std::string trimControl(std::string_view text);

/// The "Jpeg Quality" spin value: truncated toward zero, clamped to 1..100 (90 when not a number).
int qualityFromSpin(double value);

ServerSettings makeServerSettings(bool authOn, std::string_view user, std::string_view password,
                                  bool serverEnabled, double qualitySpinValue);

/// Equal texts, in a time that depends only on their lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace vq::server
