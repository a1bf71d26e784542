/*
 * Turns one parsed HTTP request into one answer. handle() runs handleOnce(), which matches path
 * and method, checks the bearer token through session() where the route table asks for it, and
 * passes the request to a handler. Handlers validate the input first, then call the calling
 * thread's Store, and send storage failures through unavailable(), whose 503 is what handle()
 * looks at to decide on a second try. Pulls may be served from the shared cache, so the handlers
 * that change entries, delete an account or link a device must tell that cache after the write.
 */
#include "api.h"

#include "protocol/api.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include "bounded_json.h"

using ordered_json = nlohmann::ordered_json;

namespace {

constexpr int kMaxIdLength = 200;
constexpr int kMaxReportField = 64;
constexpr const char *kPackagePrefix = pw::api::kUpdatePackagePrefix;

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QByteArray dump(const ordered_json &j) { return QByteArray::fromStdString(j.dump()); }

HttpResponse ok(const ordered_json &j) { return HttpResponse::json(200, dump(j)); }

// The body as a JSON object, or nullopt with the 400 answer in `refusal`.
std::optional<ordered_json> jsonObject(const QByteArray &body, HttpResponse *refusal)
{
    // The view covers the request's own bytes without a copy, and the parse ends before `body` can
    // go away.
    BoundedJson j = parseBoundedJson(std::string_view(body.constData(), body.size()));
    if (j.ok() && j.value.is_object())
        return std::move(j.value);
    *refusal = HttpResponse::error(400, refusalCode(j.refusal, "body_not_json_object"));
    return std::nullopt;
}

// Query text that may go to the database: no control characters (U+0000 included).
bool plainText(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

// A text field of at most `maxLength` characters, or nullopt.
std::optional<QString> textField(const ordered_json &o, const char *key, int maxLength)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return std::nullopt;
    const QString v = QString::fromStdString(it->get<std::string>());
    if (v.isEmpty() || v.size() > maxLength)
        return std::nullopt;
    return v;
}

// "bytes=a-b", "bytes=a-", "bytes=-n": one range within [0, size), or an
// invalid marker. Several ranges or another unit: ignored, the whole file is sent.
struct ByteRange
{
    // With `present` false the other fields mean nothing and the whole file is sent with 200.
    // `present` without `satisfiable` becomes a 416, and only when both are true do `start` and
    // `length` describe a 206.
    bool present = false;
    bool satisfiable = true;
    qint64 start = 0, length = 0;
};

ByteRange parseRange(const QByteArray &header, qint64 size)
{
    ByteRange r;
    if (!header.startsWith("bytes=") || header.contains(','))
        return r;
    const QByteArray ranges = header.mid(6).trimmed();
    const qsizetype dash = ranges.indexOf('-');
    if (dash < 0)
        return r;
    const QByteArray a = ranges.left(dash).trimmed(), b = ranges.mid(dash + 1).trimmed();
    bool okA = false, okB = false;
    // toLongLong() fails on an empty string, so okA and okB are also false for a side left out;
    // the tests below look at isEmpty() first to tell "left out" from "not a number".
    const qint64 first = a.toLongLong(&okA), last = b.toLongLong(&okB);
    if (a.isEmpty()) { // the last n bytes
        if (!okB || last < 0)
            return r;
        r.present = true;
        // A suffix of zero bytes, or any suffix of an empty file, selects nothing: that is well
        // formed but can't be met, so it ends as 416 and not as an ignored header.
        if (last == 0 || size == 0) {
            r.satisfiable = false;
            return r;
        }
        // With size 1000, "bytes=-200" gives length 200 and start 800; "bytes=-5000" is cut to the
        // whole file, length 1000 and start 0.
        r.length = std::min(last, size);
        r.start = size - r.length;
        return r;
    }
    // A malformed or reversed range such as "bytes=5-2" leaves `present` false, so it is ignored
    // like an unknown unit.
    if (!okA || first < 0 || (!b.isEmpty() && (!okB || last < first)))
        return r;
    r.present = true;
    if (first >= size) {
        r.satisfiable = false;
        return r;
    }
    r.start = first;
    // Both ends are inclusive, hence the + 1. With size 1000, "bytes=900-2000" has its end cut to
    // 999 and gives length 100, and "bytes=0-0" gives length 1. Since first < size holds here, the
    // length is at least 1.
    r.length = (b.isEmpty() ? size - 1 : std::min(last, size - 1)) - first + 1;
    return r;
}

QPair<QByteArray, QByteArray> header(const char *name, const QByteArray &value) { return {QByteArray(name), value}; }

// Accepts a single path component only: no separator of either kind, no control character, and no
// leading dot, which also rules out "." and "..". package() joins the name to the releases folder,
// so this check has to come before that.
bool safeFileName(const QString &name)
{
    if (name.isEmpty() || name.size() > 200 || name.startsWith('.'))
        return false;
    for (QChar c : name)
        if (c == '/' || c == '\\' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

} // namespace

QString Api::packagePath(const QString &fileName)
{
    // Percent-encoding leaves plain ASCII, so fromLatin1 loses nothing. handleOnce() undoes it
    // when the download is requested.
    return QLatin1String(kPackagePrefix) + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

// The answer to a storage failure. The connection is dropped so that the next use starts on a new
// one, except after a time-out, where the connection itself is kept. handle() reads the same
// timedOut() flag afterwards, so it has to survive this call.
HttpResponse Api::unavailable()
{
    if (!store().db().timedOut())
        store().db().reset();
    return HttpResponse::error(503, "storage_unavailable");
}

HttpResponse Api::handle(const HttpRequest &r)
{
    // A storage failure drops the connection (unavailable()); one more try on a
    // fresh one rides over a restarted database. Nothing was committed by the
    // failed try, and the writes are idempotent apart from a report counted twice.
    // A statement that ran out of time is not tried again: the database is busy
    // or locked, and the answer should come within one time-out.
    store().db().clearTimedOut();
    // The flag was cleared just above because the Store outlives a request: a time-out left over
    // from an earlier one would otherwise suppress the retry here.
    HttpResponse first = handleOnce(r);
    if (first.status != 503 || store().db().timedOut())
        return first;
    return handleOnce(r);
}

HttpResponse Api::handleOnce(const HttpRequest &r)
{
    const QByteArray &p = r.path;
    // HEAD takes the same route as GET, and the handlers don't distinguish the two.
    const bool get = r.method == "GET" || r.method == "HEAD";
    const bool post = r.method == "POST";
    auto wrongMethod = [](const char *allowed) {
        HttpResponse r = HttpResponse::error(405, "method_not_allowed");
        r.headers.append(header("Allow", allowed));
        return r;
    };
    const auto getOnly = [&] { return wrongMethod("GET, HEAD"); };
    const auto postOnly = [&] { return wrongMethod("POST"); };

    if (p == pw::api::kDeviceLoginPath || p == pw::api::kDevLoginPath)
        return post ? login(r) : postOnly();
    if (p == pw::api::kUpdateCheckPath)
        return get ? updateCheck(r) : getOnly();
    if (p.startsWith(kPackagePrefix)) {
        if (!get)
            return getOnly();
        // The name is decoded only after the prefix has matched, so an escaped slash (%2F) reaches
        // package() as a real one and is turned down there by safeFileName().
        return package(r, QUrl::fromPercentEncoding(p.mid(qstrlen(kPackagePrefix))));
    }
    if (p == pw::api::kSyncPullPath)
        return get ? syncPull(r) : getOnly();
    if (p == pw::api::kHealthPath) {
        if (!get)
            return getOnly();
        // Opens the connection if needed, so health reports on the database and not just on the
        // process. A 503 from here is retried by handle() like the others.
        if (!store().db().ensureOpen())
            return unavailable();
        return ok({{"ok", true}, {"schema", store().db().schemaVersion()}});
    }

    // Calls that need the bearer token.
    using Handler = HttpResponse (Api::*)(const HttpRequest &, const Session &);
    // To add a call that needs a token, add a row here: the method check and the session lookup
    // below then apply to it. Paths are compared whole, not as prefixes.
    static const struct
    {
        const char *path;
        bool isPost;
        Handler handler;
    } routes[] = {
        {pw::api::kContentReadPath, true, &Api::contentRead}, {pw::api::kSyncPushPath, true, &Api::syncPush},
        {pw::api::kSyncMergePath, true, &Api::syncMerge},     {pw::api::kAccountDeletePath, true, &Api::accountDelete},
        {pw::api::kPairCodePath, true, &Api::pairCode},       {pw::api::kPairPath, true, &Api::pair}};
    for (const auto &route : routes) {
        if (p != route.path)
            continue;
        // The method is checked before the token, so a wrong method gets 405 even when no token
        // was sent.
        if (route.isPost ? !post : !get)
            return route.isPost ? postOnly() : getOnly();
        HttpResponse refusal;
        // A report may take the session a recent pull of the same token found.
        const std::optional<Session> s = session(r, &refusal, route.handler == &Api::contentRead);
        // session() fills `refusal` whenever it returns nullopt, so the default-constructed
        // response is never what gets sent.
        return s ? (this->*route.handler)(r, *s) : refusal;
    }
    return HttpResponse::error(404, "not_found");
}

std::optional<QByteArray> Api::bearer(const HttpRequest &r)
{
    // The scheme is matched without regard to case and takes 7 characters with its space, so the
    // token starts at index 7. mid(7) on a shorter header just gives an empty array, which the
    // checks below refuse together with tokens over 256 bytes.
    const QByteArray auth = r.header("authorization");
    const QByteArray token = auth.mid(7).trimmed();
    if (auth.size() < 8 || auth.left(7).compare("Bearer ", Qt::CaseInsensitive) != 0 || token.isEmpty() ||
        token.size() > 256)
        return std::nullopt;
    return token;
}

std::optional<Session> Api::session(const HttpRequest &r, HttpResponse *refusal, bool fromPulls)
{
    const std::optional<QByteArray> token = bearer(r);
    if (!token) {
        *refusal = HttpResponse::error(401, "token_missing");
        return std::nullopt;
    }
    // A hit spares the database round trip. The cache is keyed by the token's SHA-256 digest, the
    // same key syncPull() fills it under; a miss falls through to the Store.
    if (fromPulls && pulls_ && pulls_->enabled())
        if (const std::shared_ptr<const PulledAccount> held =
                pulls_->find(QCryptographicHash::hash(*token, QCryptographicHash::Sha256), nowMs()))
            return Session{held->accountId, held->deviceHash};
    // `failed` separates "could not look" from "no such token". Without it a database outage would
    // be answered with 401, telling the app that a good token is invalid.
    bool failed = false;
    std::optional<Session> s = store().authenticate(QString::fromLatin1(*token), nowMs(), &failed);
    if (failed)
        *refusal = unavailable();
    else if (!s)
        *refusal = HttpResponse::error(401, "token_invalid");
    return s;
}

HttpResponse Api::login(const HttpRequest &r)
{
    HttpResponse refusal;
    const std::optional<ordered_json> body = jsonObject(r.body, &refusal);
    if (!body)
        return refusal;
    // "deviceId" wins when both fields are usable; "userId" is read only if the first is missing,
    // empty, not a string or over 200 characters.
    std::optional<QString> device = textField(*body, "deviceId", kMaxIdLength);
    if (!device)
        device = textField(*body, "userId", kMaxIdLength);
    if (!device)
        return HttpResponse::error(400, "device_id_missing");
    const std::optional<QString> token = store().login(*device, nowMs(), options_.tokenTtlMs);
    if (!token)
        return unavailable();
    // The lifetime is kept in milliseconds but sent in seconds: the default 2,592,000,000 ms goes
    // out as 2592000.
    return ok({{"token", token->toStdString()}, {"expires_in", options_.tokenTtlMs / 1000}});
}

HttpResponse Api::contentRead(const HttpRequest &r, const Session &s)
{
    HttpResponse refusal;
    const std::optional<ordered_json> body = jsonObject(r.body, &refusal);
    if (!body)
        return refusal;
    const std::optional<QString> stage = textField(*body, "stage", kMaxReportField);
    const std::optional<QString> section = textField(*body, "section", kMaxReportField);
    if (!stage || !section)
        return HttpResponse::error(400, "stage_or_section_invalid");
    // With a writer, the answer is deferred until the writer settles the report. A null result
    // from submit() means it did not take the report, and the direct write below handles it in
    // this thread.
    if (reports_) {
        if (std::shared_ptr<PendingAnswer> answer = reports_->submit({s.accountId, *stage, *section, nowMs()}))
            return HttpResponse::later(std::move(answer));
    }
    if (!store().addReport(s.accountId, *stage, *section, nowMs()))
        return unavailable();
    return ok({{"ok", true}});
}

HttpResponse Api::entriesAnswer(const QString &accountId)
{
    PulledAccount account;
    // Reads from marker 0, meaning the whole set, straight from the Store and not from the pull
    // cache, so a merge answer includes what was just written.
    if (!store().entriesSince(accountId, 0, &account))
        return unavailable();
    return HttpResponse::json(200, everythingAnswer(account));
}

// Push and merge share this path and differ in the answer alone: push returns the new change
// marker, merge the whole resulting set.
HttpResponse Api::syncWrite(const HttpRequest &r, const Session &s, bool wholeSet)
{
    const SyncBody body = parseSyncBody(r.body, options_.sync);
    if (!body.error.empty())
        return HttpResponse::error(400, body.error);
    bool full = false;
    const std::optional<qint64> seq = store().applyEntries(s.accountId, body.entries, nowMs(), &full);
    // Tested before `seq`, so that a full account gets 413 and not the 503 that stands for a
    // storage failure.
    if (full)
        return HttpResponse::error(413, "account_storage_full");
    if (!seq)
        return unavailable();
    // Comes after the write has succeeded and before any answer is built, so a client that pulls
    // after seeing its answer isn't served the set from before its own write.
    if (pulls_)
        pulls_->changed(s.accountId);
    if (wholeSet)
        return entriesAnswer(s.accountId);
    return ok({{"ok", true}, {"server_time", changeMarker(s.accountId, *seq).toStdString()}});
}

HttpResponse Api::syncPush(const HttpRequest &r, const Session &s) { return syncWrite(r, s, false); }

HttpResponse Api::syncMerge(const HttpRequest &r, const Session &s) { return syncWrite(r, s, true); }

HttpResponse Api::syncPull(const HttpRequest &r)
{
    const std::optional<QByteArray> token = bearer(r);
    if (!token)
        return HttpResponse::error(401, "token_missing");
    const QUrlQuery query(QString::fromLatin1(r.query));
    const QString since = query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded);
    const qint64 now = nowMs();
    const bool caching = pulls_ && pulls_->enabled();
    // The digest stands in for the token as cache key, so the token text itself is not handed to
    // the cache.
    const QByteArray digest = caching ? QCryptographicHash::hash(*token, QCryptographicHash::Sha256) : QByteArray();
    if (caching)
        if (const std::shared_ptr<const PulledAccount> held = pulls_->find(digest, now))
            return HttpResponse::json(200, pullAnswer(*held, since));
    // With the cache, every entry is read once and each marker's answer cut from them.
    const quint64 epoch = caching ? pulls_->epoch() : 0;
    auto account = std::make_shared<PulledAccount>();
    qint64 expiresAt = 0;
    // When caching, an empty marker is passed so the whole set is loaded, whatever the client
    // asked for: the cached copy has to serve later pulls with other markers too. Without the
    // cache the Store filters by `since` itself, and everythingAnswer() then sends all it
    // returned.
    switch (store().pull(QString::fromLatin1(*token), now, caching ? QString() : since, account.get(), &expiresAt)) {
    case Store::PullResult::Ok:
        break;
    case Store::PullResult::Unauthorized:
        return HttpResponse::error(401, "token_invalid");
    case Store::PullResult::Failed:
        return unavailable();
    }
    if (!caching)
        return HttpResponse::json(200, everythingAnswer(*account));
    // Order matters: the full answer is stored in the account first, the client's own answer is
    // cut next, and only then is the pointer moved into the cache, after which `account` must not
    // be used.
    account->everything = everythingAnswer(*account);
    const QByteArray answer = pullAnswer(*account, since);
    pulls_->fill(digest, expiresAt, std::move(account), epoch, now);
    return HttpResponse::json(200, answer);
}

HttpResponse Api::updateCheck(const HttpRequest &r)
{
    const QUrlQuery query(QString::fromLatin1(r.query));
    const QString platform = query.queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded);
    // A missing version_code reads as an empty string, which fails the conversion and ends in the
    // 400 below.
    bool codeOk = false;
    const qint64 code = query.queryItemValue(QStringLiteral("version_code"), QUrl::FullyDecoded).toLongLong(&codeOk);
    if (platform.isEmpty() || platform.size() > 32 || !plainText(platform) || !codeOk)
        return HttpResponse::error(400, "platform_or_version_code_invalid");

    bool failed = false;
    const std::optional<Release> latest = store().latestRelease(platform, &failed);
    if (failed)
        return unavailable();
    // Strictly greater: a client on version 12 is offered 13, but neither 12 nor 11. With no
    // release for the platform, `latest` is empty and the answer is "no update".
    const bool available = latest && latest->versionCode > code;
    bool forced = false;
    // Asks about the span from the client's version up to the latest, not about the latest alone,
    // so a forced release the client skipped can still count. Without an update the query is not
    // made and `forced` stays false.
    if (available && !store().forcedBetween(platform, code, latest->versionCode, &forced))
        return unavailable();

    ordered_json answer;
    answer["update_available"] = available;
    answer["force"] = forced;
    // A default-constructed JSON value is null, which is how an unset public URL is sent.
    answer["server_api_base"] =
        options_.publicUrl.isEmpty() ? ordered_json() : ordered_json(options_.publicUrl.toStdString());
    if (available) {
        // A release without a package file carries its own URL. One with a file is offered through
        // packagePath(), as an absolute address if the public URL is set and as a bare path
        // otherwise.
        const QString url = latest->fileName.isEmpty()     ? latest->url
                            : options_.publicUrl.isEmpty() ? packagePath(latest->fileName)
                                                           : options_.publicUrl + packagePath(latest->fileName);
        ordered_json l;
        l["version_name"] = latest->versionName.toStdString();
        l["version_code"] = latest->versionCode;
        l["download_url"] = url.toStdString();
        l["release_notes"] = latest->notes.toStdString();
        l["size_bytes"] = latest->sizeBytes;
        l["sha256"] = latest->sha256.toStdString();
        if (!latest->signature.isEmpty())
            l["signature"] = latest->signature.toStdString();
        answer["latest"] = std::move(l);
    } else {
        answer["latest"] = nullptr;
    }
    return ok(answer);
}

HttpResponse Api::package(const HttpRequest &r, const QString &name)
{
    // An unset releases folder turns downloads off with the same 404 as a bad name.
    if (!safeFileName(name) || options_.releasesDir.isEmpty())
        return HttpResponse::error(404, "not_found");
    bool known = false;
    // The name must be known to the database as well as exist on disk, so other files lying in the
    // folder are not served. A failed lookup is 503, not 404, since the package may well exist.
    if (!store().isReleaseFile(name, &known))
        return unavailable();
    const QFileInfo info(QDir(options_.releasesDir).filePath(name));
    if (!known || !info.isFile())
        return HttpResponse::error(404, "not_found");

    const qint64 size = info.size();
    HttpResponse resp;
    resp.headers.append(header("Content-Type", "application/zip"));
    resp.headers.append(header("Accept-Ranges", "bytes"));
    resp.filePath = info.absoluteFilePath();
    resp.fileLength = size;
    const ByteRange range = parseRange(r.header("range"), size);
    // The 416 is a new response: it must not carry the file path already set in `resp`. Its
    // Content-Range names the total size, so the client can ask again correctly.
    if (range.present && !range.satisfiable) {
        HttpResponse refuse = HttpResponse::error(416, "range_not_satisfiable");
        refuse.headers.append(header("Content-Range", "bytes */" + QByteArray::number(size)));
        return refuse;
    }
    if (range.present) {
        resp.status = 206;
        resp.fileOffset = range.start;
        resp.fileLength = range.length;
        // The header gives the last byte inclusively, hence the - 1: "bytes=900-" on 1000 bytes
        // has start 900 and length 100, and is sent as "bytes 900-999/1000".
        resp.headers.append(header("Content-Range", "bytes " + QByteArray::number(range.start) + '-' +
                                                        QByteArray::number(range.start + range.length - 1) + '/' +
                                                        QByteArray::number(size)));
    }
    return resp;
}

HttpResponse Api::accountDelete(const HttpRequest &r, const Session &s)
{
    HttpResponse refusal;
    const std::optional<ordered_json> body = jsonObject(r.body, &refusal);
    if (!body)
        return refusal;
    // The app names its device: it must be the one the token belongs to.
    if (const std::optional<QString> device = textField(*body, "deviceId", kMaxIdLength);
        device && Store::hashDeviceId(*device) != s.deviceHash)
        return HttpResponse::error(403, "device_mismatch");
    const bool deleted = store().deleteAccount(s.accountId, nowMs());
    // Called before the result is examined, so the cached set is dropped even when the deletion
    // reports a failure.
    if (pulls_)
        pulls_->changed(s.accountId);
    if (!deleted)
        return unavailable();
    return ok({{"deleted", true}});
}

HttpResponse Api::pairCode(const HttpRequest &, const Session &s)
{
    const std::optional<QString> code = store().createPairCode(s.accountId, nowMs(), options_.pairCodeTtlMs);
    if (!code)
        return unavailable();
    return ok({{"code", code->toStdString()}, {"expires_in", options_.pairCodeTtlMs / 1000}});
}

HttpResponse Api::pair(const HttpRequest &r, const Session &s)
{
    HttpResponse refusal;
    const std::optional<ordered_json> body = jsonObject(r.body, &refusal);
    if (!body)
        return refusal;
    const std::optional<QString> code = textField(*body, "code", 32);
    if (!code)
        return HttpResponse::error(400, "code_missing");
    bool failed = false;
    const std::optional<QString> account = store().redeemPairCode(*code, nowMs(), &failed);
    if (failed)
        return unavailable();
    if (!account)
        return HttpResponse::error(404, pw::api::kErrorCodeUnknownOrExpired);
    // The caller's device moves to the account that issued the code. The session `s` still names
    // the account it had before, so use `account` for anything added after this point.
    const LinkResult linked = store().linkDevice(*account, s.deviceHash, nowMs());
    if (pulls_ && linked == LinkResult::Linked)
        pulls_->changedAll(); // every device of the other account moved
    if (linked == LinkResult::Failed)
        return unavailable();
    if (linked == LinkResult::TooLarge)
        return HttpResponse::error(413, "account_storage_full");
    return ok({{"linked", true}});
}
