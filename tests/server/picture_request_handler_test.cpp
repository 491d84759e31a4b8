// The request handler without sockets: paths as the layer hands them (decoded once).
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/jpeg/jpeg_codec.h"
#include "server/page_template.h"
#include "server/picture_request_handler.h"
#include "server/server_texts.h"
#include "server/server_fixture.h"

using namespace vq;
using namespace vq::server;
using namespace vq::testing;

namespace {

std::string bodyOf(http::HttpResponse &response)
{
    if (auto *text = std::get_if<std::string>(&response.body))
        return *text;
    if (auto *body = std::get_if<http::SharedBody>(&response.body))
        return *body ? std::string((*body)->bytes->begin(), (*body)->bytes->end()) : std::string();
    if (auto *file = std::get_if<http::FileBody>(&response.body)) {
        std::string out(file->size, '\0');
        const ssize_t n = ::pread(file->fd.get(), out.data(), out.size(), 0);
        out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return out;
    }
    return {};
}

class HandlerTest : public ::testing::Test {
protected:
    explicit HandlerTest(const std::string &folderName = "prog") : root(folderName)
    {
        ServerSettings s;
        s.serverEnabled = true;
        settings.set(s);
        page.set(pageText(320, 240));
        pictures.publish(uniformPicture(320, 240, 0x80));
    }

    void configure(bool authOn, const std::string &user, const std::string &password,
                   bool enabled = true, double quality = 90)
    {
        settings.set(makeServerSettings(authOn, user, password, enabled, quality));
    }

    http::HttpResponse get(const std::string &path,
                           std::optional<http::Credentials> auth = std::nullopt)
    {
        http::HttpRequest request;
        request.method = "GET";
        request.path = path;
        request.auth = std::move(auth);
        request.peer = "127.0.0.1";
        return handler.handle(request);
    }

    std::vector<std::string> logged()
    {
        std::lock_guard lock(logMutex);
        return logLines;
    }

