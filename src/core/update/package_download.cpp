/*
 * Streams an https package to disk inside a coroutine and reports a refusal or failure as a
 * Result. URL, name, size limit and folder are checked before the request, and status and
 * announced length before the target is opened, so an early refusal truncates nothing. After that
 * the chunk loop and a window timer work on the same byte count: the loop raises it, the timer
 * compares it with the previous tick. Failures past the open go through one helper that removes
 * the partial file.
 */
#include "package_download.h"

#include "platform/app_context.h"
#include "update/update_files.h"
#include "update/update_setup.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace pw {

namespace {

bool isHttps(const QString &url) { return url.toLower().startsWith(QLatin1String("https://")); }

} // namespace

QCoro::Task<Result<QString>> PackageDownload::downloadFile(std::shared_ptr<AppContext> ctx, QString url,
                                                           ProgressCallback onProgress, std::optional<qint64> maxBytes)
{
    using R = Result<QString>;
    if (!isHttps(url))
        co_return R::failure(QStringLiteral("not an https URL"));
    const QString name = UpdateFiles::_fileNameFromUrl(url);
    if (!UpdateFiles::isSafeFileName(name))
        co_return R::failure(QStringLiteral("unsafe file name \"%1\"").arg(name));
    // The offer can only lower the setup's ceiling: with a ceiling of 500, an offer of 300 gives
    // 300, while 900 or no offer gives 500.
    const qint64 limit =
        std::min(maxBytes.value_or(UpdateSetup::current().maxPackageBytes), UpdateSetup::current().maxPackageBytes);
    if (limit < 0)
        co_return R::failure(QStringLiteral("the offer announces a negative size"));
    const Result<QString> dir = UpdateFiles::_prepareDownloadDir();
    if (!dir)
        co_return R::failure(dir.error());
    const QString target = QDir::toNativeSeparators(QDir(dir.value()).filePath(name));

    std::shared_ptr<HttpClient> http = ctx->http;
    std::unique_ptr<HttpStream> stream = http->openStream(QUrl(url), {}, ctx->httpSettings.downloadStartMs);
    if (!co_await stream->start())
        co_return R::failure(stream->error());
    if (stream->status() != 200)
        co_return R::failure(QStringLiteral("status %1").arg(stream->status()));
    const qint64 length = stream->contentLength();
    // Only an early refusal: the loop below counts the real bytes too, so a missing or understated
    // length cannot lift the limit.
    if (length > limit)
        co_return R::failure(
            QStringLiteral("the server announces %1 bytes, more than the %2 offered").arg(length).arg(limit));

    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return R::failure(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString());
    // Callers build the message before this runs, so it still holds the file's error text from
    // before the close.
    const auto fail = [&](const QString &why) {
        file.close();
        file.remove();
        return R::failure(why);
    };

    // Gives up on a body that trickles: less than progressMinBytes in a
    // window. The time until the response began is the stream's own limit.
    qint64 received = 0;
    qint64 atWindowStart = 0;
    bool tooSlow = false;
    QTimer window;
    HttpStream *raw = stream.get();
    const qint64 minBytes = UpdateSetup::current().progressMinBytes;
    QObject::connect(&window, &QTimer::timeout, raw, [&, raw] {
        // With a minimum of 1000 and 5000 bytes at the last tick, 5900 now aborts and 6000 passes.
        if (received - atWindowStart < minBytes) {
            tooSlow = true;
            raw->abort();
        }
        atWindowStart = received;
    });
    if (UpdateSetup::current().progressWindowMs > 0)
        window.start(UpdateSetup::current().progressWindowMs);

    while (true) {
        const std::optional<QByteArray> chunk = co_await stream->nextChunk();
        if (!chunk)
            break;
        received += chunk->size();
        if (received > limit) {
            stream->abort();
            co_return fail(QStringLiteral("the body passed the %1 bytes offered").arg(limit));
        }
        if (file.write(*chunk) != chunk->size())
            co_return fail(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString());
        if (length > 0 && onProgress)
            onProgress(double(received) / double(length));
    }
    window.stop();
    // Tested before the stream's own error, so a timer abort is reported as slowness.
    if (tooSlow)
        co_return fail(QStringLiteral("less than %1 bytes arrived in %2 ms")
                           .arg(minBytes)
                           .arg(UpdateSetup::current().progressWindowMs));
    if (!stream->error().isEmpty())
        co_return fail(stream->error());
    // Writes are buffered, so a full disk may show up only here; without this check the download
    // would count as complete.
    if (!file.flush())
        co_return fail(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString());
    file.close();
    co_return R::success(target);
}

} // namespace pw
