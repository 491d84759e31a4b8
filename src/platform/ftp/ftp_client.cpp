#include "platform/ftp/ftp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace vq::ftp {

namespace {

using SteadyClock = std::chrono::steady_clock;
using Deadline = std::optional<SteadyClock::time_point>; // none: wait as long as the system does

constexpr std::size_t kMaxLine = 8192;
constexpr int kMaxReplyLines = 1000;
constexpr std::size_t kMaxListing = 16u << 20;
constexpr std::size_t kSendChunk = 64u << 10;

Deadline after(std::optional<std::chrono::milliseconds> span)
{
    if (!span)
        return std::nullopt;
    return SteadyClock::now() + *span;
}

int pollMillis(const Deadline &deadline)
{
    if (!deadline)
        return -1;
    const auto left = *deadline - SteadyClock::now();
    if (left <= SteadyClock::duration::zero())
        return 0;
    // Round up so that poll never returns just before the deadline.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 1 << 30));
}

[[noreturn]] void failSystem(int error)
{
    throw Failure(FailKind::Network, std::strerror(error));
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

/// Waits for `events` on `fd` (or only for the token when fd < 0); returns the revents.
short waitFor(int fd, short events, const Deadline &deadline, const CancelToken &token)
{
    for (;;) {
        pollfd fds[2] = {{token.fd(), POLLIN, 0}, {fd, events, 0}};
        const int n = ::poll(fds, fd >= 0 ? 2 : 1, pollMillis(deadline));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failSystem(errno);
        }
        if (fds[0].revents != 0)
            throw Failure(FailKind::Aborted, "Aborted");
        if (n > 0 && fds[1].revents != 0)
            return fds[1].revents;
        if (deadline && SteadyClock::now() >= *deadline)
            throw Failure(FailKind::Timeout, "Timed out");
    }
}

void sendAll(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds idle,
             const CancelToken &token)
{
    std::size_t sent = 0;
    Deadline deadline = SteadyClock::now() + idle;
    while (sent < bytes.size()) {
        const std::size_t chunk = std::min(kSendChunk, bytes.size() - sent);
        const ssize_t n = ::send(fd, bytes.data() + sent, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            deadline = SteadyClock::now() + idle;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            failSystem(errno);
        waitFor(fd, POLLOUT, deadline, token);
    }
}

bool containsLineBreak(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

/// Name resolution cannot be cancelled, so it runs in a detached thread that shares its result
/// with the caller; a caller that gives up leaves the thread to finish on its own.
struct Resolution {
    Fd done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::mutex mutex;
    int status = EAI_AGAIN;
    addrinfo *result = nullptr;
    ~Resolution()
    {
        if (result)
            ::freeaddrinfo(result);
    }
};

std::shared_ptr<Resolution> resolve(const std::string &host, std::uint16_t port,
                                    const Deadline &deadline, const CancelToken &token)
{
    auto state = std::make_shared<Resolution>();
    if (!state->done.valid())
        failSystem(errno);
    std::thread([state, host, service = std::to_string(port)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo *result = nullptr;
        const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        {
            std::lock_guard lock(state->mutex);
            state->status = status;
            state->result = result;
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(state->done.get(), &one, sizeof one);
    }).detach();
    waitFor(state->done.get(), POLLIN, deadline, token);
    std::lock_guard lock(state->mutex);
    if (state->status != 0 || !state->result)
        throw Failure(FailKind::Network, ::gai_strerror(state->status));
    return state;
}

/// Connects a non-blocking socket to one address; throws on failure.
Fd connectTo(const sockaddr *address, socklen_t length, const Deadline &deadline,
             const CancelToken &token)
{
    Fd fd(::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        failSystem(errno);
    if (::connect(fd.get(), address, length) < 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            failSystem(errno);
        waitFor(fd.get(), POLLOUT, deadline, token);
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) < 0)
            failSystem(errno);
        if (error != 0)
            failSystem(error);
    }
    return fd;
}

void setPort(sockaddr_storage &address, std::uint16_t port)
{
    if (address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6 &>(address).sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in &>(address).sin_port = htons(port);
}

std::uint16_t portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
}

bool sameHost(const sockaddr_storage &a, const sockaddr_storage &b)
{
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6 &>(a).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6 &>(b).sin6_addr,
                           sizeof(in6_addr)) == 0;
    return reinterpret_cast<const sockaddr_in &>(a).sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in &>(b).sin_addr.s_addr;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<std::string> splitLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

class SocketClient final : public Client {
public:
    SocketClient(CancelToken &token, TraceFn trace) : token_(token), trace_(std::move(trace)) {}
    ~SocketClient() override { closeAll(); }

    void connect(const std::string &host, std::uint16_t port, const Limits &limits) override
    {
        closeAll();
        limits_ = limits;
        useEpsv_ = false;
        if (host.empty() || containsLineBreak(host))
            throw Failure(FailKind::BadArgument, "Invalid argument");
        const Deadline deadline = after(limits.connect);
        const auto addresses = resolve(host, port, deadline, token_);
        std::optional<Failure> last;
        for (const addrinfo *ai = addresses->result; ai && !control_.valid(); ai = ai->ai_next) {
            try {
                control_ = connectTo(ai->ai_addr, ai->ai_addrlen, deadline, token_);
            } catch (const Failure &failure) {
                if (failure.kind() != FailKind::Network)
                    throw;
                last = failure;
            }
        }
        if (!control_.valid())
            throw last ? *last : Failure(FailKind::Network, std::strerror(ECONNREFUSED));
        guarded([&] {
            socklen_t size = sizeof peer_;
            if (::getpeername(control_.get(), reinterpret_cast<sockaddr *>(&peer_), &size) < 0)
                failSystem(errno);
            size = sizeof local_;
            if (::getsockname(control_.get(), reinterpret_cast<sockaddr *>(&local_), &size) < 0)
                failSystem(errno);
            const Deadline greeting = after(limits.connect ? limits.connect : limits.reply);
            Reply reply = readReply(greeting);
            while (reply.code == 120)
                reply = readReply(greeting);
            expect(reply, {220});
        });
    }

    bool connected() override
    {
        if (!control_.valid())
            return false;
        pollfd fd{control_.get(), POLLIN, 0};
        if (::poll(&fd, 1, 0) == 0 && inbox_.empty())
            return true;
        char byte;
        const ssize_t n = ::recv(control_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && inbox_.empty())
            return true;
        // Closed, broken, or holding a reply nobody asked for (out of step): not usable.
        closeAll();
        return false;
    }

    bool transferring() const override { return transferring_.load(); }
    void setPassive(bool passive) override { passive_ = passive; }
    void setLimits(const Limits &limits) override { limits_ = limits; }

    Reply user(std::string_view name) override
    {
        Reply reply = command("USER", name);
        expect(reply, {230, 331});
        return reply;
    }

    void pass(std::string_view password) override
    {
        expect(command("PASS", password, /*secret=*/true), {230, 202});
    }

    void cwd(std::string_view path) override { expect(command("CWD", path), {200, 250}); }

    std::string pwd() override
    {
        const Reply reply = command("PWD", {});
        expect(reply, {257});
        return parsePwdPath(reply.text);
    }

    void type(char aOrI) override
    {
        if (aOrI != 'A' && aOrI != 'I')
            throw Failure(FailKind::BadArgument, "Invalid argument");
        expect(command("TYPE", std::string_view(&aOrI, 1)), {200});
    }

    void store(std::string_view name, std::span<const std::uint8_t> data) override
    {
        checkArgument(name);
        guarded([&] {
            openData("STOR", name);
            try {
                sendAll(data_.get(), data, limits_.idle, token_);
            } catch (const Failure &failure) {
                if (failure.kind() != FailKind::Network)
                    throw;
                // The server may have dropped the data connection with a reason on the control one.
                data_.reset();
                finishTransfer({226, 250});
                throw;
            }
            ::shutdown(data_.get(), SHUT_WR);
            data_.reset();
            finishTransfer({226, 250});
        });
    }

    std::vector<std::string> nameList(std::string_view mask) override
    {
        return splitLines(receiveListing("NLST", mask));
    }

    std::vector<std::string> list(std::string_view path) override
    {
        return splitLines(receiveListing("LIST", path));
    }

    void remove(std::string_view name) override { expect(command("DELE", name), {250, 200}); }

    void rename(std::string_view from, std::string_view to) override
    {
        checkArgument(to);
        expect(command("RNFR", from), {350});
        expect(command("RNTO", to), {250});
    }

    void noop() override { expect(command("NOOP", {}), {200}); }

    void abortTransfer() override
    {
        requireConnected();
        guarded([&] {
            sendLine("ABOR", {});
            data_.reset();
            transferring_ = false;
            // A 426 for the broken transfer may come before the 225/226 for the ABOR itself.
            for (int i = 0; i < 4; ++i) {
                const Reply reply = readReply(after(limits_.reply));
                if (reply.code == 225 || reply.code == 226)
                    return;
                if (reply.code >= 500)
                    throw Failure(FailKind::Refused, reply.text, reply.code);
            }
            throw Failure(FailKind::Protocol, "Protocol error");
        });
    }

    void quit() override
    {
        if (!control_.valid())
            return;
        try {
            sendLine("QUIT", {});
            readReply(after(limits_.reply));
        } catch (...) {
            closeAll();
            throw;
        }
        closeAll();
    }

    void close() override { closeAll(); }

private:
    void closeAll()
    {
        data_.reset();
        listener_.reset();
        control_.reset();
        inbox_.clear();
        transferring_ = false;
    }

    /// Runs `body`; a failure that leaves the dialogue out of step closes the connection.
    template <typename Body>
    void guarded(Body &&body)
    {
        try {
            body();
        } catch (const Failure &failure) {
            switch (failure.kind()) {
            case FailKind::Timeout:
            case FailKind::Closed:
            case FailKind::Network:
            case FailKind::Protocol:
                closeAll();
                break;
            case FailKind::Refused:
                data_.reset();
                listener_.reset();
                transferring_ = false;
                if (failure.code() == 421)
                    closeAll();
                break;
            case FailKind::Aborted:
            case FailKind::BadArgument:
                break;
            }
            throw;
        }
    }

    void requireConnected() const
    {
        if (!control_.valid())
            throw Failure(FailKind::Closed, "Connection closed");
    }

    static void checkArgument(std::string_view argument)
    {
        if (containsLineBreak(argument))
            throw Failure(FailKind::BadArgument, "Invalid argument");
    }

    static void expect(const Reply &reply, std::initializer_list<int> codes)
    {
        if (std::find(codes.begin(), codes.end(), reply.code) == codes.end())
            throw Failure(FailKind::Refused, reply.text, reply.code);
    }

    /// A command without an argument goes out alone; one with an argument keeps its blank even
    /// when the argument is empty ("PASS " for an empty password).
    void sendLine(std::string_view verb, std::optional<std::string_view> argument, bool secret = false)
    {
        std::string line(verb);
        if (argument) {
            line += ' ';
            line += *argument;
        }
        if (trace_)
            trace_("-> " + (secret ? std::string(verb) + " ****" : line));
        line += "\r\n";
        sendAll(control_.get(),
                std::span(reinterpret_cast<const std::uint8_t *>(line.data()), line.size()),
                limits_.reply, token_);
    }

    Reply command(std::string_view verb, std::optional<std::string_view> argument, bool secret = false)
    {
        checkArgument(argument.value_or(std::string_view()));
        requireConnected();
        Reply reply;
        guarded([&] {
            // Sending and the whole reply share one deadline.
            const Deadline deadline = after(limits_.reply);
            sendLine(verb, argument, secret);
            reply = readReply(deadline);
        });
        if (reply.code == 421) {
            closeAll();
            throw Failure(FailKind::Refused, reply.text, reply.code);
        }
        return reply;
    }

    std::string readLine(const Deadline &deadline)
    {
        for (;;) {
            const std::size_t end = inbox_.find('\n');
            if (end != std::string::npos) {
                if (end > kMaxLine)
                    throw Failure(FailKind::Protocol, "Protocol error");
                std::string line = inbox_.substr(0, end);
                inbox_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return line;
            }
            if (inbox_.size() > kMaxLine)
                throw Failure(FailKind::Protocol, "Protocol error");
            char buffer[4096];
            const ssize_t n = ::recv(control_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                inbox_.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0)
                throw Failure(FailKind::Closed, "Connection closed");
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                failSystem(errno);
            waitFor(control_.get(), POLLIN, deadline, token_);
        }
    }

    Reply readReply(const Deadline &deadline)
    {
        requireConnected();
        const std::string first = readLine(deadline);
        if (first.size() < 3 || !isDigit(first[0]) || !isDigit(first[1]) || !isDigit(first[2]) ||
            first[0] < '1' || first[0] > '5' || (first.size() > 3 && first[3] != ' ' && first[3] != '-'))
            throw Failure(FailKind::Protocol, "Protocol error");
        Reply reply;
        reply.code = std::stoi(first.substr(0, 3));
        reply.text = first.size() > 4 ? first.substr(4) : std::string();
        if (first.size() > 3 && first[3] == '-') {
            const std::string_view code(first.data(), 3);
            for (int lines = 1;; ++lines) {
                if (lines >= kMaxReplyLines)
                    throw Failure(FailKind::Protocol, "Protocol error");
                const std::string line = readLine(deadline);
                const bool ownCode = line.compare(0, 3, code) == 0;
                reply.text += "\r\n";
                if (ownCode && (line.size() == 3 || line[3] == ' ')) {
                    reply.text += line.size() > 4 ? line.substr(4) : std::string();
                    break;
                }
                reply.text += ownCode && line.size() > 3 && line[3] == '-' ? line.substr(4) : line;
            }
        }
        if (trace_)
            trace_("<- " + std::to_string(reply.code) + ' ' + reply.text);
        return reply;
    }

    /// Sets up the data connection for `verb` and waits for its preliminary reply.
    void openData(std::string_view verb, std::string_view argument)
    {
        checkArgument(argument);
        requireConnected();
        data_.reset();
        listener_.reset();
        if (passive_) {
            const std::uint16_t port = passivePort();
            sockaddr_storage address = peer_;
            setPort(address, port);
            data_ = connectTo(reinterpret_cast<const sockaddr *>(&address),
                              address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in),
                              after(limits_.reply), token_);
            const Reply reply = command(verb, argument);
            expectPreliminary(reply);
            transferring_ = true;
            return;
        }
        listenActive();
        const Deadline deadline = after(limits_.reply);
        sendLine(verb, argument);
        bool preliminary = false;
        while (!data_.valid()) {
            // The server may connect before or after its 150; a refusal on the control
            // connection ends the wait.
            pollfd fds[3] = {{token_.fd(), POLLIN, 0}, {listener_.get(), POLLIN, 0},
                             {control_.get(), POLLIN, 0}};
            const int n = ::poll(fds, 3, inbox_.empty() ? pollMillis(deadline) : 0);
            if (n < 0 && errno != EINTR)
                failSystem(errno);
            if (fds[0].revents)
                throw Failure(FailKind::Aborted, "Aborted");
            if (!preliminary && (!inbox_.empty() || fds[2].revents)) {
                expectPreliminary(readReply(deadline));
                preliminary = true;
                transferring_ = true;
            }
            if (fds[1].revents)
                acceptData();
            if (n == 0 && inbox_.empty() && deadline && SteadyClock::now() >= *deadline)
                throw Failure(FailKind::Timeout, "Timed out");
        }
        listener_.reset();
        if (!preliminary)
            expectPreliminary(readReply(deadline));
        transferring_ = true;
    }

    void expectPreliminary(const Reply &reply)
    {
        if (reply.code >= 100 && reply.code < 200)
            return;
        if (reply.code >= 400)
            throw Failure(FailKind::Refused, reply.text, reply.code);
        throw Failure(FailKind::Protocol, "Protocol error");
    }

    std::uint16_t passivePort()
    {
        if (!useEpsv_ && peer_.ss_family == AF_INET) {
            const Reply reply = command("PASV", {});
            if (reply.code == 227) {
                if (auto port = parsePasvPort(reply.text))
                    return *port;
                throw Failure(FailKind::Protocol, "Protocol error");
            }
            if (reply.code != 500 && reply.code != 502)
                throw Failure(FailKind::Refused, reply.text, reply.code);
            useEpsv_ = true;
        }
        const Reply reply = command("EPSV", {});
        expect(reply, {229});
        if (auto port = parseEpsvPort(reply.text))
            return *port;
        throw Failure(FailKind::Protocol, "Protocol error");
    }

    void listenActive()
    {
        sockaddr_storage address = local_;
        setPort(address, 0);
        const socklen_t length =
            address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        listener_ = Fd(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!listener_.valid() || ::bind(listener_.get(), reinterpret_cast<sockaddr *>(&address), length) < 0 ||
            ::listen(listener_.get(), 1) < 0)
            failSystem(errno);
        socklen_t size = sizeof address;
        if (::getsockname(listener_.get(), reinterpret_cast<sockaddr *>(&address), &size) < 0)
            failSystem(errno);
        const std::uint16_t port = portOf(address);
        char host[INET6_ADDRSTRLEN] = {};
        std::string line;
        if (address.ss_family == AF_INET6) {
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6 &>(address).sin6_addr, host, sizeof host);
            line = "|2|" + std::string(host) + '|' + std::to_string(port) + '|';
            expect(command("EPRT", line), {200});
        } else {
            const auto *ip = reinterpret_cast<const std::uint8_t *>(
                &reinterpret_cast<sockaddr_in &>(address).sin_addr.s_addr);
            for (int i = 0; i < 4; ++i)
                line += std::to_string(ip[i]) + ',';
            line += std::to_string(port >> 8) + ',' + std::to_string(port & 0xFF);
            expect(command("PORT", line), {200});
        }
    }

    void acceptData()
    {
        sockaddr_storage from{};
        socklen_t size = sizeof from;
        Fd fd(::accept4(listener_.get(), reinterpret_cast<sockaddr *>(&from), &size,
                        SOCK_NONBLOCK | SOCK_CLOEXEC));
        // Only the server may connect; anyone else is turned away and the wait goes on.
        if (fd.valid() && sameHost(from, peer_))
            data_ = std::move(fd);
    }

    void finishTransfer(std::initializer_list<int> codes)
    {
        const Reply reply = readReply(after(limits_.reply));
        transferring_ = false;
        expect(reply, codes);
    }

    std::string receiveListing(std::string_view verb, std::string_view argument)
    {
        checkArgument(argument);
        std::string bytes;
        guarded([&] {
            openData(verb, argument);
            Deadline deadline = SteadyClock::now() + limits_.idle;
            for (;;) {
                char buffer[16384];
                const ssize_t n = ::recv(data_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) {
                    bytes.append(buffer, static_cast<std::size_t>(n));
                    if (bytes.size() > kMaxListing)
                        throw Failure(FailKind::Protocol, "Protocol error");
                    deadline = SteadyClock::now() + limits_.idle;
                    continue;
                }
                if (n == 0)
                    break;
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    failSystem(errno);
                waitFor(data_.get(), POLLIN, deadline, token_);
            }
            data_.reset();
            finishTransfer({226, 250});
        });
        return bytes;
    }

    CancelToken &token_;
    TraceFn trace_;
    Limits limits_;
    bool passive_ = false;
    bool useEpsv_ = false;
    Fd control_;
    Fd data_;
    Fd listener_;
    std::string inbox_;
    sockaddr_storage peer_{};
    sockaddr_storage local_{};
    std::atomic<bool> transferring_{false};
};

} // namespace