    RootFixture root;
    SnapshotBox<ServerSettings> settings;
    SnapshotBox<std::string> page;
    imaging::OutputPictureStore pictures;
    QueuePoster poster;
    std::vector<std::uint32_t> colours;
    int refreshes = 0;
    bool serverListening = true;
    ServerUiHandoff ui{poster, UiSinks{[this](std::uint32_t c) { colours.push_back(c); },
                                       [this] { return serverListening; },
                                       [this] { ++refreshes; }}};
    std::atomic<bool> minimized{false};
    std::mutex logMutex;
    std::vector<std::string> logLines;
    PictureRequestHandler handler{RequestEnv{&settings, &page, root.folder.get(), &pictures, &ui,
                                             &minimized, [this](const std::string &line) {
                                                 std::lock_guard lock(logMutex);
                                                 logLines.push_back(line);
                                             }}};
};

TEST(ServerTexts, ErrorBodiesKeepTheirExactLength)
{
    EXPECT_EQ(kAuthFailedBody.size(), 156u);
    EXPECT_EQ(kAccessDeniedBody.size(), 145u);
    EXPECT_EQ(kAuthFailedBody.substr(75, 35),
              "\n                                 C");  // a line feed, then 33 blanks
}

enum class Expect { Page, Picture, DiskPicture, Jar, SubJar, Empty, Denied, Bad };

struct PathCase {
    std::string path;
    Expect expect;
};

void PrintTo(const PathCase &c, std::ostream *os)
{
    for (char ch : c.path)
        if (ch == '\0')
            *os << "\\0";
        else
            *os << ch;
}

class HandlerPaths : public HandlerTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(HandlerPaths, AnswersByNameInsideTheFolderOnly)
{
    http::HttpResponse response = get(GetParam().path);
    const std::string body = bodyOf(response);
    EXPECT_EQ(body.find(kSentinel), std::string::npos);
    switch (GetParam().expect) {
    case Expect::Page:
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.contentType, "text/html");
        EXPECT_EQ(body, pageText(320, 240));
        break;
    case Expect::Picture: {
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.contentType, "image/jpeg");
        jpeg::DecodedImage decoded;
        ASSERT_TRUE(jpeg::decode({reinterpret_cast<const std::uint8_t *>(body.data()), body.size()},
                                 decoded));
        EXPECT_EQ(decoded.width, 320);
        EXPECT_EQ(decoded.height, 240);
        break;
    }
    case Expect::DiskPicture:
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.contentType, "image/jpeg");
        EXPECT_EQ(body, kDiskJpeg);
        break;
    case Expect::Jar:
    case Expect::SubJar:
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.contentType, "application/java-archive");
        EXPECT_EQ(body, GetParam().expect == Expect::Jar ? std::string(kJarBytes)
                                                          : std::string(kJarBytes) + " in sub");
        break;
    case Expect::Empty:
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.contentType, "text/html");
        EXPECT_TRUE(std::holds_alternative<std::monostate>(response.body));
        break;
    case Expect::Denied:
        EXPECT_EQ(response.status, 403);
        EXPECT_EQ(body, kAccessDeniedBody);
        EXPECT_TRUE(response.realm.empty());
        break;
    case Expect::Bad:
        EXPECT_EQ(response.status, 400);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandlerPaths,
    ::testing::Values(
        PathCase{"/", Expect::Page}, PathCase{"/sub/", Expect::Page}, PathCase{"//", Expect::Page},
        PathCase{"/sub/../", Expect::Page}, PathCase{"/nowhere/", Expect::Page},
        PathCase{"/%2e%2e/", Expect::Page},  // sent as %252e%252e: a literal folder name
        PathCase{"/vq.jpg", Expect::Picture}, PathCase{"/a/b/vq.jpg", Expect::Picture},
        PathCase{"/sub\\vq.jpg", Expect::Picture}, PathCase{"//vq.jpg", Expect::Picture},
        PathCase{"/./vq.jpg", Expect::Picture}, PathCase{"/sub/../vq.jpg", Expect::Picture},
        PathCase{"/../prog/vq.jpg", Expect::Picture},  // expands back inside the folder
        PathCase{"/deVuv.jar", Expect::Jar}, PathCase{"/sub/deVuv.jar", Expect::SubJar},
        PathCase{"/sub\\deVuv.jar", Expect::SubJar},
        PathCase{"/favicon.ico", Expect::Empty}, PathCase{"/VQ.JPG", Expect::Empty},
        PathCase{"/DEVUV.JAR", Expect::Empty}, PathCase{"/%2e%2e", Expect::Empty},
        PathCase{"/sub/.", Expect::Empty}, PathCase{"/c:vq.jpg", Expect::Empty},
        PathCase{"/vq.jpg.", Expect::Empty}, PathCase{"/sub", Expect::Empty},
        PathCase{"/../secret.txt", Expect::Denied}, PathCase{"/../x", Expect::Denied},
        PathCase{"/../../etc/passwd", Expect::Denied},
        PathCase{"/..\\..\\etc/passwd", Expect::Denied}, PathCase{"/..\\secret.txt", Expect::Denied},
        PathCase{"/a..b.jpg", Expect::Denied}, PathCase{"/....//", Expect::Denied},
        PathCase{"/.", Expect::Denied}, PathCase{"/sub/..", Expect::Denied},
        PathCase{"/../prog2/vq.jpg", Expect::Denied},  // a sibling sharing the name's start
        PathCase{"/../outside/deVuv.jar", Expect::Denied},
        PathCase{std::string("/deVuv.jar\0.txt", 15), Expect::Bad},
        PathCase{std::string("/\0/../../secret.txt", 19), Expect::Bad}));

TEST_F(HandlerTest, PictureFromDiskWhileTheServerItemIsOff)
{
    configure(false, "", "", false);
    http::HttpResponse response = get("/vq.jpg");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, "image/jpeg");
    EXPECT_EQ(bodyOf(response), kDiskJpeg);
    std::filesystem::remove(root.root / "vq.jpg");
    EXPECT_EQ(get("/vq.jpg").status, 404);
}

struct DiskVariant {
    const char *name;
    std::function<void(const RootFixture &)> make;
    const char *path;
};

