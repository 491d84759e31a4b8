#include "album/sound_track.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include "platform/video/avi_audio.h"

namespace vq::album {
namespace {

class QtSoundTrack final : public SoundTrack {
public:
    QtSoundTrack(const QAudioDevice &device, const QAudioFormat &format, QByteArray pcm, int bytesPerFrame)
        : sink_(device, format), pcm_(std::move(pcm)), buffer_(&pcm_), bytesPerFrame_(bytesPerFrame),
          bytesPerSecond_(format.sampleRate() * qint64{bytesPerFrame})
    {
        buffer_.open(QIODevice::ReadOnly);
    }
    ~QtSoundTrack() override { sink_.stop(); }

    void start(qint64 fromMs) override
    {
        sink_.stop();
        qint64 offset = fromMs * bytesPerSecond_ / 1000;
        offset -= offset % bytesPerFrame_;
        if (offset >= pcm_.size())
            return;
        buffer_.seek(offset);
        sink_.start(&buffer_);
    }
    void stop() override { sink_.stop(); }

private:
    QAudioSink sink_;
    QByteArray pcm_;
    QBuffer buffer_;
    int bytesPerFrame_;
    qint64 bytesPerSecond_;
};

} // namespace

std::unique_ptr<SoundTrack> SoundTrack::open(const QString &path)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    std::optional<vq::video::PcmTrack> track = vq::video::readAviPcm(path.toStdString());
    if (!track)
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(track->sampleRate);
    format.setChannelCount(track->channels);
    format.setSampleFormat(track->bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return nullptr;
    QByteArray pcm(reinterpret_cast<const char *>(track->data.data()), static_cast<qsizetype>(track->data.size()));
    return std::make_unique<QtSoundTrack>(device, format, std::move(pcm), track->bytesPerFrame());
}

} // namespace vq::album
