// Activation, the port replacement, addresses and the page, on a scripted server layer.
#include <map>

#include <gtest/gtest.h>

#include "platform/http/fake_server_layer.h"
#include "server/picture_server.h"
#include "server/server_texts.h"
#include "server/server_fixture.h"

using namespace vq;
using namespace vq::server;
using namespace vq::testing;

namespace {

TEST(PageTemplate, ExactBytes)
{
    const std::string script =
        "<script>function vqNext(i){setTimeout(function(){i.src=\"vq.jpg?\"+new Date().getTime();},1000);}"
        "</script>\r\n";
    const std::string expected320 =
        "<html>\r\n<head>\r\n<title>Varnolt WebCam</title>\r\n</head>\r\n\r\n<body>\r\n"
        "<applet archive=\"deVuv.jar\" code=\"deVuv.class\"width=320 height=240>\r\n"
        "<param name=\"filename\" value=\"vq.jpg\">\r\n"
        "<param name=\"notice\" value=\"Varnolt WebCam 1.0\">\r\n" +
        script +
        "<img src=\"vq.jpg\" width=320 height=240 alt=\"Varnolt WebCam\" onload=\"vqNext(this)\" "
        "onerror=\"vqNext(this)\">\r\n"
        "</applet>\r\n\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(pageText(320, 240), expected320);
    EXPECT_EQ(expected320.size(), 469u);
    const std::vector<std::string> lines = pageLines(640, 480);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[6], "<applet archive=\"deVuv.jar\" code=\"deVuv.class\"width=640 height=480>");
    EXPECT_EQ(lines[10].rfind("<img src=\"vq.jpg\" width=640 height=480 ", 0), 0u) << lines[10];
    EXPECT_EQ(lines[11], "</applet>");
    EXPECT_EQ(pageText(160, 120).size(), 469u);
}

struct AddressCase {
    std::string address;
    HostAndPort before;
    HostAndPort expected;
};

TEST(TempAddress, HostAndPortAreParsedOut)
{
    const AddressCase cases[] = {
        {"http://127.0.0.1:80/", {}, {"127.0.0.1", "80"}},
        {"http://Default:8080/", {}, {"Default", "8080"}},
        {"127.0.0.1:81/", {"h", "82"}, {"h", "82"}},
        {"xhttp://h:81/", {}, {"h", "81"}},
        {"http://h/", {"", "82"}, {"h", "82"}},
        {"http://h:8080", {}, {"h", "8080"}},
        {"", {"h", "1"}, {"h", "1"}},
    };
    for (const AddressCase &c : cases)
        EXPECT_EQ(parseTempAddress(c.address, c.before), c.expected) << c.address;
}

TEST(TempAddress, PortTextToPort)
{
    const std::pair<const char *, int> cases[] = {{"abc", 80}, {"", 80},    {"0", 80},
                                                  {"70000", 80}, {"-1", 80}, {"8080", 8080},
                                                  {"65535", 65535}, {" 81", 80}, {"0081", 81}};
    for (auto [text, port] : cases)
        EXPECT_EQ(portFromText(text), port) << text;
    EXPECT_EQ(tempAddressFor("Default", "vm", " 8080\t"), "http://vm:8080/");
    EXPECT_EQ(tempAddressFor("10.0.0.5", "vm", "81"), "http://10.0.0.5:81/");
}

TEST(TempAddress, OnlyHttpAddressesAreOpened)
{
    EXPECT_EQ(browsableUrl("http://127.0.0.1:80/"), "http://127.0.0.1:80/");
    EXPECT_EQ(browsableUrl("HTTP://vm:8080/"), "HTTP://vm:8080/");
    for (const char *refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://h/", "",
                                "http:///nohost", "/usr/bin/xterm", "https://h/"})
        EXPECT_FALSE(browsableUrl(refused)) << refused;
}

TEST(AddressChoices, DefaultAndTheFirstSixAddresses)
{
    AddressChoices choices;
    FakeHostInfo info;
    choices.refresh(info);
    EXPECT_EQ(choices.hostName, "0");
    EXPECT_TRUE(choices.items.empty());

    info.result = HostAddresses{"vm", {"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4", "5.5.5.5",
                                       "6.6.6.6", "7.7.7.7", "8.8.8.8"}};
    choices.refresh(info);
    EXPECT_EQ(choices.hostName, "vm");
    EXPECT_EQ(choices.items, (std::vector<std::string>{"Default", "1.1.1.1", "2.2.2.2", "3.3.3.3",
                                                       "4.4.4.4", "5.5.5.5", "6.6.6.6"}));
    info.result.reset();
    choices.refresh(info);
    EXPECT_EQ(choices.hostName, "vm");
    EXPECT_EQ(choices.items.size(), 7u);
}

TEST(AddressChoices, SystemQueryGivesANameAndLoopback)
{
    SystemHostInfo info;
    const auto host = info.query();
    ASSERT_TRUE(host);
    EXPECT_FALSE(host->name.empty());
    EXPECT_NE(std::find(host->ipv4.begin(), host->ipv4.end(), "127.0.0.1"), host->ipv4.end());
}