TEST_F(HandlerTest, AppletIsServedOnlyAsARegularFileInsideTheFolder)
{
    const auto jar = [](const RootFixture &r) { return r.root / "deVuv.jar"; };
    const DiskVariant variants[] = {
        {"missing", [&](const RootFixture &r) { std::filesystem::remove(jar(r)); }, "/deVuv.jar"},
        {"link to a file outside",
         [&](const RootFixture &r) {
             std::filesystem::remove(jar(r));
             std::filesystem::create_symlink(r.base / "secret.txt", jar(r));
         },
         "/deVuv.jar"},
        {"link to a file inside",
         [&](const RootFixture &r) {
             std::filesystem::remove(jar(r));
             std::filesystem::create_symlink(r.root / "sub" / "deVuv.jar", jar(r));
         },
         "/deVuv.jar"},
        {"fifo",
         [&](const RootFixture &r) {
             std::filesystem::remove(jar(r));
             ASSERT_EQ(::mkfifo(jar(r).c_str(), 0600), 0);
         },
         "/deVuv.jar"},
        {"directory",
         [&](const RootFixture &r) {
             std::filesystem::remove(jar(r));
             std::filesystem::create_directory(jar(r));
         },
         "/deVuv.jar"},
        {"folder link to outside",
         [&](const RootFixture &r) {
             std::filesystem::remove_all(r.root / "sub");
             std::filesystem::create_directory_symlink(r.base / "outside", r.root / "sub");
         },
         "/sub/deVuv.jar"},
    };
    for (const DiskVariant &variant : variants) {
        SCOPED_TRACE(variant.name);
        RootFixture fresh;
        variant.make(fresh);
        PictureRequestHandler h{RequestEnv{&settings, &page, fresh.folder.get(), &pictures, &ui,
                                           &minimized, {}}};
        http::HttpRequest request;
        request.path = variant.path;
        const auto before = std::chrono::steady_clock::now();
        http::HttpResponse response = h.handle(request);
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        EXPECT_EQ(response.status, 404);
        EXPECT_EQ(bodyOf(response).find(kSentinel), std::string::npos);
    }
}

struct AuthCase {
    bool on;
    std::string user, password;
    std::optional<http::Credentials> sent;
    std::string path;
    int status;
};

void PrintTo(const AuthCase &c, std::ostream *os)
{
    *os << (c.on ? "on " : "off ") << c.path << " -> " << c.status;
}

class HandlerAuth : public HandlerTest, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(HandlerAuth, LoginIsCheckedBeforeAnythingElse)
{
    const AuthCase &c = GetParam();
    configure(c.on, c.user, c.password);
    http::HttpResponse response = get(c.path, c.sent);
    EXPECT_EQ(response.status, c.status);
    if (c.status == 401) {
        EXPECT_EQ(response.realm, "Varnolt WebCam");
        EXPECT_EQ(bodyOf(response), kAuthFailedBody);
    } else {
        EXPECT_TRUE(response.realm.empty());
    }
}

using Cred = http::Credentials;
INSTANTIATE_TEST_SUITE_P(
    Table, HandlerAuth,
    ::testing::Values(
        AuthCase{false, "bob", "pw", std::nullopt, "/", 200},
        AuthCase{false, "bob", "pw", Cred{"x", "y"}, "/", 200},
        AuthCase{true, "", "", std::nullopt, "/", 200},
        AuthCase{true, "", "", Cred{"x", ""}, "/", 401},
        AuthCase{true, " bob ", "\tpw \x01", Cred{"bob", "pw"}, "/", 200},
        AuthCase{true, "bob", "pw", Cred{"bob", "pw"}, "/", 200},
        AuthCase{true, "bob", "pw", Cred{"bob", "wrong"}, "/", 401},
        AuthCase{true, "bob", "pw", Cred{"wrong", "pw"}, "/", 401},
        AuthCase{true, "bob", "pw", Cred{"Bob", "pw"}, "/", 401},
        AuthCase{true, "bob", "pw", Cred{"bob", "pw "}, "/", 401},
        AuthCase{true, "bob", "pw", Cred{"bob", "p"}, "/", 401},
        AuthCase{true, "bob", "pw", Cred{"bob", std::string("pw\0junk", 7)}, "/", 401},
        AuthCase{true, "bob", "pw", Cred{std::string("bob\0", 4), "pw"}, "/", 401},
        AuthCase{true, "", "", Cred{std::string("\0", 1), ""}, "/", 401},
        AuthCase{true, "bob", "pw", std::nullopt, "/", 401},
        AuthCase{true, "bob", "pw", Cred{"bob", "wrong"}, "/../x", 401},
        AuthCase{true, "bob", "pw", Cred{"bob", "pw"}, "/../x", 403}));

TEST(ConstantTimeEquals, UnequalLengthsAndEmptyTexts)
{
    EXPECT_TRUE(constantTimeEquals("", ""));
    EXPECT_TRUE(constantTimeEquals("secret", "secret"));
    EXPECT_FALSE(constantTimeEquals("", "a"));
    EXPECT_FALSE(constantTimeEquals("a", ""));
    EXPECT_FALSE(constantTimeEquals("secret", "secret2"));
    EXPECT_FALSE(constantTimeEquals(std::string_view("a\0", 2), "a"));
    EXPECT_FALSE(constantTimeEquals("Secret", "secret"));
}

