#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/http/http_server_layer.h"

namespace vq::http {
namespace {

// Sealed, so no writer can ever change a body while answers are sending it.
UniqueFd memoryFile(const std::vector<std::uint8_t> &bytes)
{
    UniqueFd fd(::memfd_create("vq-response", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    std::size_t written = 0;
    while (fd.valid() && written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            return {};
        written += static_cast<std::size_t>(n);
    }
    if (fd.valid() &&
        ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return {};
    return fd;
}

} // namespace

SharedBody prepareBody(SharedBytes bytes)
{
    if (!bytes)
        return nullptr;
    auto body = std::make_shared<PreparedBody>();
    body->file = memoryFile(*bytes);
    body->bytes = std::move(bytes);
    return body;
}

} // namespace vq::http