// The main window's side, recorded.
class ServerTest : public ::testing::Test {
protected:
    ServerTest()
    {
        options[std::string(kEnableHttpServer)] = "True";
        options[std::string(kHttpServerPort)] = "80";
        options[std::string(kHttpTempAddress)] = "http://127.0.0.1:80/";
        PictureServerEnv env;
        env.optionOn = [this](std::string_view tag) { return options[std::string(tag)] == "True"; };
        env.optionText = [this](std::string_view tag) { return options[std::string(tag)]; };
        env.setOptionText = [this](std::string_view tag, const std::string &value) {
            options[std::string(tag)] = value;
        };
        env.log = [this](const std::string &line) { log.push_back(line); };
        env.message = [this](const std::string &caption, const std::string &text) {
            messages.push_back(caption + "|" + text);
            timerRestartsAtMessage = timerRestarts;
            colourAtMessage = colour;
        };
        env.random = [this](int n) {
            EXPECT_EQ(n, 100);
            return randomValue;
        };
        env.restartDelayTimer = [this] { ++timerRestarts; };
        env.setButtonColour = [this](std::uint32_t c) { colour = c; };
        env.openUrl = [this](const std::string &u) { opened.push_back(u); };
        env.setClipboardText = [this](const std::string &t) { clipboard.push_back(t); };
        auto fake = std::make_unique<http::FakeServerLayer>();
        layer = fake.get();
        server = std::make_unique<PictureServer>(std::move(fake), http::ServerConfig{}, root.folder,
                                                 pictures, poster, clock, std::move(env));
    }

    RootFixture root;
    imaging::OutputPictureStore pictures;
    QueuePoster poster;
    ManualClock clock;
    std::map<std::string, std::string> options;
    std::vector<std::string> log, messages, opened, clipboard;
    int randomValue = 17;
    int timerRestarts = 0;
    int timerRestartsAtMessage = -1;
    std::uint32_t colour = 0;
    std::uint32_t colourAtMessage = 0;
    http::FakeServerLayer *layer = nullptr;
    std::unique_ptr<PictureServer> server;
};

TEST_F(ServerTest, BuildParsesTheAddressAndListensOnItsPort)
{
    options[std::string(kHttpTempAddress)] = "http://127.0.0.1:8081/";
    server->buildPageTemplate(640, 480);
    EXPECT_EQ(server->serverAddress(), (HostAndPort{"127.0.0.1", "8081"}));
    EXPECT_EQ(layer->starts, std::vector<std::uint16_t>{8081});
    EXPECT_TRUE(server->listening());
    EXPECT_TRUE(server->activateChecked());
    EXPECT_EQ(colour, kColourOn);
    EXPECT_EQ(*server->page(), pageText(640, 480));
    EXPECT_TRUE(log.empty());
}

TEST_F(ServerTest, DefaultHostStandsForTheHostName)
{
    FakeHostInfo info;
    info.result = HostAddresses{"vm", {"10.0.0.2"}};
    server->listHostAddresses(info);
    options[std::string(kHttpTempAddress)] = "http://Default:8080/";
    server->buildPageTemplate(320, 240);
    EXPECT_EQ(server->serverAddress().host, "vm");
}

TEST_F(ServerTest, PortChangeRewritesTheAddressAndListensAfterTheDelay)
{
    FakeHostInfo info;
    info.result = HostAddresses{"vm", {}};
    server->listHostAddresses(info);
    server->buildPageTemplate(320, 240);
    options[std::string(kHttpServerPort)] = "8080";
    server->addressChosen("Default");
    EXPECT_EQ(options[std::string(kHttpTempAddress)], "http://vm:8080/");
    EXPECT_EQ(timerRestarts, 1);
    server->buildPageTemplate(320, 240);  // the delay timer fired
    EXPECT_EQ(layer->starts.back(), 8080);
}

TEST_F(ServerTest, TakenPortIsReplacedAndTheServerThenListensOnIt)
{
    layer->script = {http::StartResult::Busy, http::StartResult::Listening};
    server->buildPageTemplate(320, 240);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "http port bind failed",
                       "Selected HTTP port 80 is busy. The port will be replaced by 1295."}));
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Varnolt WebCam|Selected HTTP port 80 is busy. The port will be "
                            "replaced by 1295."});
    EXPECT_EQ(options[std::string(kHttpTempAddress)], "http://127.0.0.1:1295/");
    EXPECT_EQ(options[std::string(kHttpServerPort)], "1295");
    EXPECT_EQ(timerRestartsAtMessage, 0) << "the rebuild must start after the message box";
    EXPECT_EQ(timerRestarts, 1);
    EXPECT_FALSE(server->listening());
    EXPECT_EQ(colour, kColourOff);

    server->buildPageTemplate(320, 240);  // the delay timer fired
    EXPECT_EQ(layer->starts, (std::vector<std::uint16_t>{80, 1295}));
    EXPECT_TRUE(server->listening());
    EXPECT_EQ(colour, kColourOn);
}

