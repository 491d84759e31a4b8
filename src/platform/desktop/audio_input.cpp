#include "platform/desktop/audio_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace vq::desktop {

namespace {

// About ten seconds at 48 kHz: a capture thread that stopped taking loses the oldest sound only.
constexpr std::size_t kMaxQueuedSamples = 480000;

class QtAudioInput final : public capture::AudioSource {
public:
    bool start() override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return fail("no audio input device");
        QAudioFormat format = device.preferredFormat();
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (format.sampleRate() <= 0 || !device.isFormatSupported(format))
            return fail("the input takes no 16-bit mono sound");
        source_ = std::make_unique<QAudioSource>(device, format);
        QIODevice *io = source_->start();
        if (!io || source_->error() != QAudio::NoError)
            return fail("the input could not be opened");
        rate_ = format.sampleRate();
        QObject::connect(io, &QIODevice::readyRead, source_.get(), [this, io] { receive(io->readAll()); });
        QObject::connect(source_.get(), &QAudioSource::stateChanged, source_.get(), [this](QAudio::State) {
            if (source_->error() != QAudio::NoError && source_->error() != QAudio::UnderrunError)
                failed_ = true;
        });
        return true;
    }

    int sampleRate() const override { return rate_; }

    bool take(std::vector<std::int16_t> &out) override
    {
        std::lock_guard lock(mutex_);
        out.insert(out.end(), queue_.begin(), queue_.end());
        queue_.clear();
        return !failed_;
    }

    void stop() override
    {
        stopped_ = true;
        if (source_)
            QMetaObject::invokeMethod(source_.get(), [source = source_.get()] { source->stop(); }, Qt::QueuedConnection);
    }

    std::string error() const override { return failed_ ? std::string("the input failed") : error_; }

private:
    bool fail(std::string why)
    {
        error_ = std::move(why);
        source_.reset();
        return false;
    }

    void receive(const QByteArray &bytes)
    {
        if (stopped_)
            return;
        std::lock_guard lock(mutex_);
        // A sample may be split between two reads.
        pending_.append(bytes);
        const qsizetype whole = pending_.size() / 2 * 2;
        for (qsizetype i = 0; i < whole; i += 2) {
            std::int16_t sample;
            std::memcpy(&sample, pending_.constData() + i, 2);
            queue_.push_back(sample);
        }
        pending_.remove(0, whole);
        while (queue_.size() > kMaxQueuedSamples)
            queue_.pop_front();
    }

    std::unique_ptr<QAudioSource> source_;
    int rate_ = 0;
    std::string error_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::deque<std::int16_t> queue_;
    QByteArray pending_;
};

} // namespace

capture::AudioSourceFactory defaultAudioInput()
{
    return []() -> std::unique_ptr<capture::AudioSource> {
        if (QMediaDevices::defaultAudioInput().isNull())
            return nullptr; // no input on this machine: the recording says so
        return std::make_unique<QtAudioInput>();
    };
}

} // namespace vq::desktop
