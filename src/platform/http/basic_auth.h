#pragma once
// The Authorization header of basic authentication, decoded with its lengths kept, so a NUL
// inside a name or password stays visible instead of cutting the text short.
#include <optional>
#include <string_view>

#include "platform/http/http_server_layer.h"

namespace vq::http {

/// "Basic " and base64 of "user:password". Nullopt for another scheme, bad base64 or no ":".
/// The user ends at the first ":"; either part may hold any byte, NUL included.
std::optional<Credentials> parseBasicAuthorization(std::string_view header);

} // namespace vq::http
