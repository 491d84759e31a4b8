#include "publishing/upload_step.h"

#include "publishing/file_names.h"
#include "publishing/publishing_texts.h"

#include <QSet>

namespace vq::publishing {

namespace {

using ftp::FailKind;
using ftp::Failure;

struct StepAborted {};

bool isAbort(const Failure &failure) { return failure.kind() == FailKind::Aborted; }

std::string utf8(const QString &text) { return text.toStdString(); }

class Upload {
public:
    Upload(ftp::Client &client, const UploadJob &job, UploadReports &reports)
        : client_(client), job_(job), s_(job.settings), reports_(reports)
    {
    }

    UploadResult run()
    {
        if (hasLineBreakOrNul(s_.fileName) || hasLineBreakOrNul(s_.folder))
            return fail(UploadResult::InvalidSettings, texts::kInvalidFtpName, true);
        if (hasLineBreakOrNul(s_.username) || hasLineBreakOrNul(s_.password))
            return fail(UploadResult::InvalidSettings, texts::kInvalidFtpLogin, true);
        if (auto result = closeLeftOver())
            return *result;
        if (auto result = connect())
            return *result;
        if (auto result = login())
            return *result;
        changeFolder();
        client_.type('A');
        client_.type('I');
        if (auto result = storeAndRotate())
            return *result;
        if (client_.connected())
            client_.close();
        return UploadResult::Uploaded;
    }

private:
    void report(const char *text, bool show)
    {
        reports_.log(QString::fromLatin1(text));
        if (show)
            reports_.status(QString::fromLatin1(text));
    }

    UploadResult fail(UploadResult result, const char *text, bool show)
    {
        report(text, show);
        return result;
    }

    std::optional<UploadResult> closeLeftOver()
    {
        if (!client_.connected())
            return std::nullopt;
        try {
            if (client_.transferring())
                client_.abortTransfer();
            client_.quit();
            client_.close();
        } catch (const Failure &failure) {
            if (isAbort(failure))
                throw StepAborted{};
            client_.close();
            return fail(UploadResult::DisconnectFailed, texts::kFtpDisconnectionFailed, false);
        }
        return std::nullopt;
    }

    std::optional<UploadResult> connect()
    {
        const auto endpoint = ftpEndpoint(s_);
        if (!endpoint)
            return fail(UploadResult::ConnectFailed, texts::kFtpConnectionFailed, true);
        try {
            client_.setPassive(s_.passive);
            client_.connect(endpoint->host, endpoint->port, endpoint->limits);
        } catch (const Failure &failure) {
            if (isAbort(failure))
                throw StepAborted{};
            return fail(UploadResult::ConnectFailed, texts::kFtpConnectionFailed, true);
        }
        // A server that hangs up right after its greeting is reported, not passed over.
        if (!client_.connected())
            return fail(UploadResult::ConnectFailed, texts::kFtpConnectionFailed, true);
        return std::nullopt;
    }

    std::optional<UploadResult> login()
    {
        try {
            // A 230 to USER means logged in without a password.
            if (client_.user(utf8(s_.username.trimmed())).code == 331)
                client_.pass(utf8(s_.password.trimmed()));
        } catch (const Failure &failure) {
            if (isAbort(failure))
                throw StepAborted{};
            const QString line = QString::fromLatin1(texts::kFtpErrorIs) + loginFailureText(failure.what());
            reports_.switchOffPictureServer();
            reports_.log(line);
            reports_.status(line);
            return UploadResult::LoginFailed;
        } catch (...) {
            return fail(UploadResult::ConnectFailed, texts::kFtpConnectionFailed, true);
        }
        return std::nullopt;
    }

    void changeFolder()
    {
        const QString folder = s_.folder.trimmed();
        // No CWD without a folder: servers refuse the empty argument.
        if (folder.isEmpty())
            return;
        try {
            client_.cwd(utf8(folder));
        } catch (const Failure &failure) {
            if (isAbort(failure))
                throw StepAborted{};
            report(texts::kTargetFolderNotFound, true);
        }
    }

