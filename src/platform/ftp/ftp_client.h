#pragma once
// A small RFC 959 client on POSIX sockets. Every wait (name resolution, connect, each reply, each
// data transfer) is bounded by a deadline and watches a cancel token, so a silent server ends in a
// time-out and never in a hang.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vq::ftp {

/// One reply: its code and its text, each line without its code, lines joined by "\r\n".
struct Reply {
    int code = 0;
    std::string text;
};

enum class FailKind { Refused, Timeout, Closed, Network, Aborted, BadArgument, Protocol };

/// Every client call fails with this. what(): the reply text for Refused, else a fixed text
/// ("Timed out", "Connection closed", the system's error text, "Aborted", "Invalid argument",
/// "Protocol error"). It never carries the password.
class Failure : public std::runtime_error {
public:
    Failure(FailKind kind, const std::string &text, int code = 0)
        : std::runtime_error(text), kind_(kind), code_(code) {}
    FailKind kind() const { return kind_; }
    /// The reply code for Refused, else 0.
    int code() const { return code_; }

private:
    FailKind kind_;
    int code_;
};

/// Time bounds. `connect` covers name resolution and the TCP connect (none: the system's own
/// limit); `reply` is the time from sending a command to its complete reply; `idle` is the longest
/// time a data transfer may make no progress.
struct Limits {
    std::optional<std::chrono::milliseconds> connect = std::chrono::seconds(10);
    std::chrono::milliseconds reply = std::chrono::seconds(10);
    std::chrono::milliseconds idle = std::chrono::seconds(10);
};

/// Cancels a client's waits from any thread. After cancel() the current wait and every later one
/// fail at once with Aborted until reset().
class CancelToken {
public:
    CancelToken();
    ~CancelToken();
    CancelToken(const CancelToken &) = delete;
    CancelToken &operator=(const CancelToken &) = delete;

    /// Any thread.
    void cancel();
    /// Any thread; re-arms the client (for a final ABOR and QUIT after a cancelled step).
    void reset();
    bool cancelled() const;
    /// A descriptor that is readable while cancelled.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

/// Receives one line per command sent ("-> USER name", "-> PASS ****") and per reply
/// ("<- 230 text"). Called on the thread that drives the client.
using TraceFn = std::function<void(std::string_view line)>;

/// The commands an upload needs. One thread drives a client at a time; only the cancel token and
/// transferring() may be used from another thread. A time-out, a lost connection or a malformed
/// reply closes the control connection (a late reply would otherwise answer the next command);
/// every later call then fails with Closed. A refused command keeps the connection.
class Client {
public:
    virtual ~Client() = default;

    /// Opens the control connection and waits for the 220 greeting.
    virtual void connect(const std::string &host, std::uint16_t port, const Limits &limits) = 0;
    /// False also when the server has closed the connection meanwhile.
    virtual bool connected() = 0;
    /// A STOR or listing has its data connection open and awaits its final reply. Any thread.
    virtual bool transferring() const = 0;
    virtual void setPassive(bool passive) = 0;
    virtual void setLimits(const Limits &limits) = 0;

    /// USER; gives 230 (logged in, no password wanted) or 331.
    virtual Reply user(std::string_view name) = 0;
    /// PASS; expects 230. Traced as "PASS ****".
    virtual void pass(std::string_view password) = 0;
    /// CWD; expects 200 or 250.
    virtual void cwd(std::string_view path) = 0;
    /// PWD; expects 257; gives the quoted path (doubled quotes undone).
    virtual std::string pwd() = 0;
    /// TYPE A or TYPE I; expects 200.
    virtual void type(char aOrI) = 0;
    /// STOR over a data connection (PASV/EPSV first when passive, else PORT/EPRT).
    virtual void store(std::string_view name, std::span<const std::uint8_t> data) = 0;
    /// NLST with the mask (none when empty); one name per line of the listing.
    virtual std::vector<std::string> nameList(std::string_view mask) = 0;
    /// LIST of the path (none when empty); the raw lines of the listing.
    virtual std::vector<std::string> list(std::string_view path) = 0;
    /// DELE; expects 250.
    virtual void remove(std::string_view name) = 0;
    /// RNFR (350) then RNTO (250).
    virtual void rename(std::string_view from, std::string_view to) = 0;
    /// NOOP; expects 200.
    virtual void noop() = 0;
    /// ABOR, closes the data connection, reads replies until 225 or 226.
    virtual void abortTransfer() = 0;
    /// QUIT when connected, then closes.
    virtual void quit() = 0;
    /// Closes every connection without a command.
    virtual void close() = 0;
};

/// The socket client. The token must outlive the client.
std::unique_ptr<Client> makeSocketClient(CancelToken &token, TraceFn trace = {});

/// Parses the port of a 227 reply (six numbers, with or without parentheses; the host part is
/// ignored) or of a 229 reply ("(|||port|)" with any delimiter). Null when malformed.
std::optional<std::uint16_t> parsePasvPort(std::string_view text);
std::optional<std::uint16_t> parseEpsvPort(std::string_view text);
/// The path of a 257 reply: the quoted part with doubled quotes undone, else the trimmed text.
std::string parsePwdPath(std::string_view text);

} // namespace vq::ftp
