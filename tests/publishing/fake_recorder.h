#pragma once
// A recorder that writes a small file at the path it is given and reports its end when the test
// says so: a whole video, or a failure that leaves a partial file behind.
#include "capture/video_recorder.h"

#include <fstream>
#include <string>
#include <vector>

namespace vq::publishing::testing {

class FakeRecorder final : public capture::VideoRecorder {
public:
    bool available() const override { return camera; }
    bool start(const QString &path, int seconds, int fps, bool audio) override
    {
        starts.push_back({path.toStdString(), seconds, fps, audio});
        if (!accept || running_)
            return false;
        running_ = true;
        std::ofstream(path.toStdString(), std::ios::binary) << "partial";
        return true;
    }
    bool running() const override { return running_; }
    void cancel() override
    {
        ++cancels;
        if (running_)
            end("partial", false);
    }

    /// The recording ends with a whole file holding `content`.
    void succeed(const std::string &content = "new") { end(content, true); }
    /// The recording ends with a cut-off file.
    void fail() { end("partial", false); }

    struct Start {
        std::string path;
        int seconds, fps;
        bool audio;
    };
    bool camera = true;
    bool accept = true;
    int cancels = 0;
    std::vector<Start> starts;

private:
    void end(const std::string &content, bool ok)
    {
        std::ofstream(starts.back().path, std::ios::binary) << content;
        running_ = false;
        Q_EMIT finished(ok);
    }
    bool running_ = false;
};

} // namespace vq::publishing::testing
