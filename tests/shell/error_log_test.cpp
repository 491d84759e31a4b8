#include "shell/error_log.h"

#include "shell/app_paths.h"
#include "shell/option_model.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <vector>

using vq::shell::AppPaths;
using vq::shell::ErrorLog;
using vq::shell::LogSettings;

namespace {

const QDateTime kNow(QDate(2024, 3, 7), QTime(9, 5, 4, 7));
const QByteArray kStamp = "03/07/2024 09:05:04.007  ";

// A temporary program folder, and the current folder moved to a second one, so that a log
// written to the wrong place shows.
class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program_.isValid());
        ASSERT_TRUE(current_.isValid());
        savedCurrent_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(current_.path()));
        AppPaths::setProgramFolderForTesting(program_.path());
    }
    void TearDown() override
    {
        AppPaths::setProgramFolderForTesting({});
        QDir::setCurrent(savedCurrent_);
    }

    ErrorLog log() const
    {
        return ErrorLog([this] { return settings; }, [] { return kNow; });
    }

    QString logPath() const { return program_.filePath(QStringLiteral("vq.log")); }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    LogSettings settings;
    QTemporaryDir program_;
    QTemporaryDir current_;
    QString savedCurrent_;
};

TEST_F(ErrorLogTest, LineIsTimeStampTwoBlanksAndMessage)
{
    struct Case {
        QString message;
        QByteArray expected;
    };
    const Case cases[] = {
        {QStringLiteral("Ftp upload failed"), kStamp + "Ftp upload failed\r\n"},
        // A peer's reply must not split the line or forge a second one.
        {QStringLiteral("FTP error is: a\r\nb"), kStamp + "FTP error is: a  b\r\n"},
        {QStringLiteral("x\ty\x01z\x7f!"), kStamp + "x y z !\r\n"},
        // The exit marker: a line of only the stamp, then an empty line.
        {QStringLiteral("\r\n"), kStamp + "\r\n\r\n"},
        {QStringLiteral("\n"), kStamp + " \r\n"},
        {QString::fromUtf8("Load album image file failed \xc3\xa4"), kStamp + "Load album image file failed \xc3\xa4\r\n"},
    };
    for (const Case &c : cases) {
        QFile::remove(logPath());
        EXPECT_TRUE(log().write(c.message));
        EXPECT_EQ(read(logPath()), c.expected) << c.message.toStdString();
    }
}

TEST_F(ErrorLogTest, AppendsToTheEnd)
{
    put(logPath(), "earlier\r\n");
    log().write(QStringLiteral("Save picture failed"));
    log().write(QStringLiteral("\r\n"));
    EXPECT_EQ(read(logPath()), "earlier\r\n" + kStamp + "Save picture failed\r\n" + kStamp + "\r\n\r\n");
}

TEST_F(ErrorLogTest, PathRules)
{
    ASSERT_TRUE(QDir(current_.path()).mkdir(QStringLiteral("logs")));

    settings.enabled = false;
    EXPECT_FALSE(log().write(QStringLiteral("off")));
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_FALSE(QFile::exists(current_.filePath(QStringLiteral("vq.log"))));

    settings.enabled = true;
    settings.fileName = QStringLiteral("  vq.log ");
    EXPECT_TRUE(log().write(QStringLiteral("bare")));
    EXPECT_TRUE(QFile::exists(logPath()));
    EXPECT_FALSE(QFile::exists(current_.filePath(QStringLiteral("vq.log"))));

    settings.fileName = QStringLiteral("logs/x.log");
    EXPECT_TRUE(log().write(QStringLiteral("relative")));
    EXPECT_EQ(read(current_.filePath(QStringLiteral("logs/x.log"))), kStamp + "relative\r\n");

    const QString absolute = program_.filePath(QStringLiteral("abs.log"));
    settings.fileName = absolute;
    EXPECT_TRUE(log().write(QStringLiteral("absolute")));
    EXPECT_EQ(read(absolute), kStamp + "absolute\r\n");

    // Empty names the program folder itself: nothing can be written there.
    settings.fileName = QString();
    EXPECT_FALSE(log().write(QStringLiteral("empty")));

    settings.fileName = QStringLiteral("missing/folder/x.log");
    EXPECT_FALSE(log().write(QStringLiteral("no folder")));
}

