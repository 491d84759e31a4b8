// The window-wide preferences (on top, translucency, see-through video area, character set,
// picture format) and the About page with the log file chooser.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

#include "capture/caption.h"
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/file_chooser.h"
#include "platform/desktop/window_effects.h"
#include "shell/preferences.h"

namespace {

bool isOn(const TwwDataInspector &table, const char *tagString)
{
    const TwwInspectorItem *item = table.FindItemByTagString(QString::fromLatin1(tagString));
    return item && item->IsOptionOn();
}

// The maker's addresses: fixed, never built from anything the user typed.
const QUrl kWebSite(QStringLiteral("https://www.example.com/varnolt-webcam/"));
const QUrl kInfoMail(QStringLiteral("mailto:info@example.com"));
const QUrl kSalesMail(QStringLiteral("mailto:sales@example.com"));
const QUrl kSupportMail(QStringLiteral("mailto:support@example.com"));

} // namespace

void TFormGhost::bindPreferencesHandlers()
{
    TwwDataInspector &opts = *InspectorOptions;
    const auto item = [this](void (TFormGhost::*handler)(const QString &)) {
        return [this, handler](TwwDataInspector &, TwwInspectorItem &, const QString &value) { (this->*handler)(value); };
    };
    opts.registerItemChanged(QStringLiteral("Always on top"), item(&TFormGhost::InspectorOptionsItems1Items8ItemChanged));
    opts.registerItemChanged(QStringLiteral("Transparency"), item(&TFormGhost::InspectorOptionsItems1Items7ItemChanged));
    opts.registerItemChanged(QStringLiteral("Translucent"), item(&TFormGhost::InspectorOptionsItems1Items6ItemChanged));
    opts.registerItemChanged(QStringLiteral("JPEG"), item(&TFormGhost::InspectorOptionsItems5Items0ItemChanged));
    opts.registerEditorChanged(QStringLiteral("Transparency value"),
                               [this](TwwDataInspector &, TwwInspectorItem &) { wwDBSpinEditTranslucentChange(nullptr); });
    opts.registerEditorChanged(QStringLiteral("Charset"),
                               [this](TwwDataInspector &, TwwInspectorItem &) { wwDBComboBoxCharSetChange(nullptr); });
    opts.registerCustomDlg(QStringLiteral("Log File"),
                           [this](TwwDataInspector &, TwwInspectorItem &) { wwDBComboDlgLogFileCustomDlg(nullptr); });
}

void TFormGhost::InspectorOptionsItems1Items8ItemChanged(const QString &)
{
    const bool on = isOn(*InspectorOptions, "Always on top");
    if (Services.windowEffects)
        Services.windowEffects->setTopmost(*this, on, on);
}

void TFormGhost::InspectorOptionsItems1Items7ItemChanged(const QString &) { updateSeeThrough(); }

void TFormGhost::updateSeeThrough()
{
    vq::desktop::WindowEffects *effects = Services.windowEffects;
    if (!effects || !effects->supportsSeeThrough() || !fcPanelVideo)
        return;
    const bool on = isOn(*InspectorOptions, "Transparency") && PageControl1->currentWidget() == TabSheetWebCam;
    if (!on) {
        effects->setSolidRegion(*this, QRegion());
        return;
    }
    // The video panel's background below its toolbar shows what lies behind the window; the
    // picture and the big buttons stay.
    const auto inWindow = [this](const QWidget *w) { return QRect(w->mapTo(this, QPoint(0, 0)), w->size()); };
    QRect hole = inWindow(fcPanelVideo);
    hole.setTop(hole.top() + ActionToolBar1->height());
    QRegion solid = QRegion(rect()).subtracted(hole);
    solid += inWindow(fcPanel1);
    solid += inWindow(fcGroupBoxButtons);
    effects->setSolidRegion(*this, solid);
}

void TFormGhost::InspectorOptionsItems1Items6ItemChanged(const QString &)
{
    wwDBSpinEditTranslucentChange(nullptr);
    if (!isOn(*InspectorOptions, "Translucent") && Services.windowEffects)
        Services.windowEffects->setOpacity(*this, 255);
}

void TFormGhost::wwDBSpinEditTranslucentChange(QObject *)
{
    if (!isOn(*InspectorOptions, "Translucent") || !Services.windowEffects)
        return;
    const TwwInspectorItem *value = InspectorOptions->FindItemByTagString(QStringLiteral("Transparency value"));
    if (value)
        Services.windowEffects->setOpacity(*this, vq::shell::translucencyAlpha(value->spinValue()));
}

void TFormGhost::wwDBComboBoxCharSetChange(QObject *)
{
    const TwwInspectorItem *charset = InspectorOptions->FindItemByTagString(QStringLiteral("Charset"));
    CharsetValue = charset ? vq::capture::charsetForName(charset->editorText()) : 0;
    if (Initialized) {
        fcOutlookBar1->update();
        InspectorOptions->SuspendRedraw();
        InspectorOptions->ResumeRedraw(true);
    }
}

