#include "platform/profile/profile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using vq::profile::ProfileFile;

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString &name = QStringLiteral("vq.ini")) const { return dir_.filePath(name); }

    void writeBytes(const QByteArray &bytes, const QString &name = QStringLiteral("vq.ini")) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readBytes(const QString &name = QStringLiteral("vq.ini")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList folderEntries() const
    {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    ProfileFile loaded(const QByteArray &bytes)
    {
        writeBytes(bytes);
        ProfileFile profile;
        EXPECT_TRUE(profile.load(path()));
        return profile;
    }

    QTemporaryDir dir_;
};

struct ReadCase {
    const char *name;
    QByteArray file;
    const char *section;
    const char *key;
    QString expected;
};

const QByteArray kCommon = "[Options]\r\n"
                           "Show Hints=False\r\n"
                           "Empty=\r\n"
                           "  Padded Key  =\t  padded value \t\r\n"
                           "Quoted=\"  a  \"\r\n"
                           "Single='x'\r\n"
                           "Mixed=\"x'\r\n"
                           "Lone=\"\r\n"
                           "Dup=first\r\n"
                           "Dup=second\r\n"
                           "this line is garbage\r\n"
                           "After Garbage=found\r\n"
                           "Equals=a=b\r\n"
                           "[Image]\r\n"
                           "Show Hints=image value\r\n"
                           "[options]\r\n"
                           "Late=second section\r\n";

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class ProfileRead : public ProfileFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileRead, FollowsPrivateProfileRules)
{
    const ReadCase &c = GetParam();
    ProfileFile profile = loaded(c.file);
    EXPECT_EQ(profile.get(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<default>")),
              c.expected);
}

QByteArray lfOnly(QByteArray bytes)
{
    return bytes.replace("\r\n", "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"exact", kCommon, "Options", "Show Hints", "False"},
        ReadCase{"lowerKey", kCommon, "Options", "show hints", "False"},
        ReadCase{"lowerSection", kCommon, "oPTIONS", "SHOW HINTS", "False"},
        ReadCase{"otherSectionIsSeparate", kCommon, "Image", "Show Hints", "image value"},
        ReadCase{"missingKey", kCommon, "Options", "Nope", "<default>"},
        ReadCase{"missingSection", kCommon, "Nope", "Show Hints", "<default>"},
        ReadCase{"emptyValue", kCommon, "Options", "Empty", ""},
        ReadCase{"blanksTrimmed", kCommon, "Options", "Padded Key", "padded value"},
        ReadCase{"doubleQuotesStripped", kCommon, "Options", "Quoted", "  a  "},
        ReadCase{"singleQuotesStripped", kCommon, "Options", "Single", "x"},
        ReadCase{"unmatchedQuotesKept", kCommon, "Options", "Mixed", "\"x'"},
        ReadCase{"loneQuoteKept", kCommon, "Options", "Lone", "\""},
        ReadCase{"firstDuplicateWins", kCommon, "Options", "Dup", "first"},
        ReadCase{"garbageLineIgnored", kCommon, "Options", "After Garbage", "found"},
        ReadCase{"valueKeepsLaterEquals", kCommon, "Options", "Equals", "a=b"},
        ReadCase{"firstDuplicateSectionWins", kCommon, "Options", "Late", "<default>"},
        ReadCase{"lfOnly", lfOnly(kCommon), "options", "show hints", "False"},
        ReadCase{"lfOnlyLastLine", lfOnly(kCommon), "Image", "Show Hints", "image value"},
        ReadCase{"noFinalLineEnd", "[Options]\r\nLast=end", "Options", "Last", "end"},
        ReadCase{"keyBeforeAnySection", "Stray=1\r\n[Options]\r\n", "Options", "Stray", "<default>"},
        ReadCase{"utf8", "[Options]\r\nText/Text=Gr\xc3\xbc\xc3\x9f\x65\r\n", "Options", "Text/Text",
                 QString::fromUtf8("Gr\xc3\xbc\xc3\x9f\x65")},
        ReadCase{"utf8Bom", "\xef\xbb\xbf[Options]\r\nA=1\r\n", "Options", "A", "1"},
        ReadCase{"windows1252", "[Options]\r\nFTPFolder=\xc4rger \x80\r\n", "Options", "FTPFolder",
                 QString::fromUtf8("\xc3\x84rger \xe2\x82\xac")},
        ReadCase{"crOnly", "[Options]\rShow Hints=False\rLast=end\r", "Options", "Last", "end"},
        ReadCase{"crOnlyFirstKey", "[Options]\rShow Hints=False\r", "Options", "show hints", "False"},
        ReadCase{"mixedLineEnds", "[Image]\r\nA=1\r[Options]\nB=2\r\n", "Options", "B", "2"},
        ReadCase{"blankLineBetweenCrAndCrLf", "[Options]\r\r\nA=1\r", "Options", "A", "1"},
        // One line of another code page leaves the UTF-8 of every other line alone.
        ReadCase{"utf8BesideWindows1252Line",
                 "[Options]\r\nFTPFolder=\xc4rger\r\nFTPPassword=p\xc3\xa4ss\xe2\x82\xac\r\n", "Options",
                 "FTPPassword", QString::fromUtf8("p\xc3\xa4ss\xe2\x82\xac")},
        ReadCase{"windows1252LineBesideUtf8",
                 "[Options]\r\nFTPFolder=\xc4rger\r\nFTPPassword=p\xc3\xa4ss\r\n", "Options", "FTPFolder",
                 QString::fromUtf8("\xc3\x84rger")},
        ReadCase{"windows1252AtLineEnd", "[Options]\r\nA=Hall\xe9\r\nB=1\r\n", "Options", "A",
                 QString::fromUtf8("Hall\xc3\xa9")},
        ReadCase{"longValueWhole", "[Options]\r\nLong=" + QByteArray(300, 'v') + "\r\n", "Options", "Long",
                 QString(300, u'v')}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, MissingOrUnusableFileLoadsEmpty)
{
    ProfileFile profile;
    EXPECT_FALSE(profile.load(path()));
    EXPECT_EQ(profile.get(QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("d")), "d");
    EXPECT_EQ(profile.path(), path());

    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.ini")));
    EXPECT_FALSE(profile.load(path(QStringLiteral("folder.ini"))));

    // An absurdly large file is refused instead of being read into memory.
    {
        QFile big(path(QStringLiteral("big.ini")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(ProfileFile::kMaxFileSize + 1));
    }
    EXPECT_FALSE(profile.load(path(QStringLiteral("big.ini"))));
    EXPECT_FALSE(profile.errorString().isEmpty());
}

TEST_F(ProfileFileTest, NewFileHasSectionsAndKeysInWriteOrder)
{
    ProfileFile profile;
    profile.reset(path());
    ASSERT_TRUE(profile.set(QStringLiteral("Image"), QStringLiteral("Wave Ratio"), QStringLiteral("1")));
    ASSERT_TRUE(profile.set(QStringLiteral("Image"), QStringLiteral("Wave Ratio -Expanded"), QStringLiteral("false")));
    ASSERT_TRUE(profile.set(QStringLiteral("Options"), QStringLiteral("Wave Ratio"), QStringLiteral("2")));
    ASSERT_TRUE(profile.set(QStringLiteral("Image"), QStringLiteral("Wave Wrap"), QStringLiteral("True")));
    ASSERT_TRUE(profile.save());
    EXPECT_EQ(readBytes(), "[Image]\r\n"
                           "Wave Ratio=1\r\n"
                           "Wave Ratio -Expanded=false\r\n"
                           "Wave Wrap=True\r\n"
                           "[Options]\r\n"
                           "Wave Ratio=2\r\n");
}

TEST_F(ProfileFileTest, RewriteKeepsEveryOtherLineInPlace)
{
    ProfileFile profile = loaded("; written by hand\n"
                                 "[Unknown]\n"
                                 "Keep=me\n"
                                 "[Options]\n"
                                 "show hints=True\n"
                                 "Old Key=old\n"
                                 "not a key line\n"
                                 "\n"
                                 "[Image]\n"
                                 "Wave Ratio=5\n");
    ASSERT_TRUE(profile.set(QStringLiteral("Options"), QStringLiteral("Show Hints"), QStringLiteral("False")));
    ASSERT_TRUE(profile.set(QStringLiteral("OPTIONS"), QStringLiteral("New Key"), QStringLiteral("new")));
    ASSERT_TRUE(profile.set(QStringLiteral("Image"), QStringLiteral("Wave Ratio"), QStringLiteral("6")));
    ASSERT_TRUE(profile.save());
    // The key in another case is replaced where it stood; the new key follows the last key line.
    EXPECT_EQ(readBytes(), "; written by hand\r\n"
                           "[Unknown]\r\n"
                           "Keep=me\r\n"
                           "[Options]\r\n"
                           "Show Hints=False\r\n"
                           "Old Key=old\r\n"
                           "New Key=new\r\n"
                           "not a key line\r\n"
                           "\r\n"
                           "[Image]\r\n"
                           "Wave Ratio=6\r\n");
}

TEST_F(ProfileFileTest, ValuesSurviveTheRoundTrip)
{
    const QString values[] = {
        QStringLiteral("  leading"),
        QStringLiteral("trail "),
        QStringLiteral("\tboth\t"),
        QStringLiteral("\"q\""),
        QStringLiteral("'q'"),
        QStringLiteral("\"x'"),
        QStringLiteral("\""),
        QStringLiteral("a=b"),
        QStringLiteral("[Image]"),
        QString(),
        QString(300, u'w'),
        QString::fromUtf8("C:\\Users\\J\xc3\xbcrgen\\My Pictures"),
        QStringLiteral("%H:%M ;#"),
    };
    ProfileFile writer;
    writer.reset(path());
    for (int i = 0; i < int(std::size(values)); ++i)
        ASSERT_TRUE(writer.set(QStringLiteral("Options"), QStringLiteral("Key%1").arg(i), values[i]));
    ASSERT_TRUE(writer.save());

    ProfileFile reader;
    ASSERT_TRUE(reader.load(path()));
    for (int i = 0; i < int(std::size(values)); ++i) {
        EXPECT_TRUE(reader.contains(QStringLiteral("Options"), QStringLiteral("Key%1").arg(i)));
        EXPECT_EQ(reader.get(QStringLiteral("Options"), QStringLiteral("Key%1").arg(i), QStringLiteral("<none>")),
                  values[i])
            << "value " << i;
    }
}

TEST_F(ProfileFileTest, LineBreaksInAValueCannotAddKeysOrSections)
{
    ProfileFile profile = loaded("[Image]\r\nk=v\r\n[Options]\r\n");
    ASSERT_TRUE(profile.set(QStringLiteral("Options"), QStringLiteral("Text/Text"),
                            QStringLiteral("v\r\n[Image]\r\nk=evil\nx=y\r")));
    ASSERT_TRUE(profile.save());

    ProfileFile reader;
    ASSERT_TRUE(reader.load(path()));
    EXPECT_EQ(reader.get(QStringLiteral("Image"), QStringLiteral("k")), "v");
    EXPECT_FALSE(reader.contains(QStringLiteral("Options"), QStringLiteral("x")));
    EXPECT_EQ(reader.get(QStringLiteral("Options"), QStringLiteral("Text/Text")), "v  [Image]  k=evil x=y ");
    EXPECT_EQ(readBytes().count("\r\n"), 4);
}

TEST_F(ProfileFileTest, RefusesNamesTheFormatCannotHold)
{
    ProfileFile profile;
    profile.reset(path());
    EXPECT_FALSE(profile.set(QStringLiteral("Options"), QString(), QStringLiteral("v")));
    EXPECT_FALSE(profile.set(QStringLiteral("Options"), QStringLiteral("a=b"), QStringLiteral("v")));
    EXPECT_FALSE(profile.set(QStringLiteral("Options"), QStringLiteral("a\nb"), QStringLiteral("v")));
    EXPECT_FALSE(profile.set(QStringLiteral("Options"), QStringLiteral("[Image]"), QStringLiteral("v")));
    EXPECT_FALSE(profile.set(QString(), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(profile.set(QStringLiteral("Opt]ions"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_TRUE(profile.serialize().isEmpty());
}

TEST_F(ProfileFileTest, SavedFileIsOwnerOnly)
{
    // Existing file with a wide mode, then a new one: both end up 0600.
    writeBytes("[Options]\r\nFTPPassword=old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    for (const QString &name : {QStringLiteral("vq.ini"), QStringLiteral("new.ini")}) {
        ProfileFile profile;
        profile.load(path(name));
        ASSERT_TRUE(profile.set(QStringLiteral("Options"), QStringLiteral("FTPPassword"), QStringLiteral("secret")));
        ASSERT_TRUE(profile.save()) << profile.errorString().toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name.toStdString();
    }
}

TEST_F(ProfileFileTest, SaveIntoMissingFolderFailsAndSaysWhy)
{
    ProfileFile profile;
    profile.reset(dir_.filePath(QStringLiteral("no/such/folder/vq.ini")));
    ASSERT_TRUE(profile.set(QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("1")));
    EXPECT_FALSE(profile.save());
    EXPECT_FALSE(profile.errorString().isEmpty());
}

// Runs a save in a child process whose file-size limit is lower than the new file, so the write
// fails half-way (with SIGXFSZ ignored) or the kernel kills the writer (default action).
class InterruptedSave : public ProfileFileTest {
protected:
    int saveInChild(bool killedByLimit, int valueSize = 200000)
    {
        const QByteArray before = readBytes();
        const pid_t pid = ::fork();
        if (pid == 0) {
            struct rlimit noCore {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::signal(SIGXFSZ, killedByLimit ? SIG_DFL : SIG_IGN);
            ProfileFile profile;
            profile.load(path());
            profile.set(QStringLiteral("Options"), QStringLiteral("Text/Text"), QString(valueSize, u'x'));
            struct rlimit limit {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const bool saved = profile.save();
            ::_exit(saved ? 0 : 3);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_EQ(readBytes(), before) << "the old file must stay whole";
        return status;
    }
};

TEST_F(InterruptedSave, FailedWriteLeavesOldFileAndNoTemporary)
{
    writeBytes("[Options]\r\nFTPServer=ftp.example.org\r\n");
    const int status = saveInChild(false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "save() must report the failure";
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("vq.ini")});
}

// A new file that fits in the write buffer fails only when the buffer is flushed (a full disk
// does the same); that failure must not let a cut file replace the old one.
TEST_F(InterruptedSave, FailedFlushOfASmallFileLeavesOldFile)
{
    writeBytes("[Options]\r\nFTPServer=ftp.example.org\r\n");
    const int status = saveInChild(false, 8000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "save() must report the failure";
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("vq.ini")});
}

TEST_F(InterruptedSave, WriterKilledBeforeRenameLeavesOldFile)
{
    writeBytes("[Options]\r\nFTPServer=ftp.example.org\r\n");
    const int status = saveInChild(true);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    ProfileFile profile;
    ASSERT_TRUE(profile.load(path()));
    EXPECT_EQ(profile.get(QStringLiteral("Options"), QStringLiteral("FTPServer")), "ftp.example.org");
}

// What lies at the settings path decides where a save may write.
class SaveTarget : public ProfileFileTest {
protected:
    QString link(const QString &target, const QString &name = QStringLiteral("vq.ini")) const
    {
        EXPECT_TRUE(QFile::link(target, path(name)));
        return path(name);
    }
    bool saveAt(const QString &where)
    {
        ProfileFile profile;
        profile.load(where);
        EXPECT_TRUE(profile.set(QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("1")));
        const bool saved = profile.save();
        EXPECT_EQ(saved, profile.errorString().isEmpty());
        return saved;
    }
};

TEST_F(SaveTarget, ThroughALinkTheTargetIsWrittenAndTheLinkStays)
{
    writeBytes("[Options]\r\nB=2\r\n", QStringLiteral("real.ini"));
    const QString ini = link(path(QStringLiteral("real.ini")));
    ASSERT_TRUE(saveAt(ini));
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    EXPECT_EQ(readBytes(QStringLiteral("real.ini")), "[Options]\r\nB=2\r\nA=1\r\n");
}

TEST_F(SaveTarget, AnythingButARegularFileIsLeftAlone)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.ini")));
    const struct {
        const char *name;
        QString where;
    } cases[] = {
        {"fifo", path(QStringLiteral("fifo"))},
        {"link to a fifo", link(path(QStringLiteral("fifo")), QStringLiteral("fifo.ini"))},
        {"folder", path(QStringLiteral("folder.ini"))},
        {"link to nothing", link(path(QStringLiteral("gone")), QStringLiteral("dangling.ini"))},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(saveAt(c.where)) << c.name;
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO must not be replaced by a file";
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.ini"))).isDir());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("dangling.ini"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone"))));
}

TEST_F(SaveTarget, LoadTellsAMissingFileFromOneThatWasNotRead)
{
    ProfileFile profile;
    EXPECT_FALSE(profile.load(path()));
    EXPECT_TRUE(profile.missing());
    link(path(QStringLiteral("gone")));
    EXPECT_FALSE(profile.load(path()));
    EXPECT_FALSE(profile.missing()) << "a link to nothing is not a missing file";
    writeBytes("[Options]\r\n", QStringLiteral("ok.ini"));
    EXPECT_TRUE(profile.load(path(QStringLiteral("ok.ini"))));
    EXPECT_FALSE(profile.missing());
}

} // namespace