TEST_F(ErrorLogTest, SpecialFileIsNotWritten)
{
    const QString fifo = program_.filePath(QStringLiteral("fifo.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    settings.fileName = QStringLiteral("fifo.log");
    // Must return at once instead of waiting for a reader.
    EXPECT_FALSE(log().write(QStringLiteral("blocked?")));
    settings.fileName = QStringLiteral("/dev/null");
    EXPECT_FALSE(log().write(QStringLiteral("device")));
}

QByteArray linesOf(qint64 size, char fill)
{
    // Lines of 100 bytes (98 + CR LF), cut to size.
    QByteArray out;
    while (out.size() < size)
        out += QByteArray(98, fill) + "\r\n";
    out.truncate(size);
    return out;
}

TEST_F(ErrorLogTest, SizeControlCutsAtTheFirstLineFeedAfter16K)
{
    struct Case {
        const char *name;
        bool controlSize;
        QString limit;
        QByteArray before;
        int messageBytes; // message length, the stamp adds 25
        QByteArray keptBefore; // what remains of the old file
    };
    const QByteArray big = linesOf(130 * 1024, 'o');
    // The first LF at or after 16384: lines end at 99, 199, ...; 16399 is the first at or after.
    const QByteArray bigCut = big.mid(16400);
    const QByteArray noLfAfter16k = linesOf(16300, 'o') + QByteArray(4000, 'n');
    const Case cases[] = {
        {"small file pushed over", true, QStringLiteral("16"), linesOf(16000, 'o'), 500, {}},
        {"far over the limit", true, QStringLiteral("128"), big, 100, bigCut},
        {"no line feed after 16 KB", true, QStringLiteral("16"), noLfAfter16k, 10, {}},
        {"exactly at the limit", true, QStringLiteral("16"), linesOf(16384 - 35, 'o'), 10, linesOf(16384 - 35, 'o')},
        {"one byte over", true, QStringLiteral("16"), linesOf(16384 - 34, 'o'), 10, {}},
        {"size control off", false, QStringLiteral("16"), big, 100, big},
        {"bad limit counts as 128", true, QStringLiteral("abc"), big, 100, bigCut},
        {"bad limit under 128 KB", true, QStringLiteral("1x"), linesOf(100000, 'o'), 100, linesOf(100000, 'o')},
    };
    for (const Case &c : cases) {
        put(logPath(), c.before);
        settings.controlSize = c.controlSize;
        settings.maxFileSize = c.limit;
        const QString message(c.messageBytes, u'm');
        ASSERT_TRUE(log().write(message)) << c.name;
        const QByteArray after = read(logPath());
        EXPECT_EQ(after.size(), c.keptBefore.size() + 25 + c.messageBytes + 2) << c.name;
        EXPECT_TRUE(after == c.keptBefore + kStamp + message.toUtf8() + "\r\n") << c.name;
    }
}

TEST_F(ErrorLogTest, ReadsTheLogItemsOfTheOptionTable)
{
    TwwDataInspector options(QStringLiteral("InspectorOptions"));
    const vq::shell::PickList check{{QStringLiteral("True"), QStringLiteral("False")}, true};
    auto add = [&](TwwInspectorItem *parent, const char *tag, const char *text, bool isCheck = false) {
        vq::shell::ItemInit init;
        init.caption = init.tagString = QString::fromLatin1(tag);
        init.text = QString::fromLatin1(text);
        if (isCheck)
            init.pickList = check;
        return options.addItem(parent, init);
    };
    TwwInspectorItem *history = add(nullptr, "Error history", "True", true);
    TwwInspectorItem *file = add(history, "Log File", "mine.log");
    add(history, "Control size", "False", true);
    add(history, "Max file size", "32");

    const LogSettings got = vq::shell::readLogSettings(options);
    EXPECT_TRUE(got.enabled);
    EXPECT_EQ(got.fileName, "mine.log");
    EXPECT_FALSE(got.controlSize);
    EXPECT_EQ(got.maxFileSize, "32");

    // The log follows the items at every write.
    const ErrorLog fromOptions = ErrorLog::forOptions(options, [] { return kNow; });
    EXPECT_TRUE(fromOptions.write(QStringLiteral("one")));
    file->setEditText(QStringLiteral("other.log"));
    EXPECT_TRUE(fromOptions.write(QStringLiteral("two")));
    history->SetOptionOn(false);
    EXPECT_FALSE(fromOptions.write(QStringLiteral("three")));
    EXPECT_EQ(read(program_.filePath(QStringLiteral("mine.log"))), kStamp + "one\r\n");
    EXPECT_EQ(read(program_.filePath(QStringLiteral("other.log"))), kStamp + "two\r\n");
}

// Many threads, one file: no line may be lost, torn or mixed with another.
class ErrorLogThreads : public ErrorLogTest {
protected:
    static constexpr int kThreads = 8;
    static constexpr int kLines = 1000;

    void writeFromThreads()
    {
        const ErrorLog shared = log();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&shared, t] {
                for (int i = 0; i < kLines; ++i)
                    shared.write(QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(QString(40, u'x')));
            });
        }
        for (std::thread &thread : threads)
            thread.join();
    }

    static const QRegularExpression &linePattern()
    {
        static const QRegularExpression re(
            QStringLiteral("^03/07/2024 09:05:04\\.007  thread (\\d) line (\\d+) x{40}$"));
        return re;
    }
};

TEST_F(ErrorLogThreads, EveryLineArrivesWholeAndInOrder)
{
    settings.controlSize = false;
    writeFromThreads();
    const QByteArray content = read(logPath());
    ASSERT_TRUE(content.endsWith("\r\n"));
    const QList<QByteArray> lines = content.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), kThreads * kLines);
    std::vector<int> next(kThreads, 0);
    for (const QByteArray &raw : lines) {
        ASSERT_TRUE(raw.endsWith('\r')) << raw.toStdString();
        const auto match = linePattern().match(QString::fromUtf8(raw.chopped(1)));
        ASSERT_TRUE(match.hasMatch()) << raw.toStdString();
        const int t = match.captured(1).toInt();
        EXPECT_EQ(match.captured(2).toInt(), next[t]++);
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines);
}

TEST_F(ErrorLogThreads, CutsNeverTearALine)
{
    settings.maxFileSize = QStringLiteral("16");
    writeFromThreads();
    const QByteArray content = read(logPath());
    const qint64 lineSize = 25 + QByteArray("thread 0 line 999 ").size() + 40 + 2;
    EXPECT_LE(content.size(), 16 * 1024 + lineSize);
    const QList<QByteArray> lines = content.chopped(1).split('\n');
    ASSERT_FALSE(lines.isEmpty());
    for (const QByteArray &raw : lines)
        ASSERT_TRUE(linePattern().match(QString::fromUtf8(raw.chopped(1))).hasMatch()) << raw.toStdString();
}

} // namespace
