#pragma once
// Capture-now: a publishing timer is asked to tick at once. Its flag goes up, its interval
// becomes 1 ms and the normal interval is kept aside; the tick clears the flag and puts the
// normal interval back. Works on any timer with interval(), setInterval() and setEnabled()
// (AppTimer in the program).

namespace vq::capture {

inline constexpr int kCaptureNowIntervalMs = 1;

/// Main thread. A request while one is pending keeps the saved interval: 1 is never saved.
template <class Timer>
void requestCaptureNow(Timer &timer, bool &flag, int &savedInterval)
{
    flag = true;
    if (timer.interval() != kCaptureNowIntervalMs)
        savedInterval = timer.interval();
    timer.setInterval(kCaptureNowIntervalMs);
    timer.setEnabled(true);
}

/// Main thread, in the timer's tick: the request is served. Returns whether one was pending.
/// A saved interval of 0 or 1 (nothing saved yet) leaves the interval alone.
template <class Timer>
bool endCaptureNow(Timer &timer, bool &flag, int savedInterval)
{
    const bool pending = flag;
    flag = false;
    if (timer.interval() == kCaptureNowIntervalMs && savedInterval > kCaptureNowIntervalMs)
        timer.setInterval(savedInterval);
    return pending;
}

/// The targets of the "Image" action: FTP only while it is enabled, local saving always (the
/// save decides what a capture-now saves).
template <class Timer>
struct CaptureNowTargets {
    Timer &ftpTimer;
    bool &ftpCaptureNow;
    int &savedFtpInterval;
    Timer &localTimer;
    bool &localCaptureNow;
    int &savedLocalInterval;
};

template <class Timer>
void captureImageNow(const CaptureNowTargets<Timer> &t, bool ftpEnabled)
{
    if (ftpEnabled) {
        requestCaptureNow(t.ftpTimer, t.ftpCaptureNow, t.savedFtpInterval);
    } else {
        t.ftpCaptureNow = true;
    }
    requestCaptureNow(t.localTimer, t.localCaptureNow, t.savedLocalInterval);
}

} // namespace vq::capture
