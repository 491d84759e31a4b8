#pragma once
// An in-memory FTP session for the upload step: one folder of files, the commands as the wire
// would see them, and a fault at a chosen command.
#include "platform/ftp/ftp_client.h"

#include <fnmatch.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vq::test {

class FakeFtpClient final : public ftp::Client {
public:
    enum class Fault { None, Refused, Closed, Timeout, PartialStore };

    std::map<std::string, std::string> files;
    std::set<std::string> missingFolders;
    bool renameReplaces = true; // RNTO onto an existing name replaces it, else 553
    bool userLogsIn = false;    // USER answered with 230
    std::vector<std::string> wire;

    void failAt(int index, Fault fault)
    {
        failIndex_ = index;
        fault_ = fault;
    }
    void clearFault() { failAt(-1, Fault::None); }

    void connect(const std::string &host, std::uint16_t port, const ftp::Limits &) override
    {
        lastHost = host;
        lastPort = port;
        dead_ = false;
        step("connect");
        connected_ = true;
    }
    bool connected() override { return connected_ && !dead_; }
    bool transferring() const override { return false; }
    void setPassive(bool) override {}
    void setLimits(const ftp::Limits &) override {}
    ftp::Reply user(std::string_view name) override
    {
        step("USER " + std::string(name));
        return {userLogsIn ? 230 : 331, "ok"};
    }
    void pass(std::string_view password) override
    {
        step("PASS ****", 530, "Login incorrect.");
        if (password != acceptedPassword)
            throw ftp::Failure(ftp::FailKind::Refused, passRefusal, 530);
    }
    void cwd(std::string_view path) override
    {
        step("CWD " + std::string(path));
        if (missingFolders.count(std::string(path)))
            throw ftp::Failure(ftp::FailKind::Refused, "No such directory.", 550);
        folder_ = std::string(path);
    }
    std::string pwd() override
    {
        step("PWD");
        return folder_;
    }
    void type(char aOrI) override { step(std::string("TYPE ") + aOrI); }
    void store(std::string_view name, std::span<const std::uint8_t> data) override
    {
        const std::string bytes(reinterpret_cast<const char *>(data.data()), data.size());
        if (static_cast<int>(wire.size()) == failIndex_ && fault_ == Fault::PartialStore) {
            wire.push_back("STOR " + std::string(name));
            files[std::string(name)] = bytes.substr(0, bytes.size() / 2);
            dead_ = true;
            throw ftp::Failure(ftp::FailKind::Closed, "Connection closed");
        }
        step("STOR " + std::string(name));
        files[std::string(name)] = bytes;
    }
    std::vector<std::string> nameList(std::string_view mask) override
    {
        step("NLST " + std::string(mask));
        std::vector<std::string> names;
        const std::string pattern(mask.empty() ? "*" : mask);
        for (const auto &[name, bytes] : files)
            if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
                names.push_back(name);
        return names;
    }
    std::vector<std::string> list(std::string_view path) override { return nameList(path); }
    void remove(std::string_view name) override
    {
        step("DELE " + std::string(name));
        if (!files.erase(std::string(name)))
            throw ftp::Failure(ftp::FailKind::Refused, "No such file.", 550);
    }
    void rename(std::string_view from, std::string_view to) override
    {
        step("RNFR " + std::string(from));
        auto it = files.find(std::string(from));
        if (it == files.end())
            throw ftp::Failure(ftp::FailKind::Refused, "No such file.", 550);
        step("RNTO " + std::string(to));
        if (!renameReplaces && files.count(std::string(to)))
            throw ftp::Failure(ftp::FailKind::Refused, "File exists.", 553);
        std::string bytes = std::move(it->second);
        files.erase(it);
        files[std::string(to)] = std::move(bytes);
    }
    void noop() override { step("NOOP"); }
    void abortTransfer() override { step("ABOR"); }
    void quit() override
    {
        step("QUIT");
        connected_ = false;
    }
    void close() override { connected_ = false; }

    std::string acceptedPassword = "secret";
    std::string passRefusal = "Login incorrect.";
    std::string lastHost;
    std::uint16_t lastPort = 0;

private:
    void step(const std::string &command, int refusedCode = 550, const char *refusedText = "Refused.")
    {
        const int index = static_cast<int>(wire.size());
        wire.push_back(command);
        if (dead_)
            throw ftp::Failure(ftp::FailKind::Closed, "Connection closed");
        if (index != failIndex_)
            return;
        switch (fault_) {
        case Fault::None:
            return;
        case Fault::Refused:
        case Fault::PartialStore: // only a STOR can be partial; elsewhere it is a refusal
            throw ftp::Failure(ftp::FailKind::Refused, refusedText, refusedCode);
        case Fault::Closed:
            dead_ = true;
            throw ftp::Failure(ftp::FailKind::Closed, "Connection closed");
        case Fault::Timeout:
            dead_ = true;
            throw ftp::Failure(ftp::FailKind::Timeout, "Timed out");
        }
    }

    int failIndex_ = -1;
    Fault fault_ = Fault::None;
    bool connected_ = false;
    bool dead_ = false;
    std::string folder_ = "/";
};

} // namespace vq::test