CancelToken::CancelToken() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

CancelToken::~CancelToken()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void CancelToken::cancel()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

void CancelToken::reset()
{
    std::uint64_t value;
    [[maybe_unused]] ssize_t n = ::read(fd_, &value, sizeof value);
}

bool CancelToken::cancelled() const
{
    pollfd fd{fd_, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
}

std::unique_ptr<Client> makeSocketClient(CancelToken &token, TraceFn trace)
{
    return std::make_unique<SocketClient>(token, std::move(trace));
}

std::optional<std::uint16_t> parsePasvPort(std::string_view text)
{
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (!isDigit(text[start]) || (start > 0 && isDigit(text[start - 1])))
            continue;
        int numbers[6];
        std::size_t pos = start;
        int count = 0;
        while (count < 6) {
            int value = 0;
            std::size_t digits = 0;
            while (pos < text.size() && isDigit(text[pos]) && digits < 4) {
                value = value * 10 + (text[pos] - '0');
                ++pos;
                ++digits;
            }
            if (digits == 0 || digits > 3 || value > 255)
                break;
            numbers[count++] = value;
            if (count < 6) {
                if (pos >= text.size() || text[pos] != ',')
                    break;
                ++pos;
            }
        }
        if (count == 6 && (pos >= text.size() || !isDigit(text[pos]))) {
            const int port = numbers[4] * 256 + numbers[5];
            if (port == 0)
                return std::nullopt;
            return static_cast<std::uint16_t>(port);
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> parseEpsvPort(std::string_view text)
{
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos || open + 4 >= text.size())
        return std::nullopt;
    const char d = text[open + 1];
    if (d < 33 || d > 126 || isDigit(d) || text[open + 2] != d || text[open + 3] != d)
        return std::nullopt;
    std::size_t pos = open + 4;
    long port = 0;
    std::size_t digits = 0;
    while (pos < text.size() && isDigit(text[pos]) && digits < 6) {
        port = port * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0 || port < 1 || port > 65535 || pos + 1 >= text.size() ||
        text[pos] != d || text[pos + 1] != ')')
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

std::string parsePwdPath(std::string_view text)
{
    const std::size_t open = text.find('"');
    if (open == std::string_view::npos) {
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            return {};
        const auto last = text.find_last_not_of(" \t");
        return std::string(text.substr(first, last - first + 1));
    }
    std::string path;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                path += '"';
                ++i;
                continue;
            }
            break;
        }
        path += text[i];
    }
    return path;
}

} // namespace vq::ftp
