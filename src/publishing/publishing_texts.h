#pragma once
// The fixed texts of the publishing steps, as users read them in the error history and the
// status bar.

namespace vq::publishing::texts {

inline constexpr char kFtpUploadFailed[] = "Ftp upload failed";
inline constexpr char kAssignJpgFailed[] = "Assign jpg failed";
inline constexpr char kSaveBitmapFailed[] = "Save bitmap failed";
inline constexpr char kAssignBitmapFailed[] = "Assign bitmap failed";
inline constexpr char kFtpDisconnectionFailed[] = "FTP disconnection failed";
inline constexpr char kFtpConnectionFailed[] = "FTP connection failed";
inline constexpr char kFtpErrorIs[] = "FTP error is: ";
inline constexpr char kInvalidLoginSuffix[] = " User name or password is not valid.";
inline constexpr char kTargetFolderNotFound[] = "Target FTP folder not found";
inline constexpr char kList1Failed[] = "1 Ftp list failed";
inline constexpr char kDelete1Failed[] = "1 Ftp delete file failed";
inline constexpr char kRename1Failed[] = "1 Ftp rename failed";
inline constexpr char kList2Failed[] = "2 Ftp list failed";
inline constexpr char kDelete2Failed[] = "2 Ftp delete file failed";
inline constexpr char kFtpPutFileFailed[] = "Ftp put file failed";
inline constexpr char kInvalidFtpName[] = "Invalid FTP file name or folder";
inline constexpr char kInvalidFtpLogin[] = "Invalid FTP user name or password";

inline constexpr char kSavePictureFailed[] = "Save picture failed";
inline constexpr char kSaveLocallyFailed[] = "Save locally failed";
inline constexpr char kAssignLastSavedFailed[] = "Assign last saved image failed";
inline constexpr char kInvalidPictureName[] = "Invalid picture file name";

} // namespace vq::publishing::texts
