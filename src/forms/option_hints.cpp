#include "forms/option_hints.h"

#include <QHash>

namespace vq::forms {

namespace {

// Keys are the TagStrings as stored, double blanks and misspellings included. Some texts keep
// the wording users of earlier versions know, spelling included.
constexpr OptionHintEntry kHints[] = {
    // Video Device
    {"Video Device", "Camera driver, picture size and preview rate."},
    {"Select driver", "Select the capture driver of your camera."},
    {"Video Window Size", "Change image size for video preview, ftp upload, http broadcasting and local picture."},
    {"Preview Rate", "Frames per second, balance between preview quality and program resource saving."},
    // Preferences
    {"Preferences", "General program settings."},
    {"Start with Windows", "Start the program with the system. Only remembered here: add the program to your "
                           "desktop's autostart."},
    {"Always on top", "Keep the program window above other windows."},
    {"Minimize on start", "Start the program minimized."},
    {"Show WebCam icon in system tray", "Show the program icon in the system tray. Takes effect at the next start."},
    {"Hide minimized window", "Hide the minimized window from the task bar while the tray icon is shown. Takes "
                              "effect at the next start."},
    {"Charset", "Character set of the caption texts."},
    {"Play  capture sound", "Play a sound when a picture is captured."},
    {"Show Hints", "Disable to increase option table performance."},
    {"Picture Quality", "File format and quality of captured pictures."},
    {"JPEG", "Picture file format for ftp upload, http broadcasting and local picture."},
    {"Jpeg Quality", "Balance between quality and size of a jpeg file."},
    {"Error history", "Write program errors into a log file."},
    {"Log File", "Log file name. Press the button to choose a log file and view it."},
    {"Control size", "Limit the size of the log file."},
    {"Max file size", "Largest size of the log file in kilobytes. The oldest lines are removed first."},
    {"Transparency", "Transparent region around video window."},
    {"Translucent", "Make the program window translucent."},
    {"Transparency value", "Translucency of the program window in percent."},
    // Text Caption
    {"Text Caption", "Text caption drawn into the picture."},
    {"Enable text/text stamp", "Draw the text caption into the picture."},
    {"Enable text/time stamp", "Add the current time to the text caption."},
    {"Text/Text", "Text of the text caption."},
    {"Text Format", "Select time format from list. Input custom time format if no acceptable format is "
                    "available."},
    {"GMTText", "Hours added to the local time shown in the text caption."},
    {"Text placement", "Position of the text caption in the picture."},
    {"Text vertical placement", "Vertical coordinate for text caption."},
    {"Text horisontal placement", "Horizontal coordinate for text caption."},
    {"Font Text Stamp", "Font of the text caption."},
    {"Text Font Size", "Font size of the text caption in points."},
    {"Color Text Stamp", "Color of the text caption."},
    {"Shadow Color Text Stamp", "Shadow color of the text caption. None draws no shadow."},
    // Time Caption
    {"Time Caption", "Time caption drawn into the picture."},
    {"Enable time/time stamp", "Draw the time caption into the picture."},
    {"Enable time/text stamp", "Add a text to the time caption."},
    {"Text/Time", "Text added to the time caption."},
    {"Time Format", "Select time format from list. Input custom time format if no acceptable format is "
                    "available."},
    {"GMTTime", "Hours added to the local time shown in the time caption."},
    {"Time placement", "Position of the time caption in the picture."},
    {"Time vertical placement", "Vertical coordinate for time caption."},
    {"Time horisontal placement", "Horizontal coordinate for time caption."},
    {"Font Time Stamp", "Font of the time caption."},
    {"Time Font Size", "Font size of the time caption in points."},
    {"Color Time Stamp", "Color of the time caption."},
    {"Shadow Color Time Stamp", "Shadow color of the time caption. None draws no shadow."},
    // Watermark
    {"Watermark", "Picture stamped onto the video image."},
    {"Enable picture stamp", "Draw the watermark picture into the picture."},
    {"Picture file", "Watermark picture file: bmp, jpeg, png, gif, tif or ico."},
    {"Picture placement", "Position of the watermark in the picture."},
    {"Picture vertical placement", "Vertical coordinate for watermark picture."},
    {"Picture horisontal placement", "Horizontal coordinate for watermark picture."},
    {"Enable picture transparency", "Draw the watermark partly transparent."},
    {"Picture transperarency", "Transparency of the watermark in percent."},
    // FTP Upload
    {"FTP Upload", "Upload pictures to your web site by ftp."},
    {"EnableFTP", "Enable ftp upload of captured pictures."},
    {"FTPServer", "Name or address of the ftp server."},
    {"FTPUsername", "FTP user name."},
    {"FTPPassword", "FTP user password. Warning: storing password is insecure."},
    {"FTPFolder", "Folder on the ftp server the pictures are uploaded into."},
    {"FTPFileName", "File name of the uploaded picture."},
    {"FTP Interval", "Enable upload cycle. If unchecked, and 'Enable' is checked, only image capture operation "
                     "will cause ftp upload."},
    {"FTPCaptureValue", "Time between two uploads."},
    {"FTPCapturePeriod", "Unit of the upload interval."},
    {"FTPSaveLast", "Number of uploading file increase before specified value. Last uploaded file have first "
                    "number."},
    {"FTP Schedule", "Upload only between the hours and on the days below."},
    {"FTP Schedule From", "Time of day the uploads start."},
    {"FTP Schedule To", "Time of day the uploads stop."},
    {"FTP Monday", "Upload on Mondays."},
    {"FTP Tuesday", "Upload on Tuesdays."},
    {"FTP Wednesday", "Upload on Wednesdays."},
    {"FTP Thursday", "Upload on Thursdays."},
    {"FTP Friday", "Upload on Fridays."},
    {"FTP Saturday", "Upload on Saturdays."},
    {"FTP Sunday", "Upload on Sundays."},
    {"FTPProxy", "FTP proxy server settings."},
    {"FTPProxyName", "Name or address of the ftp proxy server. Leave empty to connect directly."},
    {"FTPProxyPort", "Port of the ftp proxy server."},
    {"FTPAdvanced", "Advanced ftp connection settings."},
    {"FTPPort", "Port of the ftp server, usually 21."},
    {"FTPPassiveMode", "Use passive mode transfers. Check it behind a firewall or router."},
    {"FTPTimeout", "Seconds to wait for the ftp server before giving up."},
    // HTTP Server
    {"HTTP Server", "Broadcast live video to your friends. You need only send them your IP address to input "
                    "into their web browsers."},
    {"Enable HTTP Server", "Enable the built-in web server that broadcasts the live picture."},
    {"Picture Server IP Addresses", "Address of this computer that your friends enter in their browsers."},
    {"HTTP Server Port", "Port of the web server, usually 80."},
    {"Picture Server Server Protection", "Ask viewers for a name and a password."},
    {"Picture Server Name Protection", "Name viewers must enter."},
    {"Picture Server Password  Protection", "Password viewers must enter. Warning: storing password is insecure."},
    {"HTTP Temp Address", "Address to send to your friends for watching the live picture."},
    {"Connections", "Viewers connected to the web server."},
    {"Connections IP", "Addresses of the connected viewers."},
    {"Connections Qty", "Number of connected viewers."},
    // Picture
    {"Picture", "Save pictures on this computer."},
    {"Enable Picture", "Enable saving captured pictures into a local folder."},
    {"Picture Target Folder", "Folder the pictures are saved into."},
    {"Picture FileName", "File name of the saved picture."},
    {"Picture Interval", "Enable video file save cycle. If unchecked, and 'Enable save picture' is checked, only "
                         "image capture operation will cause video file save."},
    {"Picture Value", "Time between two saved pictures."},
    {"Picture Period", "Unit of the save interval."},
    {"Picture  Save Last", "Number of pictures kept. The last saved picture has the first number."},
    {"Picture Schedule", "Save only between the hours and on the days below."},
    {"Picture Schedule From", "Time of day the saving starts."},
    {"Picture Schedule To", "Time of day the saving stops."},
    {"Picture Monday", "Save on Mondays."},
    {"Picture Tuesday", "Save on Tuesdays."},
    {"Picture Wednesday", "Save on Wednesdays."},
    {"Picture Thursday", "Save on Thursdays."},
    {"Picture Friday", "Save on Fridays."},
    {"Picture Saturday", "Save on Saturdays."},
    {"Picture Sunday", "Save on Sundays."},
    // Motion detection
    {"Motion detection", "What the program does when the camera sees motion."},
    {"Enable motion detection", "Watch the live picture for motion."},
    {"Motion detection Upload to FTP", "Upload a picture by ftp when motion detected."},
    {"Motion detection Picture", "Save image when motion detected. 'Eable save picture' option must be checked."},
    {"Motion detection Capture video", "Record a movie when motion detected."},
    {"Motion detection Capture video (sec)", "Length of the recorded movie in seconds."},
    {"Motion detection Target folder", "Folder the motion movies are saved into."},
    {"Motion detection Sensibility", "Motion sensitivity in percent. Higher values report smaller changes as "
                                     "motion."},
    {"Frame Rate", "Frames per second of a recorded movie."},
    {"Capture Audio", "Add audio track to movie(avi) file. Your computer system must have a microphone."},
    // Image Effects (both tables)
    {"Image Effects", "Effects applied to the picture."},
    {"Enable Image Effects", "Apply the effects below to the picture."},
    {"Image Effects Embossed", "Give the picture a raised, embossed look."},
    {"Image Effects Horizontally Flipped", "Flip the image along its Y axis."},
    {"Image Effects Vertically Flipped", "Flip the image along its X axis."},
    {"Image Effects Rotation", "Rotate the picture."},
    {"Rotation Angle", "Rotation angle in degrees."},
    {"Rotation Center X", "Horizontal coordinate of the rotation center. -1 turns around the middle."},
    {"Rotation Center Y", "Vertical coordinate of the rotation center. -1 turns around the middle."},
    {"Image Effects Alpha Blend", "Blend a bitmap into the picture."},
    {"Alpha Blend Amount", "How much of the bitmap shows through, from 1 to 100."},
    {"Alpha Blend Bitmap", "Bitmap file blended into the picture."},
    {"Alpha Blend Transparent", "Determines whether or not to use the upper-left hand corner pixel as a "
                                "transparent color."},
    {"Image Effects Color", "Color mixed into the picture. None leaves the colors as they are."},
    {"Image Effects TintColor", "Color the picture is tinted with. None gives no tint."},
    {"Image Effects Contrast", "Change the contrast of the picture."},
    {"Contrast Value", "Contrast change; negative values lower the contrast."},
    {"Image Effects Gray Scale", "Show the picture in shades of gray."},
    {"Image Effects Inverted", "Show the picture as a negative."},
    {"Image Effects Lightness", "Change the lightness of the picture."},
    {"Lightness Value", "Lightness change; negative values darken the picture."},
    {"Image Effects Saturation", "Change the color saturation of the picture."},
    {"Saturation Value", "Color saturation; lower values give paler colors."},
    {"Image Effects Sharpen", "Sharpen the picture."},
    {"Sharpen Value", "Strength of the sharpening."},
    {"Image Effects Sponge", "Scatter the pixels for a sponge-painted look."},
    {"Sponge Value", "How far the pixels are scattered."},
    {"Image Effects Gaussian Blur", "Blur the picture."},
    {"Gaussian Blur Value", "Strength of the blur."},
    {"Image Effects Wave", "Bend the picture into waves."},
    {"Wave Ratio", "Height of the waves."},
    {"Wave Wrap", "Fill the edges by folding the picture back instead of leaving them white."},
    {"Wave X Div", "Horizontal length of the waves."},
    {"Wave Y Div", "Vertical length of the waves."},
};

const QHash<QString, QString> &hintIndex()
{
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> h;
        for (const OptionHintEntry &e : kHints)
            h.insert(QString::fromLatin1(e.tagString), QString::fromLatin1(e.text));
        return h;
    }();
    return index;
}

} // namespace

std::span<const OptionHintEntry> optionHintTable() { return kHints; }

QString optionHint(const QString &tagString) { return hintIndex().value(tagString); }

} // namespace vq::forms
