// The picture server driven from the real main window and data module: the big button, the option
// items, the client list and the shut-down, with a real HTTP client on 127.0.0.1.
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScrollBar>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "platform/http/curl_client.h"
#include "platform/jpeg/jpeg_codec.h"
#include "server/connection_list.h"
#include "server/host_info.h"
#include "server/page_template.h"
#include "server/picture_server.h"
#include "server/server_texts.h"
#include "shell/option_view.h"

using namespace std::chrono_literals;
using vq::testing::CurlClient;
using vq::testing::CurlOptions;
using vq::testing::CurlReply;

namespace {

// A picture whose bytes vary, so the JPEG quality shows in the size.
vq::imaging::Picture24 patterned(int width, int height)
{
    vq::imaging::Picture24 p = vq::imaging::Picture24::blank(width, height);
    for (std::size_t i = 0; i < p.bgr.size(); ++i)
        p.bgr[i] = static_cast<std::uint8_t>((i * 7919u) ^ (i >> 5));
    return p;
}

class ServerFormFixture : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        clock = std::make_shared<vq::server::ManualClock>();
        hosts = std::make_shared<vq::server::FakeHostInfo>();
        hosts->result = vq::server::HostAddresses{"camhost", {"127.0.0.1", "10.1.2.3"}};
        form->HttpClock = clock;
        form->HttpHostInfo = hosts;
        form->HttpLoopbackOnly = true;
        form->HttpMessageBox = [this](const QString &caption, const QString &text) {
            messages << caption + QStringLiteral(": ") + text;
        };
        port = vq::testing::freeLoopbackPort();
        setText("HTTP Server Port", QString::number(port));
        setText("HTTP Temp Address", address(port));
    }
    void start()
    {
        form->FormCreate(nullptr);
        ASSERT_TRUE(form->Initialized);
        // Nothing but the test publishes pictures or runs the client list.
        module->Timer1->setEnabled(false);
        module->TimerHTTPConnections->setEnabled(false);
        form->OutputPicture.publish(patterned(176, 144));
    }
    static QString address(std::uint16_t p) { return QStringLiteral("http://127.0.0.1:%1/").arg(p); }
    TwwInspectorItem &option(const char *tag) const { return item(tag); }
    QString text(const char *tag) const { return option(tag).EditText(); }
    void setText(const char *tag, const QString &value) { option(tag).setEditText(value); }
    // What a user's edit in the table does.
    void commit(const char *tag, const QString &value) { form->InspectorOptions->commitFromUser(option(tag), value); }
    std::uint32_t buttonColour() const { return form->fcShapeBtnHttp->property("colour").toUInt(); }
    // Runs the hand-offs that connection threads posted to the main thread.
    static void drainPosted()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // A client list pass is skipped while a connection thread holds the list (a closing
    // connection renews its address): passes again until the display shows `qty`, bounded.
    bool connectionsQtyBecomes(const QString &qty)
    {
        for (int i = 0; i < 2000; ++i) {
            module->TimerHTTPConnectionsTimer(nullptr);
            if (text("Connections Qty") == qty)
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    CurlReply get(const std::string &path, const CurlOptions &options = {})
    {
        CurlClient client;
        return client.get(vq::testing::url(port, path), options);
    }

    std::shared_ptr<vq::server::ManualClock> clock;
    std::shared_ptr<vq::server::FakeHostInfo> hosts;
    QStringList messages;
    std::uint16_t port = 0;
};

vq::jpeg::DecodedImage decode(const std::string &body)
{
    vq::jpeg::DecodedImage decoded;
    if (!vq::jpeg::decode({reinterpret_cast<const std::uint8_t *>(body.data()), body.size()}, decoded))
        decoded = {};
    return decoded;
}

TEST_F(ServerFormFixture, ButtonSwitchesTheServerOnAndOff)
{
    start();
    EXPECT_EQ(get("/").code, CURLE_COULDNT_CONNECT) << "off after start-up while the item is off";
    EXPECT_EQ(buttonColour(), vq::server::kColourOff);
    EXPECT_FALSE(module->ActionHTTPServer->isEnabled());

    form->fcShapeBtnHttp->click();
    EXPECT_EQ(text("Enable HTTP Server"), QStringLiteral("True"));
    EXPECT_TRUE(form->fcShapeBtnHttp->Down());
    EXPECT_TRUE(module->ActionHTTPServer->isEnabled());
    EXPECT_EQ(buttonColour(), vq::server::kColourOn);
    EXPECT_TRUE(option("HTTP Server").Expanded()) << "the button opens its group";

    const CurlReply page = get("/");
    ASSERT_EQ(page.code, CURLE_OK);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html");
    EXPECT_EQ(page.body, vq::server::pageText(form->VideoWidth, form->VideoHeight));
    EXPECT_EQ(form->PageTemplate.size(), 15);

    const CurlReply picture = get("/vq.jpg");
    ASSERT_EQ(picture.code, CURLE_OK);
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/jpeg");
    const vq::jpeg::DecodedImage decoded = decode(picture.body);
    EXPECT_EQ(decoded.width, 176);
    EXPECT_EQ(decoded.height, 144);
    drainPosted();
    EXPECT_EQ(buttonColour(), vq::server::kColourOn) << "back from yellow once the picture is out";

    // No applet ships with the program: the jar is simply not found.
    const CurlReply jar = get("/deVuv.jar");
    ASSERT_EQ(jar.code, CURLE_OK);
    EXPECT_EQ(jar.status, 404);

    ASSERT_TRUE(connectionsQtyBecomes(QStringLiteral("1"))) << text("Connections Qty").toStdString();
    form->fcShapeBtnHttp->click();
    EXPECT_EQ(text("Enable HTTP Server"), QStringLiteral("False"));
    EXPECT_TRUE(option("Connections IP").PickList().items.isEmpty()) << "switching off empties the client list";
    EXPECT_EQ(get("/").code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(buttonColour(), vq::server::kColourOff);
    EXPECT_FALSE(module->ActionHTTPServer->isEnabled());
    EXPECT_EQ(text("Connections Qty"), QStringLiteral("0"));
}

// Catches: the table scrolled one row past the opened group's upper neighbour.
TEST_F(ServerFormFixture, ButtonShowsItsGroupUnderTheRowAboveIt)
{
    start();
    form->resize(800, 400);
    form->show();
    form->fcShapeBtnHttp->click();
    QCoreApplication::processEvents();
    vq::shell::OptionTreeView *view = form->InspectorOptionsView;
    const QModelIndex group = view->indexOf(option("HTTP Server"));
    ASSERT_GT(group.row(), 0);
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0) << "the table must be taller than its view";
    const QModelIndex top = view->indexAt(QPoint(4, 2));
    EXPECT_EQ(top, group.siblingAtRow(group.row() - 1))
        << view->itemOf(top)->TagString().toStdString();
}

// Catches: a server started from the settings file only after the user touches the button.
TEST_F(ServerFormFixture, EnabledInTheSettingsFileServesFromStartUp)
{
    QFile ini(folder.path() + QStringLiteral("/vq.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Options]\r\nEnable HTTP Server=True\r\nHTTP Server Port=%1\r\n"
                             "HTTP Temp Address=%2\r\nVideo Window Size=352 x 288\r\nPanelWidth=352\r\nPanelHeight=288\r\n")
                  .arg(port)
                  .arg(address(port))
                  .toLatin1());
    ini.close();
    start();
    EXPECT_TRUE(form->fcShapeBtnHttp->Down());
    EXPECT_EQ(form->ServerHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(form->ServerPort, QString::number(port));
    const CurlReply page = get("/");
    ASSERT_EQ(page.code, CURLE_OK);
    EXPECT_EQ(page.body, vq::server::pageText(352, 288));
    EXPECT_TRUE(messages.isEmpty());
}

// Catches: option edits that never reach the copy the connection threads read.
TEST_F(ServerFormFixture, LoginItemsReachTheRequests)
{
    start();
    form->fcShapeBtnHttp->click();
    commit("Picture Server Name Protection", QStringLiteral("  viewer "));
    commit("Picture Server Password  Protection", QStringLiteral("s3cret"));
    commit("Picture Server Server Protection", QStringLiteral("True"));

    const struct {
        const char *name;
        const char *userPassword;
        long status;
    } cases[] = {
        {"no credentials", "", 401},
        {"wrong password", "viewer:wrong", 401},
        {"wrong case of the name", "Viewer:s3cret", 401},
        {"name trimmed in the item", "viewer:s3cret", 200},
    };
    for (const auto &c : cases) {
        CurlOptions options;
        options.userPassword = c.userPassword;
        const CurlReply reply = get("/vq.jpg", options);
        ASSERT_EQ(reply.code, CURLE_OK) << c.name;
        EXPECT_EQ(reply.status, c.status) << c.name;
        if (c.status == 401) {
            EXPECT_NE(reply.headers.find("WWW-Authenticate: Basic realm=\"Varnolt WebCam\""), std::string::npos)
                << c.name;
            EXPECT_EQ(reply.body, vq::server::kAuthFailedBody) << c.name;
        }
    }

    commit("Picture Server Server Protection", QStringLiteral("False"));
    EXPECT_EQ(get("/vq.jpg").status, 200) << "protection off again";
}

// Catches: a quality change that the served picture never sees.
TEST_F(ServerFormFixture, JpegQualityChangesTheServedPicture)
{
    start();
    form->fcShapeBtnHttp->click();
    commit("Jpeg Quality", QStringLiteral("100"));
    const std::size_t best = get("/vq.jpg").body.size();
    commit("Jpeg Quality", QStringLiteral("5"));
    const std::size_t worst = get("/vq.jpg").body.size();
    EXPECT_GT(worst, 0u);
    EXPECT_LT(worst * 2, best);
}

TEST_F(ServerFormFixture, ClientListShowsTheLoopbackAddressAndExpires)
{
    start();
    form->fcShapeBtnHttp->click();
    {
        // The connection stays open (keep-alive) while the list ages.
        CurlClient client;
        ASSERT_EQ(client.get(vq::testing::url(port, "/vq.jpg")).status, 200);
        module->TimerHTTPConnectionsTimer(nullptr);
        EXPECT_EQ(option("Connections IP").PickList().items, QStringList{QStringLiteral("127.0.0.1")});
        EXPECT_EQ(text("Connections IP"), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(text("Connections Qty"), QStringLiteral("1"));

        clock->advance(30s);
        module->TimerHTTPConnectionsTimer(nullptr);
        EXPECT_EQ(text("Connections Qty"), QStringLiteral("1")) << "exactly 30 s is still recent";

        clock->advance(1s);
        module->TimerHTTPConnectionsTimer(nullptr);
        EXPECT_TRUE(option("Connections IP").PickList().items.isEmpty());
        EXPECT_EQ(text("Connections Qty"), QStringLiteral("0"));
        EXPECT_EQ(text("Connections IP"), QStringLiteral("127.0.0.1")) << "the shown text stays";
    }
    // Stopping joins the connection threads, so the disconnect has run: it brings nothing back.
    form->stopHttpServer();
    module->TimerHTTPConnectionsTimer(nullptr);
    EXPECT_EQ(text("Connections Qty"), QStringLiteral("0"));
}

TEST_F(ServerFormFixture, PortAndAddressItemsMoveTheServer)
{
    start();
    EXPECT_EQ(form->HostName, QStringLiteral("camhost"));
    EXPECT_EQ(option("Picture Server IP Addresses").comboItems(),
              (QStringList{QStringLiteral("Default"), QStringLiteral("127.0.0.1"), QStringLiteral("10.1.2.3")}));
    form->fcShapeBtnHttp->click();
    ASSERT_EQ(get("/").status, 200);

    const std::uint16_t second = vq::testing::freeLoopbackPort();
    commit("HTTP Server Port", QString::number(second));
    EXPECT_EQ(text("HTTP Temp Address"), QStringLiteral("http://camhost:%1/").arg(second))
        << "\"Default\" stands for the host name";
    EXPECT_TRUE(module->TimerDelayPicture->enabled());
    module->TimerDelayPictureTimer(nullptr);
    EXPECT_FALSE(module->TimerDelayPicture->enabled());
    EXPECT_EQ(form->ServerPort, QString::number(second));
    EXPECT_EQ(get("/").code, CURLE_COULDNT_CONNECT) << "the old port is closed";
    port = second;
    EXPECT_EQ(get("/").status, 200);

    commit("Picture Server IP Addresses", QStringLiteral("127.0.0.1"));
    form->InspectorOptions->callCloseUp(QStringLiteral("Picture Server IP Addresses"));
    EXPECT_EQ(text("HTTP Temp Address"), address(second));
}

// Catches: a taken port that leaves the user without a word or keeps the busy port in the items.
TEST_F(ServerFormFixture, TakenPortIsReplaced)
{
    const int holder = vq::testing::holdLoopbackPort(port);
    if (holder < 0)
        GTEST_SKIP() << "could not hold a port";
    start();
    commit("Enable HTTP Server", QStringLiteral("True"));
    ::close(holder);
    ASSERT_EQ(messages.size(), 1);
    const int replaced = text("HTTP Server Port").toInt();
    EXPECT_GE(replaced, 1278);
    EXPECT_LE(replaced, 1377);
    EXPECT_EQ(messages.first(), QStringLiteral("Varnolt WebCam: Selected HTTP port %1 is busy. The port will be "
                                               "replaced by %2.")
                                    .arg(port)
                                    .arg(replaced));
    EXPECT_EQ(text("HTTP Temp Address"), address(static_cast<std::uint16_t>(replaced)));
    EXPECT_TRUE(module->TimerDelayPicture->enabled()) << "the rebuild on the new port follows";
    EXPECT_EQ(buttonColour(), vq::server::kColourOff);
}

// Catches: a second "is busy" message at start-up naming a port that was never tried, a lime
// button over a server that does not listen, and a server ending on a third port.
TEST_F(ServerFormFixture, TakenPortAtStartUpIsReplacedOnceAndTheServerListensThere)
{
    const int holder = vq::testing::holdLoopbackPort(port);
    if (holder < 0)
        GTEST_SKIP() << "could not hold a port";
    QFile ini(folder.path() + QStringLiteral("/vq.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Options]\r\nEnable HTTP Server=True\r\nHTTP Server Port=%1\r\nHTTP Temp Address=%2\r\n")
                  .arg(port)
                  .arg(address(port))
                  .toLatin1());
    ini.close();
    std::vector<std::uint32_t> colourWhileAsking;
    form->HttpMessageBox = [this, &colourWhileAsking](const QString &caption, const QString &text) {
        messages << caption + QStringLiteral(": ") + text;
        colourWhileAsking.push_back(buttonColour());
    };
    start();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(colourWhileAsking, std::vector<std::uint32_t>{vq::server::kColourOff});
    const QString replaced = text("HTTP Server Port");
    EXPECT_TRUE(messages.first().endsWith(QStringLiteral("replaced by %1.").arg(replaced)));
    // The rebuild that follows the message (start-up may have rebuilt the page already).
    ASSERT_TRUE(module->TimerDelayPicture->enabled());
    module->TimerDelayPictureTimer(nullptr);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(text("HTTP Server Port"), replaced);
    EXPECT_EQ(form->ServerPort, replaced);
    CurlClient client;
    const CurlReply page = client.get(vq::testing::url(static_cast<std::uint16_t>(replaced.toInt()), "/"));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(buttonColour(), vq::server::kColourOn);
    ::close(holder);
}

// Catches: a minimised window whose picture goes stale because requests never ask for a grab.
TEST_F(ServerFormFixture, PictureRequestWhileMinimisedAsksForAGrab)
{
    start();
    form->fcShapeBtnHttp->click();
    int grabs = 0;
    QObject::connect(module->TimerRefreshMain, &vq::platform::AppTimer::tick, [&] { ++grabs; });
    module->TimerRefreshMain->setEnabled(false);
    ASSERT_EQ(get("/vq.jpg").status, 200);
    drainPosted();
    EXPECT_FALSE(module->TimerRefreshMain->enabled() || grabs > 0) << "no grab while the window is shown";

    module->TrayIcon->minimize();
    ASSERT_TRUE(form->Minimized);
    ASSERT_EQ(get("/vq.jpg").status, 200);
    drainPosted();
    EXPECT_TRUE(module->TimerRefreshMain->enabled() || grabs > 0);
}

// Catches: memory that grows as long as pictures are served, because every picture gave the
// button two new palettes.
TEST_F(ServerFormFixture, AFloodOfPicturesRepaintsTheButtonOnlyNowAndThen)
{
    start();
    form->fcShapeBtnHttp->click();
    struct PaletteCounter : QObject {
        int changes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            changes += event->type() == QEvent::PaletteChange;
            return false;
        }
    } counter;
    form->fcShapeBtnHttp->installEventFilter(&counter);
    // Eight viewers at once, as a benchmark client would; the server's clock moves 10 ms a picture.
    std::atomic<int> served{0};
    std::vector<std::thread> viewers;
    for (int v = 0; v < 8; ++v)
        viewers.emplace_back([&] {
            CurlClient client;
            for (int i = 0; i < 50; ++i) {
                served += client.get(vq::testing::url(port, "/vq.jpg")).status == 200;
                clock->advance(10ms);
            }
        });
    // The main loop runs while the pictures go out, as in the program.
    for (int i = 0; i < 1000000 && served < 400; ++i)
        QCoreApplication::processEvents();
    for (auto &viewer : viewers)
        viewer.join();
    drainPosted();
    EXPECT_EQ(served, 400);
    // Four seconds on the server's clock: a flash every quarter second at most.
    EXPECT_LE(counter.changes, 2 * 16 + 2);
    EXPECT_EQ(buttonColour(), vq::server::kColourOn);
}

TEST_F(ServerFormFixture, BrowserAndClipboardCommands)
{
    start();
    module->ActionRunBrowser->trigger();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.first(), QUrl(address(port)));
    EXPECT_EQ(module->ActionHTTPServer->Tag, 0);

    module->ActionHTTPCopyClipboard->trigger();
    EXPECT_EQ(module->ActionHTTPServer->Tag, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address(port));

    // The drop-down button repeats the last command.
    module->ActionHTTPServer->Tag = 0;
    module->ActionHTTPServerExecute(nullptr);
    EXPECT_EQ(desktop.opened.size(), 2);

    // The address comes from the settings file: nothing but an http address is opened.
    setText("HTTP Temp Address", QStringLiteral("file:///etc/passwd"));
    module->ActionRunBrowser->trigger();
    EXPECT_EQ(desktop.opened.size(), 2);
}

TEST_F(ServerFormFixture, RealEndStopsTheServer)
{
    start();
    form->fcShapeBtnHttp->click();
    ASSERT_EQ(get("/").status, 200);
    form->requestRealEnd();
    EXPECT_EQ(loopEnds, 1);
    EXPECT_EQ(get("/").code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(buttonColour(), vq::server::kColourOff);
}

// Catches: the window going away while connection threads still read its picture and options.
TEST_F(ServerFormFixture, WindowGoesWhileServing)
{
    start();
    form->fcShapeBtnHttp->click();
    ASSERT_EQ(get("/vq.jpg").status, 200);
    CurlClient kept;
    ASSERT_EQ(kept.get(vq::testing::url(port, "/vq.jpg")).status, 200);
    form.reset();
    FormGhost = nullptr;
    EXPECT_EQ(get("/").code, CURLE_COULDNT_CONNECT);
}

} // namespace
