#include "forms/option_rows.h"

#include "shell/convert.h"

namespace vq::forms {

namespace {

using vq::shell::EditorKind;
using vq::shell::PickStyle;

// Fluent construction of one row; the modifiers read like the form's property list.
struct Row : OptionRow {
    Row &expanded() { OptionRow::expanded = true; return *this; }
    Row &hidden() { OptionRow::hidden = true; return *this; }
    Row &readOnly() { OptionRow::readOnly = true; return *this; }
    Row &noTyping() { OptionRow::noTyping = true; return *this; }
    Row &noDefaultEditor() { disableDefaultEditor = true; return *this; }
    Row &handler(const char *name) { itemHandler = QString::fromLatin1(name); return *this; }
    Row &onEditor(const char *name) { editorHandler = QString::fromLatin1(name); return *this; }
    Row &maxChars(int n) { maxLength = n; return *this; }
    Row &startValue(double v) { initialSpinValue = v; return *this; }
    Row &picks(QStringList items) { pickList = std::move(items); return *this; }
};

Row base(int depth, const char *caption, const char *tag, const char *text, EditorKind kind)
{
    Row r;
    r.depth = depth;
    r.caption = QString::fromUtf8(caption);
    r.tagString = QString::fromLatin1(tag);
    r.text = QString::fromUtf8(text);
    r.kind = kind;
    return r;
}

Row root(const char *caption, const char *tag)
{
    Row r = base(0, caption, tag, "", EditorKind::None);
    r.root = true;
    r.disableDefaultEditor = true;
    return r;
}

// A sub-group row without a value of its own.
Row group(int depth, const char *caption, const char *tag)
{
    return base(depth, caption, tag, "", EditorKind::None).noDefaultEditor();
}

Row check(int depth, const char *caption, const char *tag, const char *text)
{
    Row r = base(depth, caption, tag, text, EditorKind::Check);
    r.pickList = QStringList{QStringLiteral("True"), QStringLiteral("False")};
    r.displayAsCheckbox = true;
    return r;
}

Row pick(int depth, const char *caption, const char *tag, const char *text, QStringList items)
{
    Row r = base(depth, caption, tag, text, EditorKind::Pick);
    r.pickList = std::move(items);
    r.pickStyle = PickStyle::List;
    return r;
}

Row text(int depth, const char *caption, const char *tag, const char *value)
{
    return base(depth, caption, tag, value, EditorKind::Text);
}

Row spin(int depth, const char *caption, const char *tag, const char *value, double min, double max,
         double step, const char *editor)
{
    Row r = base(depth, caption, tag, value, EditorKind::Spin);
    r.minValue = min;
    r.maxValue = max;
    r.increment = step;
    r.editorName = QString::fromLatin1(editor);
    return r;
}

Row unboundedSpin(int depth, const char *caption, const char *tag, const char *value, const char *editor)
{
    return spin(depth, caption, tag, value, 0, 0, 1, editor);
}

Row withEditor(Row r, const char *editor)
{
    r.editorName = QString::fromLatin1(editor);
    return r;
}

Row combo(int depth, const char *caption, const char *tag, const char *value, QStringList items,
          const char *editor)
{
    Row r = withEditor(base(depth, caption, tag, value, EditorKind::Combo), editor);
    r.comboItems = std::move(items);
    return r;
}

Row chooser(int depth, const char *caption, const char *tag, const char *value, const char *editor)
{
    return withEditor(base(depth, caption, tag, value, EditorKind::Chooser), editor);
}

Row password(int depth, const char *caption, const char *tag, const char *editor)
{
    return withEditor(base(depth, caption, tag, "", EditorKind::Password), editor);
}

Row edit(int depth, const char *caption, const char *tag, const char *value, const char *editor)
{
    return withEditor(base(depth, caption, tag, value, EditorKind::Edit), editor);
}

Row time(int depth, const char *caption, const char *tag, const char *value, const char *editor)
{
    return withEditor(base(depth, caption, tag, value, EditorKind::Time), editor);
}

Row font(int depth, const char *caption, const char *tag, const char *value, const char *editor)
{
    return withEditor(base(depth, caption, tag, value, EditorKind::Font), editor);
}

Row colour(int depth, const char *caption, const char *tag, const char *value, const char *editor)
{
    return withEditor(base(depth, caption, tag, value, EditorKind::Colour), editor);
}

QStringList periods()
{
    return {QStringLiteral("seconds"), QStringLiteral("minutes"), QStringLiteral("hours")};
}

void add(std::vector<OptionRow> &rows, const Row &row) { rows.push_back(row); }

void videoDevice(std::vector<OptionRow> &rows)
{
    add(rows, root("Video Device", "Video Device").readOnly());
    add(rows, combo(1, "Select Driver", "Select driver", "", {QStringLiteral("no driver")},
                    "wwDBComboBoxSelectDriver")
                  .picks({QStringLiteral("no driver")})
                  .noTyping()
                  .onEditor("wwDBComboBoxSelectDriverCloseUp"));
    add(rows, pick(1, "Video Window Size", "Video Window Size", "320 x 240",
                   {QStringLiteral("160 x 120"), QStringLiteral("176 x 144"), QStringLiteral("320 x 240"),
                    QStringLiteral("352 x 288"), QStringLiteral("640 x 480")})
                  .noDefaultEditor()
                  .handler("InspectorOptionsItems0Items5ItemChanged"));
    add(rows, spin(1, "Video Preview Rate", "Preview Rate", "15", 1, 30, 1, "wwDBSpinEditPreviewRate")
                  .onEditor("wwDBSpinEditPreviewRateChange"));
}

void preferences(std::vector<OptionRow> &rows)
{
    add(rows, root("Preferences", "Preferences").readOnly());
    add(rows, check(1, "Start with Windows", "Start with Windows", "False"));
    add(rows, check(1, "Always on top", "Always on top", "False").handler("InspectorOptionsItems1Items8ItemChanged"));
    add(rows, check(1, "Minimize on start", "Minimize on start", "False"));
    add(rows, check(1, "Show Tray Icon", "Show WebCam icon in system tray", "True"));
    add(rows, check(1, "Hide minimized window", "Hide minimized window", "True"));
    add(rows, combo(1, "Character Set", "Charset", "Western", charsetNames(), "wwDBComboBoxCharSet")
                  .noTyping()
                  .onEditor("wwDBComboBoxCharSetChange"));
    add(rows, check(1, "Play  capture sound", "Play  capture sound", "True"));
    add(rows, check(1, "Show Option Table Hints", "Show Hints", "True").handler("InspectorOptionsItems1Items11ItemChanged"));
    add(rows, group(1, "Picture Quality", "Picture Quality").expanded());
    add(rows, pick(2, "Picture Format", "JPEG", "JPEG", {QStringLiteral("JPEG"), QStringLiteral("BMP")})
                  .expanded()
                  .handler("InspectorOptionsItems5Items0ItemChanged"));
    add(rows, spin(3, "Jpeg Quality", "Jpeg Quality", "90", 0, 100, 1, "wwDBSpinEditJPEGQuality"));
    add(rows, check(1, "Error History", "Error history", "True").expanded());
    add(rows, chooser(2, "File name", "Log File", "vq.log", "wwDBComboDlgLogFile")
                  .noTyping()
                  .onEditor("wwDBComboDlgLogFileCustomDlg"));
    add(rows, check(2, "Control size", "Control size", "True"));
    add(rows, spin(2, "Max file size", "Max file size", "128", 16, 512, 16, "wwDBSpinEditLimitLogSize")
                  .maxChars(3)
                  .expanded());
    add(rows, check(1, "Transparency", "Transparency", "False").handler("InspectorOptionsItems1Items7ItemChanged"));
    add(rows, check(1, "Translucent", "Translucent", "False").expanded().handler("InspectorOptionsItems1Items6ItemChanged"));
    add(rows, spin(2, "Value", "Transparency value", "20", 1, 95, 1, "wwDBSpinEditTranslucent")
                  .onEditor("wwDBSpinEditTranslucentChange"));
}

// The text caption and the time caption groups share one shape.
void captionGroup(std::vector<OptionRow> &rows, bool textCaption)
{
    const auto n = [textCaption](const char *forText, const char *forTime) {
        return textCaption ? forText : forTime;
    };
    Row groupRow = root(n("Text Caption", "Time Caption"), n("Text Caption", "Time Caption"));
    add(rows, textCaption ? groupRow.readOnly() : groupRow);
    add(rows, check(1, n("Enable Text", "Enable Time"), n("Enable text/text stamp", "Enable time/time stamp"),
                    n("True", "True"))
                  .handler(n("", "InspectorOptionsItems3Items0ItemChanged")));
    add(rows, check(1, n("Enable Time", "Enable Text"), n("Enable text/time stamp", "Enable time/text stamp"), "False"));
    add(rows, text(1, "Text", n("Text/Text", "Text/Time"), n("Varnolt Software", "Varnolt WebCam")));
    add(rows, combo(1, "Format", n("Text Format", "Time Format"), "MM/dd HH:mm:ss am/pm", captionFormatPresets(),
                    n("wwDBComboBoxTextFormat", "wwDBComboBoxTimeFormat"))
                  .onEditor("wwDBComboBoxTimeFormatChange"));
    add(rows, spin(1, "GMT", n("GMTText", "GMTTime"), "0", -12, 12, 1, n("wwDBSpinEditGMTText", "wwDBSpinEditGMTTime"))
                  .maxChars(3));
    // Of the two captions only the text caption's sub-groups start open.
    Row placement = group(1, "Placement", n("Text placement", "Time placement"));
    add(rows, textCaption ? placement.expanded() : placement);
    add(rows, unboundedSpin(2, "Vertical", n("Text vertical placement", "Time vertical placement"), "5",
                            n("wwDBSpinEditTextPlacementVertical", "wwDBSpinEditTimePlacementVertical"))
                  .onEditor(n("wwDBSpinEditTextPlacementVerticalChange", "wwDBSpinEditTimePlacementVerticalChange")));
    add(rows, unboundedSpin(2, "Horizontal", n("Text horisontal placement", "Time horisontal placement"),
                            n("30", "190"),
                            n("wwDBSpinEditTextPlacementHorizontal", "wwDBSpinEditTimePlacementHorizontal"))
                  .onEditor(n("wwDBSpinEditTextPlacementHorizontalChange", "wwDBSpinEditTimePlacementHorizontalChange")));
    Row fontRow = font(1, "Font", n("Font Text Stamp", "Font Time Stamp"), "Verdana", n("fcFontComboText", "fcFontComboTime"));
    add(rows, textCaption ? fontRow.expanded() : fontRow);
    add(rows, spin(2, "Size", n("Text Font Size", "Time Font Size"), "8", 1, 72, 1,
                   n("wwDBSpinEditTextFontSize", "wwDBSpinEditTimeFontSize"))
                  .onEditor(n("wwDBSpinEditTextFontSizeChange", "wwDBSpinEditTimeFontSizeChange")));
    add(rows, colour(2, "Color", n("Color Text Stamp", "Color Time Stamp"), "Aqua", n("fcColorComboText", "fcColorComboTime")));
    add(rows, colour(2, "Shadow color", n("Shadow Color Text Stamp", "Shadow Color Time Stamp"), "None",
                     n("fcColorComboShadowText", "fcColorComboShadowTime")));
}

void watermark(std::vector<OptionRow> &rows)
{
    add(rows, root("Watermark", "Watermark"));
    add(rows, check(1, "Enable", "Enable picture stamp", "False")
                  .noDefaultEditor()
                  .handler("InspectorOptionsItems4Items0ItemChanged"));
    add(rows, chooser(1, "Watermark file", "Picture file", "", "wwDBComboDlgPictureStamp")
                  .noTyping()
                  .onEditor("wwDBComboDlgPictureStampCustomDlg"));
    add(rows, group(1, "Placement", "Picture placement").expanded());
    add(rows, unboundedSpin(2, "Vertical", "Picture vertical placement", "0", "wwDBSpinEditPicturePlacementVertical")
                  .onEditor("wwDBSpinEditPicturePlacementVerticalChange"));
    add(rows, unboundedSpin(2, "Horizontal", "Picture horisontal placement", "0", "wwDBSpinEditPicturePlacementHorizontal")
                  .onEditor("wwDBSpinEditPicturePlacementHorizontalChange"));
    add(rows, check(1, "Enable transparency", "Enable picture transparency", "False")
                  .expanded()
                  .handler("InspectorOptionsItems4Items3ItemChanged"));
    add(rows, spin(2, "Transparency", "Picture transperarency", "70", 0, 100, 1, "wwDBSpinEditTransperarency")
                  .onEditor("wwDBSpinEditTransperarencyChange"));
}

void weekdays(std::vector<OptionRow> &rows, const char *prefix)
{
    static const char *const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (const char *day : kDays) {
        const QByteArray tag = QByteArray(prefix) + ' ' + day;
        add(rows, check(2, day, tag.constData(), "True"));
    }
}

void ftpUpload(std::vector<OptionRow> &rows)
{
    add(rows, root("FTP Upload", "FTP Upload"));
    add(rows, check(1, "Enable", "EnableFTP", "False").handler("InspectorOptionsItems6Items0ItemChanged"));
    add(rows, text(1, "Server", "FTPServer", ""));
    add(rows, text(1, "Username", "FTPUsername", "anonymous"));
    add(rows, password(1, "Password", "FTPPassword", "wwDBEditFTPPassword"));
    add(rows, text(1, "Folder", "FTPFolder", ""));
    add(rows, text(1, "File name", "FTPFileName", "vq.jpg"));
    add(rows, check(1, "Interval", "FTP Interval", "True").noDefaultEditor().expanded());
    // "60" lies above the editor's 59: the interval is taken from the text, so it means 60 s.
    add(rows, spin(2, "Value", "FTPCaptureValue", "60", 0, 59, 1, "wwDBSpinEditFTPValue")
                  .handler("InspectorOptionsItems6Items6Items0ItemChanged"));
    add(rows, pick(2, "Period", "FTPCapturePeriod", "seconds", periods())
                  .handler("InspectorOptionsItems6Items6Items1ItemChanged"));
    add(rows, spin(1, "Upload number", "FTPSaveLast", "5", 1, 9999, 1, "wwDBSpinEditFTPSaveLast").maxChars(4).expanded());
    add(rows, check(1, "Schedule", "FTP Schedule", "False").expanded());
    add(rows, time(2, "From", "FTP Schedule From", "9:00:00", "wwTimePickerFTPRestrictCaptuningFrom"));
    add(rows, time(2, "To", "FTP Schedule To", "17:00:00", "wwTimePickerFTPRestrictCaptuningTo"));
    weekdays(rows, "FTP");
    add(rows, group(1, "FTP Proxy", "FTPProxy").expanded());
    add(rows, text(2, "Proxy name", "FTPProxyName", ""));
    add(rows, text(2, "Proxy port", "FTPProxyPort", "0"));
    add(rows, group(1, "Advanced", "FTPAdvanced").expanded());
    add(rows, text(2, "Port", "FTPPort", "21"));
    add(rows, check(2, "Passive mode", "FTPPassiveMode", "False"));
    add(rows, spin(2, "Timeout", "FTPTimeout", "10", 1, 60, 1, "wwDBSpinEditFTPTimeout"));
}

void httpServer(std::vector<OptionRow> &rows)
{
    add(rows, root("HTTP Server", "HTTP Server"));
    add(rows, check(1, "Enable", "Enable HTTP Server", "False").handler("InspectorOptionsItems7Items0ItemChanged"));
    add(rows, combo(1, "IP Addresses", "Picture Server IP Addresses", "Default", {QStringLiteral("Default")},
                    "wwDBComboBoxIPAddresses")
                  .noTyping()
                  .onEditor("wwDBComboBoxIPAddressesCloseUp"));
    add(rows, text(1, "Port", "HTTP Server Port", "80").handler("InspectorOptionsItems7Items2ItemChanged"));
    add(rows, check(1, "Server Authentication", "Picture Server Server Protection", "False").expanded());
    add(rows, text(2, "Name", "Picture Server Name Protection", ""));
    add(rows, password(2, "Password", "Picture Server Password  Protection", "wwDBEditHTTPPassword"));
    add(rows, edit(1, "HTTP Temp Address", "HTTP Temp Address", "http://127.0.0.1:80/", "wwDBEditHTTPTempAddress").hidden());
    add(rows, group(1, "Connections", "Connections").expanded());
    add(rows, pick(2, "IP", "Connections IP", "", {}));
    add(rows, text(2, "Qty", "Connections Qty", ""));
}

void localPicture(std::vector<OptionRow> &rows)
{
    add(rows, root("Picture", "Picture"));
    add(rows, check(1, "Enable", "Enable Picture", "False").handler("InspectorOptionsItems8Items0ItemChanged"));
    add(rows, chooser(1, "Target Folder", "Picture Target Folder", "", "wwDBComboDlgLocallyFile")
                  .noTyping()
                  .onEditor("wwDBComboDlgLocallyFileCustomDlg"));
    add(rows, text(1, "File name", "Picture FileName", "vq.jpg"));
    add(rows, check(1, "Interval", "Picture Interval", "True").noDefaultEditor().expanded());
    add(rows, spin(2, "Value", "Picture Value", "60", 0, 59, 1, "wwDBSpinEditLocallyValue")
                  .handler("InspectorOptionsItems8Items3Items0ItemChanged"));
    add(rows, pick(2, "Period", "Picture Period", "seconds", periods())
                  .handler("InspectorOptionsItems8Items3Items1ItemChanged"));
    add(rows, spin(1, "Save number", "Picture  Save Last", "5", 1, 9999, 1, "wwDBSpinEditLocallySaveLast")
                  .maxChars(4)
                  .expanded());
    add(rows, check(1, "Schedule", "Picture Schedule", "False").expanded());
    add(rows, time(2, "From", "Picture Schedule From", "9:00:00", "wwTimePickerLocallyRestrictCaptuningFrom"));
    add(rows, time(2, "To", "Picture Schedule To", "17:00:00", "wwTimePickerLocallyRestrictCaptuningTo"));
    weekdays(rows, "Picture");
}

void motionDetection(std::vector<OptionRow> &rows)
{
    // Shown only while a camera is connected.
    add(rows, root("Motion Detection", "Motion detection").hidden());
    add(rows, check(1, "Enable", "Enable motion detection", "False")
                  .expanded()
                  .handler("InspectorOptionsItems9Items0ItemChanged"));
    add(rows, check(1, "FTP Upload", "Motion detection Upload to FTP", "False"));
    add(rows, check(1, "Picture", "Motion detection Picture", "False"));
    add(rows, check(1, "Capture video", "Motion detection Capture video", "False").expanded());
    add(rows, spin(2, "( sec)", "Motion detection Capture video (sec)", "5", 0, 180, 1, "wwDBSpinEditMotionValue").expanded());
    add(rows, chooser(1, "Target folder", "Motion detection Target folder", "", "wwDBComboDlgMotion")
                  .noTyping()
                  .onEditor("wwDBComboDlgMotionCustomDlg"));
    add(rows, spin(1, "Sensibility %", "Motion detection Sensibility", "20", 1, 100, 1, "wwDBSpinEditMotionSensibility"));
    add(rows, spin(1, "Frame Rate", "Frame Rate", "10", 1, 30, 1, "wwDBSpinEditFrameRate"));
    add(rows, check(1, "Capture Audio", "Capture Audio", "False"));
}

// The "Image Effects" group of either table. The live table's handlers carry the old position
// "Items10", the viewer's "Items0"; the editors have names of their own in each table.
void imageEffects(std::vector<OptionRow> &rows, bool viewer)
{
    const QByteArray prefix = viewer ? "InspectorImageEffectsItems0" : "InspectorOptionsItems10";
    const auto h = [&prefix](const char *suffix) { return QByteArray(prefix + suffix + "ItemChanged"); };
    const auto e = [viewer](const char *live, const char *view) { return viewer ? view : live; };
    const auto change = [viewer](const char *live, const char *view) {
        return QByteArray(viewer ? view : live) + "Change";
    };
    const bool parentsExpanded = !viewer;
    const auto parent = [parentsExpanded](Row r) { return parentsExpanded ? r.expanded() : r; };

    Row groupRow = root("Image Effects", "Image Effects");
    add(rows, viewer ? groupRow.expanded() : groupRow);
    add(rows, check(1, "Enable", "Enable Image Effects", "False").handler(h("Items16").constData()));
    add(rows, check(1, "Embossed", "Image Effects Embossed", "False").handler(h("Items0").constData()));
    add(rows, check(1, "Horizontally Flipped", "Image Effects Horizontally Flipped", "False").handler(h("Items1").constData()));
    add(rows, check(1, "Vertically Flipped", "Image Effects Vertically Flipped", "False").handler(h("Items2").constData()));

    add(rows, parent(check(1, "Rotation", "Image Effects Rotation", "False").handler(h("Items3").constData())));
    const char *angle = e("wwDBSpinEditRotationAngle", "wwDBSpinEditImageRotationAngle");
    const char *centerX = e("wwDBSpinEditRotationCenterX", "wwDBSpinEditImageRotationCenterX");
    const char *centerY = e("wwDBSpinEditRotationCenterY", "wwDBSpinEditImageRotationCenterY");
    add(rows, spin(2, "Angle", "Rotation Angle", "10", -360, 360, 5, angle)
                  .handler(h("Items3Items0").constData())
                  .onEditor((QByteArray(angle) + "Change").constData()));
    add(rows, spin(2, "Center X", "Rotation Center X", "-1", -1, 640, 1, centerX)
                  .handler(h("Items3Items1").constData())
                  .onEditor((QByteArray(centerX) + "Change").constData()));
    add(rows, spin(2, "Center Y", "Rotation Center Y", "-1", -1, 480, 1, centerY)
                  .handler(h("Items3Items2").constData())
                  .onEditor((QByteArray(centerY) + "Change").constData()));

    add(rows, parent(check(1, "Alpha Blend", "Image Effects Alpha Blend", "False").handler(h("Items4").constData())));
    const char *amount = e("wwDBSpinEditAlphaBlend", "wwDBSpinEditImageAlphaBlend");
    add(rows, spin(2, "Amount", "Alpha Blend Amount", "75", 1, 100, 1, amount)
                  .handler(h("Items4Items0").constData())
                  .onEditor((QByteArray(amount) + "Change").constData()));
    Row bitmap = chooser(2, "Bitmap", "Alpha Blend Bitmap", "", e("wwDBComboDlgAlphaBlend", "wwDBComboDlgImageAlphaBlend"))
                     .onEditor(e("wwDBComboDlgAlphaBlendCustomDlg", "wwDBComboDlgImageAlphaBlendCustomDlg"));
    add(rows, viewer ? bitmap : bitmap.noTyping());  // the viewer's path may be typed
    add(rows, check(2, "Transparent", "Alpha Blend Transparent", "False").handler(h("Items4Items2").constData()));

    const char *color = e("fcColorComboImageEffects", "fcColorComboImageImageEffects");
    const char *tint = e("fcColorComboImageEffectsTint", "fcColorComboImageImageEffectsTint");
    add(rows, colour(1, "Color", "Image Effects Color", "None", color).onEditor((QByteArray(color) + "Change").constData()));
    add(rows, colour(1, "Tint Color", "Image Effects TintColor", "None", tint).onEditor((QByteArray(tint) + "Change").constData()));

    struct Single {
        const char *caption;
        const char *tag;
        const char *valueTag;
        const char *value;
        double min;
        double max;
        double step;
        const char *liveEditor;
        const char *viewerEditor;
        const char *handler;
    };
    const auto single = [&](const Single &s) {
        add(rows, parent(check(1, s.caption, s.tag, "False").handler(h(s.handler).constData())));
        const char *editor = e(s.liveEditor, s.viewerEditor);
        add(rows, spin(2, "Value", s.valueTag, s.value, s.min, s.max, s.step, editor)
                      .handler(h((QByteArray(s.handler) + "Items0").constData()).constData())
                      .onEditor(change(s.liveEditor, s.viewerEditor).constData()));
    };
    single({"Contrast", "Image Effects Contrast", "Contrast Value", "80", -300, 300, 1,
            "wwDBSpinEditImageEffectsContrast", "wwDBSpinEditImageImageEffectsContrast", "Items7"});
    add(rows, check(1, "Gray Scale", "Image Effects Gray Scale", "False").handler(h("Items8").constData()));
    add(rows, check(1, "Inverted", "Image Effects Inverted", "False").handler(h("Items9").constData()));
    single({"Lightness", "Image Effects Lightness", "Lightness Value", "60", -500, 500, 1,
            "wwDBSpinEditImageEffectsLightness", "wwDBSpinEditImageImageEffectsLightness", "Items10"});
    single({"Saturation", "Image Effects Saturation", "Saturation Value", "500", -1, 10000, 100,
            "wwDBSpinEditImageEffectsSaturation", "wwDBSpinEditImageImageEffectsSaturation", "Items11"});
    single({"Sharpen", "Image Effects Sharpen", "Sharpen Value", "1", 0, 500, 1,
            "wwDBSpinEditImageEffectsSharpen", "wwDBSpinEditImageImageEffectsSharpen", "Items12"});
    single({"Sponge", "Image Effects Sponge", "Sponge Value", "10", 0, viewer ? 10.0 : 500.0, 1,
            "wwDBSpinEditImageEffectsSponge", "wwDBSpinEditImageImageEffectsSponge", "Items13"});
    if (viewer)
        rows.back().initialSpinValue = 2;  // the viewer's sponge editor starts at 2 until loaded
    single({"Gaussian Blur", "Image Effects Gaussian Blur", "Gaussian Blur Value", "2", 0, 10, 1,
            "wwDBSpinEditImageEffectsGaussianBlur", "wwDBSpinEditImageImageEffectsGaussianBlur", "Items14"});

    add(rows, parent(check(1, "Wave", "Image Effects Wave", "False").handler(h("Items15").constData())));
    const char *ratio = e("wwDBSpinEditWaveRatio", "wwDBSpinImageEditWaveRatio");
    const char *xDiv = e("wwDBSpinEditWaveXDiv", "wwDBSpinImageEditWaveXDiv");
    const char *yDiv = e("wwDBSpinEditWaveYDiv", "wwDBSpinImageEditWaveYDiv");
    add(rows, spin(2, "Ratio", "Wave Ratio", "5", 0, 500, 1, ratio)
                  .handler(h("Items15Items0").constData())
                  .onEditor((QByteArray(ratio) + "Change").constData()));
    add(rows, check(2, "Wrap", "Wave Wrap", "False").handler(h("Items15Items1").constData()));
    add(rows, spin(2, "X Div", "Wave X Div", "20", 0, 640, 1, xDiv)
                  .handler(h("Items15Items2").constData())
                  .onEditor((QByteArray(xDiv) + "Change").constData()));
    add(rows, spin(2, "Y Div", "Wave Y Div", "15", 0, 480, 1, yDiv)
                  .handler(h("Items15Items3").constData())
                  .onEditor((QByteArray(yDiv) + "Change").constData()));
}

// The window layout kept between runs; never shown.
void misc(std::vector<OptionRow> &rows)
{
    add(rows, root("Misc", "Misc").hidden());
    static const char *const kPlain[][2] = {
        {"PanelWidth", "320"},        {"PanelHeight", "240"},         {"FormWidth", "-1"},
        {"FormHeight", "-1"},         {"FormLeft", "-1"},             {"FormTop", "-1"},
        {"SplitterLeft", "230"},      {"SplitterImageLeft", "230"},   {"SplitterAlbum", "230"},
        {"PanelInspectorWidth", "230"}, {"PanelImageWidth", "230"},   {"BtnHideTag", "1"},
        {"BtnImageHideTag", "1"},     {"VideoOptionsTag", "0"},       {"HTTPServerTag", "0"},
        {"OutlookBarActiveButton", "0"}, {"TitleActiveButton", "0"},  {"AlbumPathName", ""},
        {"IndexIpAddresses", ""},     {"SelectedPathName", ""},
    };
    for (const auto &item : kPlain)
        add(rows, text(1, item[0], item[0], item[1]));
    // A two-choice item shown as text, not as a check box.
    add(rows, pick(1, "AlbumSorted", "AlbumSorted", "True", {QStringLiteral("True"), QStringLiteral("False")}));
    add(rows, text(1, "AlbumViewStyle", "AlbumViewStyle", "3"));
}

std::vector<OptionRow> buildOptionsRows()
{
    std::vector<OptionRow> rows;
    rows.reserve(181);
    videoDevice(rows);
    preferences(rows);
    captionGroup(rows, true);
    captionGroup(rows, false);
    watermark(rows);
    ftpUpload(rows);
    httpServer(rows);
    localPicture(rows);
    motionDetection(rows);
    imageEffects(rows, false);
    misc(rows);
    return rows;
}

std::vector<OptionRow> buildImageEffectsRows()
{
    std::vector<OptionRow> rows;
    rows.reserve(34);
    imageEffects(rows, true);
    return rows;
}

} // namespace

vq::shell::ItemInit OptionRow::toInit() const
{
    using vq::shell::Convert;
    vq::shell::ItemInit init;
    init.caption = caption;
    init.tagString = tagString;
    init.text = text;
    init.pickList.items = pickList;
    init.pickList.displayAsCheckbox = displayAsCheckbox;
    init.pickList.style = pickStyle;
    init.visible = !hidden;
    init.expanded = expanded;
    init.readOnly = readOnly;
    init.tag = root ? -1 : 0;
    init.disableDefaultEditor = disableDefaultEditor;
    init.handlerName = itemHandler;
    init.editorHandlerName = editorHandler;

    vq::shell::EditorState &ed = init.editor;
    ed.kind = kind;
    ed.componentName = editorName;
    ed.minValue = minValue;
    ed.maxValue = maxValue;
    ed.increment = increment;
    ed.maxLength = maxLength;
    ed.readOnly = noTyping;
    ed.comboItems = comboItems;
    switch (kind) {
    case EditorKind::Spin:
        ed.value = initialSpinValue ? *initialSpinValue : Convert::toInt(text).value_or(0);
        break;
    case EditorKind::Colour:
        ed.colour = Convert::colourFromName(text).value_or(vq::shell::kColourNone);
        break;
    case EditorKind::Font:
        ed.fontFamily = text;
        break;
    case EditorKind::Time:
        ed.time = Convert::toTime(text).value_or(QTime());
        break;
    case EditorKind::Combo:
        ed.text = text;
        ed.itemIndex = static_cast<int>(comboItems.indexOf(text));
        break;
    case EditorKind::Chooser:
    case EditorKind::Edit:
    case EditorKind::Password:
        ed.text = text;
        break;
    default:
        break;
    }
    return init;
}

const std::vector<OptionRow> &inspectorOptionsRows()
{
    static const std::vector<OptionRow> rows = buildOptionsRows();
    return rows;
}

const std::vector<OptionRow> &inspectorImageEffectsRows()
{
    static const std::vector<OptionRow> rows = buildImageEffectsRows();
    return rows;
}

void fillTable(TwwDataInspector &table, const std::vector<OptionRow> &rows)
{
    std::vector<TwwInspectorItem *> parents;  // the last item seen at each depth
    for (const OptionRow &row : rows) {
        const size_t depth = static_cast<size_t>(row.depth);
        Q_ASSERT(depth <= parents.size());
        parents.resize(depth);
        TwwInspectorItem *parent = depth == 0 ? nullptr : parents.back();
        parents.push_back(table.addItem(parent, row.toInit()));
    }
}

std::unique_ptr<TwwDataInspector> makeInspectorOptions()
{
    auto table = std::make_unique<TwwDataInspector>(QStringLiteral("InspectorOptions"));
    fillTable(*table, inspectorOptionsRows());
    return table;
}

std::unique_ptr<TwwDataInspector> makeInspectorImageEffects()
{
    auto table = std::make_unique<TwwDataInspector>(QStringLiteral("InspectorImageEffects"));
    fillTable(*table, inspectorImageEffectsRows());
    return table;
}

const QStringList &captionFormatPresets()
{
    static const QStringList presets = {
        QStringLiteral("MM/dd HH:mm:ss am/pm"), QStringLiteral("HH:mm"),
        QStringLiteral("hh:mm am/pm"),          QStringLiteral("HH:mm:ss"),
        QStringLiteral("MM/dd/yyyy HH:mm"),     QStringLiteral("M/d/yyyy hh:mm am/pm"),
        QStringLiteral("MM/dd/yyyy hh:mm am/pm"), QStringLiteral("MM/dd/yyyy HH:mm:ss"),
        QStringLiteral("MMM/dd/yyyy HH:mm"),    QStringLiteral("MMM/dd/yyyy HH:mm am/pm"),
        QStringLiteral("MMM/dd/yyyy HH:mm:ss"), QStringLiteral("MMMM/dd/yyyy HH:mm"),
        QStringLiteral("MMMM/dd/yyyy HH:mm am/pm"), QStringLiteral("MMMM/dd/yyyy HH:mm:ss"),
        QString::fromUtf8("\u00a9 yyyy, HH:mm:ss"),
    };
    return presets;
}

const QStringList &charsetNames()
{
    static const QStringList names = {
        QStringLiteral("Arabic"),           QStringLiteral("Chinese Simplified"),
        QStringLiteral("Chinese Traditional"), QStringLiteral("Cyrillic"),
        QStringLiteral("Greek"),            QStringLiteral("Hebrew"),
        QStringLiteral("Japanese (shift-JIS)"), QStringLiteral("Korean (Johab)"),
        QStringLiteral("Korean (Wansung)"), QStringLiteral("Macintosh"),
        QStringLiteral("Thai"),             QStringLiteral("Turkish"),
        QStringLiteral("Vietnamese"),       QStringLiteral("Western"),
    };
    return names;
}

} // namespace vq::forms