    void keepAlive() { client_.cwd(client_.pwd()); }

    /// Runs one shift command whose failure is logged (unless `text` is null) and passed over.
    template <typename Call>
    void tolerant(const char *text, Call &&call)
    {
        try {
            call();
        } catch (const Failure &failure) {
            if (isAbort(failure))
                throw StepAborted{};
            logIf(text);
        } catch (const StepAborted &) {
            throw;
        } catch (...) {
            logIf(text);
        }
    }

    void logIf(const char *text)
    {
        if (text)
            reports_.log(QString::fromLatin1(text));
    }

    /// A folder listing; after a failed one nothing is known to exist or to be missing.
    struct Listing {
        QSet<QString> names;
        bool known = false;
        bool has(const QString &name) const { return names.contains(name.toCaseFolded()); }
        bool mayHave(const QString &name) const { return !known || has(name); }
    };

    Listing listing(const QString &mask, const char *failText)
    {
        Listing result;
        tolerant(failText, [&] {
            for (const std::string &line : client_.nameList(utf8(mask)))
                result.names.insert(QString::fromStdString(line).toCaseFolded());
            result.known = true;
        });
        return result;
    }

    std::optional<UploadResult> storeAndRotate()
    {
        const RemoteNames names = remoteNames(s_.fileName, s_.saveLast);
        try {
            const auto &bytes = *job_.picture;
            client_.store(utf8(names.temporary), std::span(bytes.data(), bytes.size()));
            keepAlive();
            const auto count = keepCount(s_.saveLast);
            if (!count)
                throw std::invalid_argument("keep count");
            const QString mask = QStringLiteral("*") + names.extension;
            for (int k = *count; k >= 2; --k) {
                const Listing listed = listing(mask, texts::kList1Failed);
                if (listed.has(names.numbered(k)))
                    tolerant(texts::kDelete1Failed, [&] { client_.remove(utf8(names.numbered(k))); });
                keepAlive();
                // Tried also when k-1 was not listed, as the listing may be incomplete; but
                // then its failure is only the number not being there yet, not worth a log line.
                tolerant(listed.mayHave(names.numbered(k - 1)) ? texts::kRename1Failed : nullptr,
                         [&] { client_.rename(utf8(names.numbered(k - 1)), utf8(names.numbered(k))); });
                keepAlive();
            }
            const Listing listed = listing(mask, texts::kList2Failed);
            if (listed.has(names.finalName))
                tolerant(texts::kDelete2Failed, [&] { client_.remove(utf8(names.finalName)); });
            keepAlive();
            client_.rename(utf8(names.temporary), utf8(names.finalName));
            keepAlive();
        } catch (const Failure &failure) {
            if (isAbort(failure))
                throw StepAborted{};
            return fail(UploadResult::PutFailed, texts::kFtpPutFileFailed, false);
        } catch (const StepAborted &) {
            throw;
        } catch (...) {
            return fail(UploadResult::PutFailed, texts::kFtpPutFileFailed, false);
        }
        return std::nullopt;
    }

    ftp::Client &client_;
    const UploadJob &job_;
    const FtpSettings &s_;
    UploadReports &reports_;
};

} // namespace

UploadResult runUpload(ftp::Client &client, const UploadJob &job, UploadReports &reports)
{
    try {
        return Upload(client, job, reports).run();
    } catch (const StepAborted &) {
        return UploadResult::Aborted;
    } catch (const Failure &failure) {
        if (failure.kind() == FailKind::Aborted)
            return UploadResult::Aborted;
    } catch (...) {
    }
    reports.log(QString::fromLatin1(texts::kFtpUploadFailed));
    return UploadResult::UploadFailed;
}

QString loginFailureText(const std::string &message)
{
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            c = u' ';
    const bool cannotLogIn = text.contains(QStringLiteral("cannot log in"), Qt::CaseSensitive);
    if (text.size() > 256)
        text.truncate(256);
    if (cannotLogIn)
        text += QString::fromLatin1(texts::kInvalidLoginSuffix);
    return text;
}

} // namespace vq::publishing