TEST(ServerSettings, TrimAndQuality)
{
    EXPECT_EQ(trimControl(" \t\x01 bob \r\n"), "bob");
    EXPECT_EQ(trimControl("  "), "");
    EXPECT_EQ(trimControl("a b"), "a b");
    const std::pair<double, int> qualities[] = {{55.7, 55}, {0, 1}, {-3, 1}, {1.9, 1}, {100, 100},
                                                {250, 100}, {90, 90}, {std::nan(""), 90}};
    for (auto [spin, expected] : qualities)
        EXPECT_EQ(qualityFromSpin(spin), expected) << spin;
}

TEST_F(HandlerTest, PictureIsEncodedOnceAtTheSettingsQuality)
{
    configure(false, "", "", true, 55.7);
    http::HttpResponse first = get("/vq.jpg");
    http::HttpResponse second = get("/vq.jpg");
    auto *a = std::get_if<http::SharedBody>(&first.body);
    auto *b = std::get_if<http::SharedBody>(&second.body);
    ASSERT_TRUE(a && b && *a && *b);
    EXPECT_EQ(a->get(), b->get()) << "the second request encoded again";

    const auto snapshot = pictures.take();
    std::vector<std::uint8_t> direct;
    const imaging::Picture24 &p = snapshot->picture();
    ASSERT_TRUE(jpeg::encode({p.bgr.data(), p.width, p.height, p.stride, jpeg::PixelLayout::Bgr24},
                             55, direct));
    EXPECT_EQ(*(*a)->bytes, direct);

    pictures.publish(uniformPicture(160, 120, 0x10));
    http::HttpResponse third = get("/vq.jpg");
    auto *c = std::get_if<http::SharedBody>(&third.body);
    ASSERT_TRUE(c && *c);
    EXPECT_NE(*(*c)->bytes, *(*a)->bytes);
    jpeg::HeaderInfo info;
    ASSERT_TRUE(jpeg::readHeader(*(*c)->bytes, info));
    EXPECT_EQ(info.width, 160);
}

TEST_F(HandlerTest, PictureKeepsItsColourChannels)
{
    imaging::Picture24 red = imaging::Picture24::blank(64, 48);
    for (int y = 0; y < red.height; ++y)
        for (int x = 0; x < red.width; ++x) {
            std::uint8_t *px = red.row(y) + 3 * x;
            px[0] = 0;
            px[1] = 0;
            px[2] = 255;
        }
    pictures.publish(std::move(red));
    http::HttpResponse response = get("/vq.jpg");
    const std::string body = bodyOf(response);
    jpeg::DecodedImage decoded;
    ASSERT_TRUE(jpeg::decode({reinterpret_cast<const std::uint8_t *>(body.data()), body.size()},
                             decoded));
    const std::uint8_t *centre = decoded.bgr.data() + (24 * 64 + 32) * 3;
    EXPECT_LT(centre[0], 10);
    EXPECT_LT(centre[1], 10);
    EXPECT_GT(centre[2], 245);
}

TEST(HandlerFailure, NoPictureGivesServerErrorAndOneLogLine)
{
    for (const bool publishEmpty : {false, true}) {
        SCOPED_TRACE(publishEmpty ? "empty picture" : "nothing published");
        RootFixture root;
        SnapshotBox<ServerSettings> settings;
        ServerSettings s;
        s.serverEnabled = true;
        settings.set(s);
        SnapshotBox<std::string> page;
        imaging::OutputPictureStore pictures;
        if (publishEmpty)
            pictures.publish(imaging::Picture24{});
        std::vector<std::string> lines;
        PictureRequestHandler handler{RequestEnv{&settings, &page, root.folder.get(), &pictures,
                                                 nullptr, nullptr,
                                                 [&](const std::string &l) { lines.push_back(l); }}};
        http::HttpRequest request;
        request.path = "/vq.jpg";
        http::HttpResponse response = handler.handle(request);
        EXPECT_EQ(response.status, 500);
        EXPECT_EQ(std::get<std::string>(response.body), http::kInternalErrorBody);
        EXPECT_EQ(lines, std::vector<std::string>{"Assign http content stream failed"});
        pictures.publish(uniformPicture(8, 8, 1));
        EXPECT_EQ(handler.handle(request).status, 200);
        EXPECT_EQ(lines.size(), 1u);
    }
}

TEST_F(HandlerTest, MinimisedRequestsShareOneRefreshGrab)
{
    for (int i = 0; i < 1000; ++i)
        get("/vq.jpg");
    poster.drain();
    EXPECT_EQ(refreshes, 0) << "not minimised: nothing to grab";

    minimized = true;
    for (int i = 0; i < 1000; ++i)
        get("/vq.jpg");
    EXPECT_LE(poster.pending(), 2u);  // one refresh, one recolour
    poster.drain();
    EXPECT_EQ(refreshes, 1);
    get("/vq.jpg");
    poster.drain();
    EXPECT_EQ(refreshes, 2);
    get("/");  // the page needs no picture
    poster.drain();
    EXPECT_EQ(refreshes, 2);
}