// Start-up activates several times before the rebuild on the new port: only the first
// activation may tell of a replacement, and the port it names is the one the rebuild tries.
TEST_F(ServerTest, ActivationsBeforeTheRebuildKeepTheFirstReplacement)
{
    layer->script = {http::StartResult::Busy, http::StartResult::Busy, http::StartResult::Busy,
                     http::StartResult::Listening};
    server->buildPageTemplate(320, 240);
    server->enableChanged();
    server->activate();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(timerRestarts, 1);
    EXPECT_EQ(options[std::string(kHttpServerPort)], "1295");
    EXPECT_EQ(colour, kColourOff);
    server->buildPageTemplate(320, 240);  // the delay timer fired
    EXPECT_EQ(layer->starts, (std::vector<std::uint16_t>{80, 80, 80, 1295}));
    EXPECT_TRUE(server->listening());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(colour, kColourOn);
}

TEST_F(ServerTest, TheButtonShowsNoRunningServerWhileTheReplacementIsTold)
{
    layer->script = {http::StartResult::Listening, http::StartResult::Busy};
    server->buildPageTemplate(320, 240);
    ASSERT_EQ(colour, kColourOn);
    server->activate();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(colourAtMessage, kColourOff);
}

TEST_F(ServerTest, ASecondTakenPortIsOnlyLogged)
{
    layer->script = {http::StartResult::Refused, http::StartResult::Busy};
    server->buildPageTemplate(320, 240);
    randomValue = 99;
    server->buildPageTemplate(320, 240);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(timerRestarts, 1);
    EXPECT_EQ(layer->starts, (std::vector<std::uint16_t>{80, 1295}));
    EXPECT_EQ(log.back(), "http port bind failed");
    EXPECT_EQ(colour, kColourOff);
    // A later change of its own may replace again.
    layer->script = {http::StartResult::Busy};
    server->activate();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_NE(messages.back().find("replaced by 1377."), std::string::npos);
}

TEST_F(ServerTest, OtherFailuresAreLoggedWithoutAMessage)
{
    layer->script = {http::StartResult::Failed};
    server->buildPageTemplate(320, 240);
    EXPECT_EQ(log, std::vector<std::string>{"http server active failed"});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(timerRestarts, 0);
}

TEST_F(ServerTest, NotANumberPortListensOn80)
{
    options[std::string(kHttpTempAddress)] = "http://h:abc/";
    server->buildPageTemplate(320, 240);
    EXPECT_EQ(layer->starts.back(), 80);
}

TEST_F(ServerTest, MissingProgramFolderStartsNothing)
{
    std::filesystem::remove_all(root.root);
    server->buildPageTemplate(320, 240);
    EXPECT_FALSE(server->activateChecked());
    EXPECT_TRUE(layer->starts.empty());
}

TEST_F(ServerTest, SwitchingOffStopsThenEmptiesTheClientList)
{
    server->buildPageTemplate(320, 240);
    layer->callbacks().connected("10.0.0.7");
    server->expiryTick();
    EXPECT_EQ(server->display().qty, "1");
    options[std::string(kEnableHttpServer)] = "False";
    const int stopsBefore = layer->stops;
    server->enableChanged();
    EXPECT_GT(layer->stops, stopsBefore);
    EXPECT_FALSE(server->listening());
    EXPECT_TRUE(server->display().pickList.empty());
    EXPECT_EQ(server->display().qty, "0");
    EXPECT_TRUE(server->connections().addresses().empty());
    EXPECT_EQ(colour, kColourOff);
    EXPECT_FALSE(server->activateChecked());

    options[std::string(kEnableHttpServer)] = "True";
    server->enableChanged();
    EXPECT_TRUE(server->listening());
    EXPECT_EQ(colour, kColourOn);
}

TEST_F(ServerTest, BrowserAndClipboardCommands)
{
    options[std::string(kHttpTempAddress)] = "http://vm:8080/";
    server->runBrowser();
    EXPECT_EQ(server->actionTag(), 0);
    server->copyToClipboard();
    EXPECT_EQ(server->actionTag(), 1);
    server->actionHttpServer();
    EXPECT_EQ(opened, std::vector<std::string>{"http://vm:8080/"});
    EXPECT_EQ(clipboard, (std::vector<std::string>{"http://vm:8080/", "http://vm:8080/"}));
    server->setActionTag(0);
    server->actionHttpServer();
    EXPECT_EQ(opened.size(), 2u);
    server->setActionTag(5);
    server->actionHttpServer();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(clipboard.size(), 2u);

    options[std::string(kHttpTempAddress)] = "file:///etc/passwd";
    server->runBrowser();
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ServerTest, RequestsGoThroughTheLayerCallbacks)
{
    server->setSettings(makeServerSettings(true, "bob", "pw", true, 90));
    server->buildPageTemplate(320, 240);
    http::HttpRequest request;
    request.path = "/";
    EXPECT_EQ(layer->callbacks().request(request).status, 401);
    request.auth = http::Credentials{"bob", "pw"};
    EXPECT_EQ(layer->callbacks().request(request).status, 200);
}

} // namespace
