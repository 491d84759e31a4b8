#pragma once
// TagStrings of both option tables, spelled exactly as vq.ini stores them. The viewer table
// uses the "Image Effects" keys too. Lookups ignore case; nothing else about a key may change.

#include <QLatin1String>

namespace vq::keys {

inline constexpr QLatin1String kVideoDevice{"Video Device"};
inline constexpr QLatin1String kSelectDriver{"Select driver"};
inline constexpr QLatin1String kVideoWindowSize{"Video Window Size"};
inline constexpr QLatin1String kPreviewRate{"Preview Rate"};
inline constexpr QLatin1String kPreferences{"Preferences"};
inline constexpr QLatin1String kStartWithWindows{"Start with Windows"};
inline constexpr QLatin1String kAlwaysOnTop{"Always on top"};
inline constexpr QLatin1String kMinimizeOnStart{"Minimize on start"};
inline constexpr QLatin1String kShowTrayIcon{"Show WebCam icon in system tray"};
inline constexpr QLatin1String kHideMinimizedWindow{"Hide minimized window"};
inline constexpr QLatin1String kCharset{"Charset"};
inline constexpr QLatin1String kPlayCaptureSound{"Play  capture sound"};  // two blanks, as stored
inline constexpr QLatin1String kShowHints{"Show Hints"};
inline constexpr QLatin1String kPictureQuality{"Picture Quality"};
inline constexpr QLatin1String kPictureFormat{"JPEG"};  // the "Picture Format" row
inline constexpr QLatin1String kJpegQuality{"Jpeg Quality"};
inline constexpr QLatin1String kErrorHistory{"Error history"};
inline constexpr QLatin1String kLogFile{"Log File"};
inline constexpr QLatin1String kControlSize{"Control size"};
inline constexpr QLatin1String kMaxFileSize{"Max file size"};
inline constexpr QLatin1String kTransparency{"Transparency"};
inline constexpr QLatin1String kTranslucent{"Translucent"};
inline constexpr QLatin1String kTransparencyValue{"Transparency value"};
inline constexpr QLatin1String kTextCaption{"Text Caption"};
inline constexpr QLatin1String kEnableTextTextStamp{"Enable text/text stamp"};
inline constexpr QLatin1String kEnableTextTimeStamp{"Enable text/time stamp"};
inline constexpr QLatin1String kTextText{"Text/Text"};
inline constexpr QLatin1String kTextFormat{"Text Format"};
inline constexpr QLatin1String kGmtText{"GMTText"};
inline constexpr QLatin1String kTextPlacement{"Text placement"};
inline constexpr QLatin1String kTextVerticalPlacement{"Text vertical placement"};
inline constexpr QLatin1String kTextHorisontalPlacement{"Text horisontal placement"};  // spelt so in stored files
inline constexpr QLatin1String kFontTextStamp{"Font Text Stamp"};
inline constexpr QLatin1String kTextFontSize{"Text Font Size"};
inline constexpr QLatin1String kColorTextStamp{"Color Text Stamp"};
inline constexpr QLatin1String kShadowColorTextStamp{"Shadow Color Text Stamp"};
inline constexpr QLatin1String kTimeCaption{"Time Caption"};
inline constexpr QLatin1String kEnableTimeTimeStamp{"Enable time/time stamp"};
inline constexpr QLatin1String kEnableTimeTextStamp{"Enable time/text stamp"};
inline constexpr QLatin1String kTextTime{"Text/Time"};
inline constexpr QLatin1String kTimeFormat{"Time Format"};
inline constexpr QLatin1String kGmtTime{"GMTTime"};
inline constexpr QLatin1String kTimePlacement{"Time placement"};
inline constexpr QLatin1String kTimeVerticalPlacement{"Time vertical placement"};
inline constexpr QLatin1String kTimeHorisontalPlacement{"Time horisontal placement"};  // spelt so in stored files
inline constexpr QLatin1String kFontTimeStamp{"Font Time Stamp"};
inline constexpr QLatin1String kTimeFontSize{"Time Font Size"};
inline constexpr QLatin1String kColorTimeStamp{"Color Time Stamp"};
inline constexpr QLatin1String kShadowColorTimeStamp{"Shadow Color Time Stamp"};
inline constexpr QLatin1String kWatermark{"Watermark"};
inline constexpr QLatin1String kEnablePictureStamp{"Enable picture stamp"};
inline constexpr QLatin1String kPictureFile{"Picture file"};
inline constexpr QLatin1String kPicturePlacement{"Picture placement"};
inline constexpr QLatin1String kPictureVerticalPlacement{"Picture vertical placement"};
inline constexpr QLatin1String kPictureHorisontalPlacement{"Picture horisontal placement"};  // spelt so in stored files
inline constexpr QLatin1String kEnablePictureTransparency{"Enable picture transparency"};
inline constexpr QLatin1String kPictureTransperarency{"Picture transperarency"};  // spelt so in stored files
inline constexpr QLatin1String kFtpUpload{"FTP Upload"};
inline constexpr QLatin1String kEnableFtp{"EnableFTP"};
inline constexpr QLatin1String kFtpServer{"FTPServer"};
inline constexpr QLatin1String kFtpUsername{"FTPUsername"};
inline constexpr QLatin1String kFtpPassword{"FTPPassword"};
inline constexpr QLatin1String kFtpFolder{"FTPFolder"};
inline constexpr QLatin1String kFtpFileName{"FTPFileName"};
inline constexpr QLatin1String kFtpInterval{"FTP Interval"};
inline constexpr QLatin1String kFtpCaptureValue{"FTPCaptureValue"};
inline constexpr QLatin1String kFtpCapturePeriod{"FTPCapturePeriod"};
inline constexpr QLatin1String kFtpSaveLast{"FTPSaveLast"};
inline constexpr QLatin1String kFtpSchedule{"FTP Schedule"};
inline constexpr QLatin1String kFtpScheduleFrom{"FTP Schedule From"};
inline constexpr QLatin1String kFtpScheduleTo{"FTP Schedule To"};
inline constexpr QLatin1String kFtpMonday{"FTP Monday"};
inline constexpr QLatin1String kFtpTuesday{"FTP Tuesday"};
inline constexpr QLatin1String kFtpWednesday{"FTP Wednesday"};
inline constexpr QLatin1String kFtpThursday{"FTP Thursday"};
inline constexpr QLatin1String kFtpFriday{"FTP Friday"};
inline constexpr QLatin1String kFtpSaturday{"FTP Saturday"};
inline constexpr QLatin1String kFtpSunday{"FTP Sunday"};
inline constexpr QLatin1String kFtpProxy{"FTPProxy"};
inline constexpr QLatin1String kFtpProxyName{"FTPProxyName"};
inline constexpr QLatin1String kFtpProxyPort{"FTPProxyPort"};
inline constexpr QLatin1String kFtpAdvanced{"FTPAdvanced"};
inline constexpr QLatin1String kFtpPort{"FTPPort"};
inline constexpr QLatin1String kFtpPassiveMode{"FTPPassiveMode"};
inline constexpr QLatin1String kFtpTimeout{"FTPTimeout"};
inline constexpr QLatin1String kHttpServer{"HTTP Server"};
inline constexpr QLatin1String kEnableHttpServer{"Enable HTTP Server"};
inline constexpr QLatin1String kPictureServerIpAddresses{"Picture Server IP Addresses"};
inline constexpr QLatin1String kHttpServerPort{"HTTP Server Port"};
inline constexpr QLatin1String kPictureServerServerProtection{"Picture Server Server Protection"};
inline constexpr QLatin1String kPictureServerNameProtection{"Picture Server Name Protection"};
inline constexpr QLatin1String kPictureServerPasswordProtection{"Picture Server Password  Protection"};  // two blanks, as stored
inline constexpr QLatin1String kHttpTempAddress{"HTTP Temp Address"};
inline constexpr QLatin1String kConnections{"Connections"};
inline constexpr QLatin1String kConnectionsIp{"Connections IP"};
inline constexpr QLatin1String kConnectionsQty{"Connections Qty"};
inline constexpr QLatin1String kPicture{"Picture"};
inline constexpr QLatin1String kEnablePicture{"Enable Picture"};
inline constexpr QLatin1String kPictureTargetFolder{"Picture Target Folder"};
inline constexpr QLatin1String kPictureFileName{"Picture FileName"};
inline constexpr QLatin1String kPictureInterval{"Picture Interval"};
inline constexpr QLatin1String kPictureValue{"Picture Value"};
inline constexpr QLatin1String kPicturePeriod{"Picture Period"};
inline constexpr QLatin1String kPictureSaveLast{"Picture  Save Last"};  // two blanks, as stored
inline constexpr QLatin1String kPictureSchedule{"Picture Schedule"};
inline constexpr QLatin1String kPictureScheduleFrom{"Picture Schedule From"};
inline constexpr QLatin1String kPictureScheduleTo{"Picture Schedule To"};
inline constexpr QLatin1String kPictureMonday{"Picture Monday"};
inline constexpr QLatin1String kPictureTuesday{"Picture Tuesday"};
inline constexpr QLatin1String kPictureWednesday{"Picture Wednesday"};
inline constexpr QLatin1String kPictureThursday{"Picture Thursday"};
inline constexpr QLatin1String kPictureFriday{"Picture Friday"};
inline constexpr QLatin1String kPictureSaturday{"Picture Saturday"};
inline constexpr QLatin1String kPictureSunday{"Picture Sunday"};
inline constexpr QLatin1String kMotionDetection{"Motion detection"};  // the "Motion Detection" group row
inline constexpr QLatin1String kEnableMotionDetection{"Enable motion detection"};
inline constexpr QLatin1String kMotionDetectionUploadToFtp{"Motion detection Upload to FTP"};
inline constexpr QLatin1String kMotionDetectionPicture{"Motion detection Picture"};
inline constexpr QLatin1String kMotionDetectionCaptureVideo{"Motion detection Capture video"};
inline constexpr QLatin1String kMotionDetectionCaptureVideoSec{"Motion detection Capture video (sec)"};
inline constexpr QLatin1String kMotionDetectionTargetFolder{"Motion detection Target folder"};
inline constexpr QLatin1String kMotionDetectionSensibility{"Motion detection Sensibility"};
inline constexpr QLatin1String kFrameRate{"Frame Rate"};
inline constexpr QLatin1String kCaptureAudio{"Capture Audio"};
inline constexpr QLatin1String kImageEffects{"Image Effects"};
inline constexpr QLatin1String kEnableImageEffects{"Enable Image Effects"};
inline constexpr QLatin1String kImageEffectsEmbossed{"Image Effects Embossed"};
inline constexpr QLatin1String kImageEffectsHorizontallyFlipped{"Image Effects Horizontally Flipped"};
inline constexpr QLatin1String kImageEffectsVerticallyFlipped{"Image Effects Vertically Flipped"};
inline constexpr QLatin1String kImageEffectsRotation{"Image Effects Rotation"};
inline constexpr QLatin1String kRotationAngle{"Rotation Angle"};
inline constexpr QLatin1String kRotationCenterX{"Rotation Center X"};
inline constexpr QLatin1String kRotationCenterY{"Rotation Center Y"};
inline constexpr QLatin1String kImageEffectsAlphaBlend{"Image Effects Alpha Blend"};
inline constexpr QLatin1String kAlphaBlendAmount{"Alpha Blend Amount"};
inline constexpr QLatin1String kAlphaBlendBitmap{"Alpha Blend Bitmap"};
inline constexpr QLatin1String kAlphaBlendTransparent{"Alpha Blend Transparent"};
inline constexpr QLatin1String kImageEffectsColor{"Image Effects Color"};
inline constexpr QLatin1String kImageEffectsTintColor{"Image Effects TintColor"};
inline constexpr QLatin1String kImageEffectsContrast{"Image Effects Contrast"};
inline constexpr QLatin1String kContrastValue{"Contrast Value"};
inline constexpr QLatin1String kImageEffectsGrayScale{"Image Effects Gray Scale"};
inline constexpr QLatin1String kImageEffectsInverted{"Image Effects Inverted"};
inline constexpr QLatin1String kImageEffectsLightness{"Image Effects Lightness"};
inline constexpr QLatin1String kLightnessValue{"Lightness Value"};
inline constexpr QLatin1String kImageEffectsSaturation{"Image Effects Saturation"};
inline constexpr QLatin1String kSaturationValue{"Saturation Value"};
inline constexpr QLatin1String kImageEffectsSharpen{"Image Effects Sharpen"};
inline constexpr QLatin1String kSharpenValue{"Sharpen Value"};
inline constexpr QLatin1String kImageEffectsSponge{"Image Effects Sponge"};
inline constexpr QLatin1String kSpongeValue{"Sponge Value"};
inline constexpr QLatin1String kImageEffectsGaussianBlur{"Image Effects Gaussian Blur"};
inline constexpr QLatin1String kGaussianBlurValue{"Gaussian Blur Value"};
inline constexpr QLatin1String kImageEffectsWave{"Image Effects Wave"};
inline constexpr QLatin1String kWaveRatio{"Wave Ratio"};
inline constexpr QLatin1String kWaveWrap{"Wave Wrap"};
inline constexpr QLatin1String kWaveXDiv{"Wave X Div"};
inline constexpr QLatin1String kWaveYDiv{"Wave Y Div"};
inline constexpr QLatin1String kMisc{"Misc"};
inline constexpr QLatin1String kPanelWidth{"PanelWidth"};
inline constexpr QLatin1String kPanelHeight{"PanelHeight"};
inline constexpr QLatin1String kFormWidth{"FormWidth"};
inline constexpr QLatin1String kFormHeight{"FormHeight"};
inline constexpr QLatin1String kFormLeft{"FormLeft"};
inline constexpr QLatin1String kFormTop{"FormTop"};
inline constexpr QLatin1String kSplitterLeft{"SplitterLeft"};
inline constexpr QLatin1String kSplitterImageLeft{"SplitterImageLeft"};
inline constexpr QLatin1String kSplitterAlbum{"SplitterAlbum"};
inline constexpr QLatin1String kPanelInspectorWidth{"PanelInspectorWidth"};
inline constexpr QLatin1String kPanelImageWidth{"PanelImageWidth"};
inline constexpr QLatin1String kBtnHideTag{"BtnHideTag"};
inline constexpr QLatin1String kBtnImageHideTag{"BtnImageHideTag"};
inline constexpr QLatin1String kVideoOptionsTag{"VideoOptionsTag"};
inline constexpr QLatin1String kHttpServerTag{"HTTPServerTag"};
inline constexpr QLatin1String kOutlookBarActiveButton{"OutlookBarActiveButton"};
inline constexpr QLatin1String kTitleActiveButton{"TitleActiveButton"};
inline constexpr QLatin1String kAlbumPathName{"AlbumPathName"};
inline constexpr QLatin1String kIndexIpAddresses{"IndexIpAddresses"};
inline constexpr QLatin1String kSelectedPathName{"SelectedPathName"};
inline constexpr QLatin1String kAlbumSorted{"AlbumSorted"};
inline constexpr QLatin1String kAlbumViewStyle{"AlbumViewStyle"};

/// Every key above, in the depth-first order of `InspectorOptions`.
inline constexpr QLatin1String kAllOptions[] = {
    kVideoDevice,
    kSelectDriver,
    kVideoWindowSize,
    kPreviewRate,
    kPreferences,
    kStartWithWindows,
    kAlwaysOnTop,
    kMinimizeOnStart,
    kShowTrayIcon,
    kHideMinimizedWindow,
    kCharset,
    kPlayCaptureSound,
    kShowHints,
    kPictureQuality,
    kPictureFormat,
    kJpegQuality,
    kErrorHistory,
    kLogFile,
    kControlSize,
    kMaxFileSize,
    kTransparency,
    kTranslucent,
    kTransparencyValue,
    kTextCaption,
    kEnableTextTextStamp,
    kEnableTextTimeStamp,
    kTextText,
    kTextFormat,
    kGmtText,
    kTextPlacement,
    kTextVerticalPlacement,
    kTextHorisontalPlacement,
    kFontTextStamp,
    kTextFontSize,
    kColorTextStamp,
    kShadowColorTextStamp,
    kTimeCaption,
    kEnableTimeTimeStamp,
    kEnableTimeTextStamp,
    kTextTime,
    kTimeFormat,
    kGmtTime,
    kTimePlacement,
    kTimeVerticalPlacement,
    kTimeHorisontalPlacement,
    kFontTimeStamp,
    kTimeFontSize,
    kColorTimeStamp,
    kShadowColorTimeStamp,
    kWatermark,
    kEnablePictureStamp,
    kPictureFile,
    kPicturePlacement,
    kPictureVerticalPlacement,
    kPictureHorisontalPlacement,
    kEnablePictureTransparency,
    kPictureTransperarency,
    kFtpUpload,
    kEnableFtp,
    kFtpServer,
    kFtpUsername,
    kFtpPassword,
    kFtpFolder,
    kFtpFileName,
    kFtpInterval,
    kFtpCaptureValue,
    kFtpCapturePeriod,
    kFtpSaveLast,
    kFtpSchedule,
    kFtpScheduleFrom,
    kFtpScheduleTo,
    kFtpMonday,
    kFtpTuesday,
    kFtpWednesday,
    kFtpThursday,
    kFtpFriday,
    kFtpSaturday,
    kFtpSunday,
    kFtpProxy,
    kFtpProxyName,
    kFtpProxyPort,
    kFtpAdvanced,
    kFtpPort,
    kFtpPassiveMode,
    kFtpTimeout,
    kHttpServer,
    kEnableHttpServer,
    kPictureServerIpAddresses,
    kHttpServerPort,
    kPictureServerServerProtection,
    kPictureServerNameProtection,
    kPictureServerPasswordProtection,
    kHttpTempAddress,
    kConnections,
    kConnectionsIp,
    kConnectionsQty,
    kPicture,
    kEnablePicture,
    kPictureTargetFolder,
    kPictureFileName,
    kPictureInterval,
    kPictureValue,
    kPicturePeriod,
    kPictureSaveLast,
    kPictureSchedule,
    kPictureScheduleFrom,
    kPictureScheduleTo,
    kPictureMonday,
    kPictureTuesday,
    kPictureWednesday,
    kPictureThursday,
    kPictureFriday,
    kPictureSaturday,
    kPictureSunday,
    kMotionDetection,
    kEnableMotionDetection,
    kMotionDetectionUploadToFtp,
    kMotionDetectionPicture,
    kMotionDetectionCaptureVideo,
    kMotionDetectionCaptureVideoSec,
    kMotionDetectionTargetFolder,
    kMotionDetectionSensibility,
    kFrameRate,
    kCaptureAudio,
    kImageEffects,
    kEnableImageEffects,
    kImageEffectsEmbossed,
    kImageEffectsHorizontallyFlipped,
    kImageEffectsVerticallyFlipped,
    kImageEffectsRotation,
    kRotationAngle,
    kRotationCenterX,
    kRotationCenterY,
    kImageEffectsAlphaBlend,
    kAlphaBlendAmount,
    kAlphaBlendBitmap,
    kAlphaBlendTransparent,
    kImageEffectsColor,
    kImageEffectsTintColor,
    kImageEffectsContrast,
    kContrastValue,
    kImageEffectsGrayScale,
    kImageEffectsInverted,
    kImageEffectsLightness,
    kLightnessValue,
    kImageEffectsSaturation,
    kSaturationValue,
    kImageEffectsSharpen,
    kSharpenValue,
    kImageEffectsSponge,
    kSpongeValue,
    kImageEffectsGaussianBlur,
    kGaussianBlurValue,
    kImageEffectsWave,
    kWaveRatio,
    kWaveWrap,
    kWaveXDiv,
    kWaveYDiv,
    kMisc,
    kPanelWidth,
    kPanelHeight,
    kFormWidth,
    kFormHeight,
    kFormLeft,
    kFormTop,
    kSplitterLeft,
    kSplitterImageLeft,
    kSplitterAlbum,
    kPanelInspectorWidth,
    kPanelImageWidth,
    kBtnHideTag,
    kBtnImageHideTag,
    kVideoOptionsTag,
    kHttpServerTag,
    kOutlookBarActiveButton,
    kTitleActiveButton,
    kAlbumPathName,
    kIndexIpAddresses,
    kSelectedPathName,
    kAlbumSorted,
    kAlbumViewStyle,
};

} // namespace vq::keys