TEST_F(HandlerTest, ButtonIsYellowWhileAPictureIsMadeThenShowsTheListeningState)
{
    ui.pictureBegins();  // a request still inside
    get("/vq.jpg");
    poster.drain();
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.back(), kColourBusy);
    ui.pictureEnds();
    poster.drain();
    EXPECT_EQ(colours.back(), kColourOn);
    serverListening = false;
    ui.recolour();
    EXPECT_EQ(colours.back(), kColourOff);
}

TEST_F(HandlerTest, SettingsChangesReachTheNextRequest)
{
    EXPECT_EQ(get("/").status, 200);
    configure(true, "bob", "pw");
    EXPECT_EQ(get("/").status, 401);
    configure(true, "bob", "pw", false);
    http::HttpResponse fromDisk = get("/vq.jpg", Cred{"bob", "pw"});
    EXPECT_EQ(bodyOf(fromDisk), kDiskJpeg);
    page.set("other page");
    http::HttpResponse response = get("/", Cred{"bob", "pw"});
    EXPECT_EQ(bodyOf(response), "other page");
}

TEST_F(HandlerTest, ManyThreadsAtOnceSeeWholePictures)
{
    std::atomic<bool> stop{false};
    std::thread composer([&] {
        for (int frame = 0; frame < 200 && !stop; ++frame)
            pictures.publish(uniformPicture(64, 48, static_cast<std::uint8_t>(frame * 37)));
    });
    std::vector<std::thread> readers;
    std::atomic<int> torn{0};
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                http::HttpResponse response = get("/vq.jpg");
                const std::string body = bodyOf(response);
                jpeg::DecodedImage decoded;
                if (!jpeg::decode({reinterpret_cast<const std::uint8_t *>(body.data()),
                                   body.size()},
                                  decoded)) {
                    ++torn;
                    continue;
                }
                const auto [lo, hi] = std::minmax_element(decoded.bgr.begin(), decoded.bgr.end());
                if (*hi - *lo > 4)
                    ++torn;
            }
        });
    for (auto &r : readers)
        r.join();
    stop = true;
    composer.join();
    EXPECT_EQ(torn, 0);
}

class HandlerInOddFolder : public HandlerTest {
protected:
    HandlerInOddFolder() : HandlerTest("x..y") {}
};

TEST_F(HandlerInOddFolder, DotsInTheFolderNameDenyNothing)
{
    EXPECT_EQ(get("/vq.jpg").contentType, "image/jpeg");
    EXPECT_EQ(get("/").status, 200);
    EXPECT_EQ(get("/a..b").status, 403);
}

} // namespace

namespace {

// Random paths built from the characters that matter: whatever comes in, the answer is one of
// the known ones and nothing outside the folder is ever sent.
TEST_F(HandlerTest, RandomPathsNeverLeaveTheFolder)
{
    const std::string alphabet[] = {"/", "\\", ".", "..", "sub", "vq.jpg", "deVuv.jar", "x",
                                    "%2e", ":", std::string(1, '\0'), "prog", "outside",
                                    "secret.txt", " "};
    std::minstd_rand rng(20261227);
    int filesSent = 0;
    int denied = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string path = "/";
        const int parts = static_cast<int>(rng() % 8);
        for (int p = 0; p < parts; ++p)
            path += alphabet[rng() % std::size(alphabet)];
        http::HttpResponse response = get(path);
        const int s = response.status;
        ASSERT_TRUE(s == 200 || s == 400 || s == 403 || s == 404) << s << " for " << path;
        denied += s == 403;
        if (auto *file = std::get_if<http::FileBody>(&response.body)) {
            ++filesSent;
            struct stat opened {};
            ASSERT_EQ(::fstat(file->fd.get(), &opened), 0);
            bool inside = false;
            for (const auto &entry : std::filesystem::recursive_directory_iterator(root.root)) {
                struct stat candidate {};
                if (::lstat(entry.path().c_str(), &candidate) == 0 &&
                    candidate.st_ino == opened.st_ino && candidate.st_dev == opened.st_dev)
                    inside = true;
            }
            ASSERT_TRUE(inside) << path;
        }
        ASSERT_EQ(bodyOf(response).find(kSentinel), std::string::npos) << path;
    }
    EXPECT_GT(filesSent, 50);
    EXPECT_GT(denied, 1000);
}

} // namespace
