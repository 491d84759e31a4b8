#pragma once
// The network half of one FTP upload: close a left-over connection, connect, log in, change to
// the folder, store the picture under a temporary name and shift the numbered names so that the
// last N uploads stay on the server, number 1 being the newest.
#include "platform/ftp/ftp_client.h"
#include "publishing/ftp_settings.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace vq::publishing {

enum class UploadResult {
    Uploaded = 1,
    Skipped,          // the gate or the schedule said no; nothing was done
    PictureFailed,    // "Assign jpg failed" / "Save bitmap failed"
    LastShotFailed,   // "Assign bitmap failed"
    InvalidSettings,  // "Invalid FTP file name or folder" / "Invalid FTP user name or password"
    DisconnectFailed, // "FTP disconnection failed"
    ConnectFailed,    // "FTP connection failed"
    LoginFailed,      // "FTP error is: ..."; the picture server is to be switched off
    PutFailed,        // "Ftp put file failed"; the connection stays open for the next step
    UploadFailed,     // "Ftp upload failed" (anything else); the connection stays open
    Aborted,          // cancelled by shut-down; nothing reported
};

/// Where the step's reports go, in the order it makes them.
class UploadReports {
public:
    virtual ~UploadReports() = default;
    virtual void log(const QString &text) = 0;
    virtual void status(const QString &text) = 0;
    /// A login failed: the picture server must be switched off (before the "FTP error is: " line).
    virtual void switchOffPictureServer() = 0;
};

/// Everything the network half needs, taken on the main thread.
struct UploadJob {
    FtpSettings settings;
    std::shared_ptr<const std::vector<std::uint8_t>> picture; // complete JPEG or BMP file
};

/// Runs the network half on the calling thread. Never throws.
UploadResult runUpload(ftp::Client &client, const UploadJob &job, UploadReports &reports);

/// The text after "FTP error is: " for a failed login: line breaks and other control characters
/// become blanks, at most 256 characters, plus " User name or password is not valid." when the
/// text says "cannot log in".
QString loginFailureText(const std::string &message);

} // namespace vq::publishing