void TFormGhost::InspectorOptionsItems5Items0ItemChanged(const QString &NewValue)
{
    const bool jpeg = NewValue == QLatin1String("JPEG");
    if (TwwInspectorItem *quality = InspectorOptions->FindItemByTagString(QStringLiteral("Jpeg Quality")))
        quality->setVisible(jpeg);
    for (const char *tag : {"FTPFileName", "Picture FileName"})
        if (TwwInspectorItem *name = InspectorOptions->FindItemByTagString(QString::fromLatin1(tag)))
            name->setEditText(vq::shell::withPictureExtension(name->EditText(), jpeg));
}

void TFormGhost::buildAboutPage()
{
    connect(PageControl1, &QStackedWidget::currentChanged, this, [this] { updateSeeThrough(); });
    auto *version = new QLabel(QStringLiteral("Varnolt Webcam 1.0"), fcPanelAbout);
    version->setObjectName(QStringLiteral("fcLabelVersionAbout"));
    QFont bold(QStringLiteral("Verdana"));
    bold.setPixelSize(13);
    bold.setBold(true);
    version->setFont(bold);
    version->move(8, 18);
    auto *build = new QLabel(QStringLiteral("build"), fcPanelAbout);
    build->setObjectName(QStringLiteral("fcLabelBuild"));
    build->move(8, 38);
    fcLabelBuildAbout = new QLabel(fcPanelAbout);
    fcLabelBuildAbout->setObjectName(QStringLiteral("fcLabelBuildAbout"));
    fcLabelBuildAbout->move(42, 38);
    struct Link { vq::forms::LinkLabel *&label; const char *name; const char *text; QPoint at; const QUrl &url;
                  void (TFormGhost::*click)(QObject *); };
    const Link links[] = {
        {fcLabelWebSite, "fcLabelWebSite", "Web Site", {8, 102}, kWebSite, &TFormGhost::fcLabelWebSiteClick},
        {fcLabelInfo, "fcLabelInfo", "Info", {77, 102}, kInfoMail, &TFormGhost::fcLabelInfoClick},
        {fcLabelSales, "fcLabelSales", "Sales", {77, 124}, kSalesMail, &TFormGhost::fcLabelSalesClick},
        {fcLabelSupport, "fcLabelSupport", "Support", {77, 146}, kSupportMail, &TFormGhost::fcLabelSupportClick},
    };
    for (const Link &l : links) {
        l.label = new vq::forms::LinkLabel(QString::fromLatin1(l.name), QString::fromLatin1(l.text), fcPanelAbout);
        QFont font(QStringLiteral("Verdana"));
        font.setPixelSize(11);
        font.setUnderline(true);
        l.label->setFont(font);
        l.label->move(l.at);
        const QString address = l.url.scheme() == QLatin1String("mailto") ? l.url.path() : l.url.host();
        l.label->setToolTip(address);
        l.label->setStatusTip(address);  // the status bar shows it too
        vq::forms::LinkLabel *label = l.label;
        const auto click = l.click;
        connect(label, &vq::forms::LinkLabel::clicked, this, [this, click] { (this->*click)(nullptr); });
        connect(label, &vq::forms::LinkLabel::entered, this, [this, label] { fcLabelWebSiteMouseEnter(label); });
        connect(label, &vq::forms::LinkLabel::left, this, [this, label] { fcLabelWebSiteMouseLeave(label); });
    }
}

void TFormGhost::fcLabelWebSiteClick(QObject *) { Services.desktop->openUrl(kWebSite); }
void TFormGhost::fcLabelInfoClick(QObject *) { Services.desktop->openUrl(kInfoMail); }
void TFormGhost::fcLabelSalesClick(QObject *) { Services.desktop->openUrl(kSalesMail); }
void TFormGhost::fcLabelSupportClick(QObject *) { Services.desktop->openUrl(kSupportMail); }

void TFormGhost::fcLabelWebSiteMouseEnter(QObject *Sender)
{
    if (auto *label = qobject_cast<QLabel *>(Sender))
        label->setStyleSheet(QStringLiteral("color: #0000FF;"));
}

void TFormGhost::fcLabelWebSiteMouseLeave(QObject *Sender)
{
    if (auto *label = qobject_cast<QLabel *>(Sender))
        label->setStyleSheet(QStringLiteral("color: #000000;"));
}

void TFormGhost::wwDBComboDlgLogFileCustomDlg(QObject *)
{
    TwwInspectorItem *logFile = InspectorOptions->FindItemByTagString(QStringLiteral("Log File"));
    if (!logFile || !Services.files)
        return;
    const QString current = QDir::currentPath();
    const QString name = vq::shell::logFilePath(logFile->EditText(), ProgramFolder);
    if (!name.isEmpty() && !QFileInfo::exists(name)) {
        QFile empty(name); // so the dialog can show it; a failure here is not reported
        if (empty.open(QIODevice::WriteOnly))
            empty.close();
    }
    // The editor shows the stored value: its own copy may still hold the form default.
    logFile->setEditorText(logFile->EditText());
    const auto chosen = Services.files->openFile(QStringLiteral("Log File"), ProgramFolder, logFile->editorText(),
                                                 QStringLiteral("Log Files (*.log)"));
    if (chosen && QFileInfo(*chosen).isFile()) {
        const QString path = QFileInfo(*chosen).absoluteFilePath();
        logFile->setEditorText(path);
        logFile->setEditText(path);
        // Opened in the user's viewer for the file type: no shell, no program name.
        Services.desktop->openUrl(QUrl::fromLocalFile(path));
    }
    QDir::setCurrent(current);
}
