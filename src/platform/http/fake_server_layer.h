#pragma once
// A scripted server layer for tests: start results are taken in order, calls are recorded, and the
// callbacks are kept so a test can drive connect, request and disconnect itself.
#include <deque>
#include <vector>

#include "platform/http/http_server_layer.h"

namespace vq::http {

class FakeServerLayer final : public HttpServerLayer {
public:
    StartResult start(std::uint16_t port, const ServerConfig &config, Callbacks callbacks) override
    {
        stop();
        starts.push_back(port);
        config_ = config;
        callbacks_ = std::move(callbacks);
        StartResult result = StartResult::Listening;
        if (!script.empty()) {
            result = script.front();
            script.pop_front();
        }
        listening_ = result == StartResult::Listening;
        port_ = listening_ ? port : 0;
        return result;
    }
    void stop() override
    {
        ++stops;
        listening_ = false;
        port_ = 0;
    }
    bool listening() const override { return listening_; }
    std::uint16_t port() const override { return port_; }
    int lastError() const override { return 0; }

    const Callbacks &callbacks() const { return callbacks_; }
    const ServerConfig &config() const { return config_; }

    std::deque<StartResult> script;
    std::vector<std::uint16_t> starts;
    int stops = 0;

private:
    Callbacks callbacks_;
    ServerConfig config_;
    bool listening_ = false;
    std::uint16_t port_ = 0;
};

} // namespace vq::http
