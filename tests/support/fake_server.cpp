/*
 * Runs an HTTP or HTTPS server on the loopback address that records each request and replies with
 * a scripted answer, or from a small in-memory key-value store for sync paths. start() must
 * succeed before baseUrl() and url() give a usable address. A request enters at handleRequest(),
 * which picks an Answer, wraps it with its responder and socket in a shared Held, and passes it to
 * send(), and on to sendChunk() when the body comes in pieces. Timers provide the delays, so the
 * event loop must run. m_held lists the answers still open, and release() takes one out once it is
 * finished or its client has gone.
 */
#include "fake_server.h"

#include "protocol/read_map.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>

namespace pw::test {

// One answer in progress. m_held and the pending timer callbacks share it through a shared_ptr, so
// the responder outlives handleRequest() for as long as a delayed, streamed or unanswered reply
// needs it.
struct FakeServer::Held
{
    QHttpServerResponder responder;
    // Becomes null when the socket is deleted, so a late timer can notice that instead of touching
    // a dead object.
    QPointer<QTcpSocket> socket;
    Answer answer;
};

namespace {

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// A file that can't be opened ends the whole test process through qFatal, so callers get no error
// value to check.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("FakeServer: cannot read %s", qPrintable(path));
    return f.readAll();
}

bool alive(const QPointer<QTcpSocket> &s) { return s && s->isOpen() && s->state() == QAbstractSocket::ConnectedState; }

} // namespace

// ---- Answer ----

FakeServer::Answer FakeServer::Answer::json(const QByteArray &body, int status)
{
    Answer a;
    a.status = status;
    a.body = body;
    a.headers = {{"Content-Type", "application/json"}};
    return a;
}

FakeServer::Answer FakeServer::Answer::code(int status, const QByteArray &body)
{
    Answer a;
    a.status = status;
    a.body = body;
    return a;
}

FakeServer::Answer FakeServer::Answer::noAnswer()
{
    Answer a;
    a.never = true;
    return a;
}

// Puts a pause before another answer. handleRequest() looks at drop and never before the delay, so
// delaying dropped() or noAnswer() changes nothing.
FakeServer::Answer FakeServer::Answer::delayed(int delayMs, Answer answer)
{
    answer.delayMs = delayMs;
    return answer;
}

// With announceLength the chunks go out raw under a Content-Length holding their sum; without it
// they use chunked transfer encoding. An empty list makes send() take the plain body path instead.
FakeServer::Answer FakeServer::Answer::streamed(QList<QByteArray> chunks, int chunkDelayMs, bool announceLength)
{
    Answer a;
    a.chunks = std::move(chunks);
    a.chunkDelayMs = chunkDelayMs;
    a.announceLength = announceLength;
    return a;
}

FakeServer::Answer FakeServer::Answer::dropped()
{
    Answer a;
    a.drop = true;
    return a;
}

// ---- Request ----

QByteArray FakeServer::Request::header(const QByteArray &name) const
{
    // Header names compare without regard to case, and the first match wins when a header is
    // repeated. An absent header and an empty one both give an empty result; hasHeader() tells
    // them apart.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool FakeServer::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString FakeServer::Request::pathOnly() const
{
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    return q < 0 ? path : path.left(q);
}

// ---- FakeServer ----

FakeServer::FakeServer(Mode mode, QObject *parent) : QAbstractHttpServer(parent), m_mode(mode)
{
    // The answer for a path with no script, or with an empty list of answers.
    m_fallback.status = 404;
}

FakeServer::~FakeServer() = default;

QString FakeServer::certDir() { return QStringLiteral(PATHWEND_TEST_SUPPORT_DIR "/certs"); }

QSslConfiguration FakeServer::clientSslConfiguration()
{
    // Extends a copy of the default configuration with the test CA, so only clients given this
    // configuration accept the certificate on its account.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(QSslCertificate::fromData(readFile(certDir() + QStringLiteral("/ca.pem")), QSsl::Pem));
    return config;
}

bool FakeServer::start()
{
    if (m_mode == Mode::Https) {
        const QSslCertificate cert(readFile(certDir() + QStringLiteral("/server.pem")), QSsl::Pem);
        const QSslKey key(readFile(certDir() + QStringLiteral("/server.key")), QSsl::Rsa, QSsl::Pem);
        if (cert.isNull() || key.isNull())
            return false;
        sslSetup(cert, key); // must come before listen()
    }
    // Port 0 lets the system choose a free port, so servers running side by side don't collide.
    // listen() returns 0 on failure.
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QString FakeServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_mode == Mode::Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

QUrl FakeServer::url(const QString &pathAndQuery) const { return QUrl(baseUrl() + pathAndQuery); }

// Replaces whatever was scripted for the path. As a list of one, the answer is repeated for every
// request.
void FakeServer::setAnswer(const QString &path, Answer answer) { m_scripts.insert(path, {std::move(answer)}); }

void FakeServer::setAnswers(const QString &path, QList<Answer> answers) { m_scripts.insert(path, std::move(answers)); }

QList<FakeServer::Request> FakeServer::requestsTo(const QString &pathOnly) const
{
    QList<Request> out;
    for (const auto &r : m_requests)
        if (r.pathOnly() == pathOnly)
            out.append(r);
    return out;
}

int FakeServer::heldCount() const
{
    // Entries of clients that have gone can stay in m_held, as with a noAnswer() reply, so only
    // those with a connected socket count.
    return int(std::count_if(m_held.begin(), m_held.end(), [](const auto &h) { return alive(h->socket); }));
}

FakeServer::Answer FakeServer::nextAnswer(const QString &pathWithQuery, const QString &pathOnly)
{
    // A script for the path with its query wins over one for the bare path: "/a?x=1" is tried
    // before "/a".
    auto it = m_scripts.find(pathWithQuery);
    if (it == m_scripts.end())
        it = m_scripts.find(pathOnly);
    if (it == m_scripts.end() || it->isEmpty())
        return m_fallback;
    // Answers are used up in order, but the last one stays. With 503 then 200 scripted, the first
    // request gets 503 and every later one 200.
    return it->size() > 1 ? it->takeFirst() : it->first();
}

bool FakeServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request rec;
    rec.method = methodName(request.method());
    const QUrl u = request.url();
    // Path and query are kept percent-encoded, so a script key must be written that way too: a
    // space is "%20".
    rec.path = u.path(QUrl::FullyEncoded);
    if (u.hasQuery())
        rec.path += QLatin1Char('?') + u.query(QUrl::FullyEncoded);
    for (const auto &h : request.headers())
        rec.headers.append({h.first, h.second});
    rec.body = request.body();
    // Recorded before an answer is chosen, so dropped and unanswered requests show up in
    // requestsTo() as well.
    m_requests.append(rec);

    // A script for a sync path overrides the store, which lets a test inject a failure while the
    // store is enabled.
    Answer answer = m_syncStore && rec.pathOnly().startsWith(QLatin1String("/api/v1/sync/")) &&
                            !m_scripts.contains(rec.path) && !m_scripts.contains(rec.pathOnly())
                        ? syncStoreAnswer(rec)
                        : nextAnswer(rec.path, rec.pathOnly());
    if (answer.drop) {
        // The abort waits for the event loop, so the socket isn't torn down while this call is
        // still working with it. With the socket as context, the timer lapses if the socket is
        // deleted first.
        QTimer::singleShot(0, socket, [s = QPointer<QTcpSocket>(socket)] {
            if (s)
                s->abort();
        });
        return true;
    }
    auto held =
        std::make_shared<Held>(Held{makeResponder(request, socket), QPointer<QTcpSocket>(socket), std::move(answer)});
    // Must come before the check for never: for such an answer this list is the only thing that
    // keeps the responder alive.
    m_held.push_back(held);
    if (held->answer.never)
        return true;
    if (held->answer.delayMs > 0)
        QTimer::singleShot(held->answer.delayMs, this, [this, held] { send(held); });
    else
        send(held);
    return true;
}

void FakeServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Not reached: handleRequest takes every request.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

void FakeServer::release(const std::shared_ptr<Held> &held)
{
    // Callers pass their own shared_ptr, not the element in m_held, so the held answer survives
    // this erase until they return.
    m_held.erase(std::remove(m_held.begin(), m_held.end(), held), m_held.end());
}

void FakeServer::send(const std::shared_ptr<Held> &held)
{
    if (!alive(held->socket)) { // the client gave up
        release(held);
        return;
    }
    const Answer &a = held->answer;
    auto &r = held->responder;
    r.writeStatusLine(QHttpServerResponder::StatusCode(a.status));
    for (const auto &h : a.headers)
        r.writeHeader(h.first, h.second);
    if (a.chunks.isEmpty()) {
        r.writeHeader("Content-Length", QByteArray::number(a.body.size()));
        r.writeBody(a.body);
        release(held);
        return;
    }
    if (a.announceLength) {
        qsizetype total = 0;
        for (const auto &c : a.chunks)
            total += c.size();
        // Chunks of 3 and 4 bytes are announced as 8, so the client keeps waiting for the last
        // byte.
        if (a.stallAfterChunks)
            ++total; // announces one byte more than will ever come
        r.writeHeader("Content-Length", QByteArray::number(total));
    } else {
        r.writeHeader("Transfer-Encoding", "chunked");
    }
    r.writeBody(QByteArray()); // ends the header block
    sendChunk(held, 0);
}

void FakeServer::sendChunk(const std::shared_ptr<Held> &held, int index)
{
    if (!alive(held->socket)) {
        release(held);
        return;
    }
    const Answer &a = held->answer;
    auto &r = held->responder;
    if (index >= a.chunks.size()) {
        // Without an announced length, the missing terminating chunk has the same effect.
        if (a.stallAfterChunks)
            return; // kept in m_held: the body never ends
        if (!a.announceLength)
            r.writeBody(QByteArray("0\r\n\r\n"));
        release(held);
        return;
    }
    const QByteArray &c = a.chunks.at(index);
    // Chunked encoding puts the size in hex before the data: 26 bytes go out as "1a", CRLF, the
    // data, CRLF. An empty chunk is skipped because a size of zero would end the body; it still
    // costs one pause.
    if (a.announceLength)
        r.writeBody(c);
    else if (!c.isEmpty())
        r.writeBody(QByteArray::number(c.size(), 16) + "\r\n" + c + "\r\n");
    held->socket->flush();
    // The pause also follows the last chunk: two chunks 50 ms apart end the body about 100 ms
    // after the first.
    QTimer::singleShot(a.chunkDelayMs, this, [this, held, index] { sendChunk(held, index + 1); });
}

} // namespace pw::test

// ---- sync store ----

namespace pw::test {

using ojson = nlohmann::ordered_json;

namespace {

// Read maps merged as the real server merges them (the protocol's rule).
std::optional<std::string> mergeReadMaps(const std::string &ours, const std::string &theirs)
{
    // If either side doesn't decode there is no merged map, and syncStorePut() then stores the
    // incoming value as it is.
    const std::optional<ReadMap> a = ReadMap::decode(QByteArray::fromStdString(ours));
    std::optional<ReadMap> b = ReadMap::decode(QByteArray::fromStdString(theirs));
    if (!a || !b)
        return std::nullopt;
    ReadMap merged = *a;
    merged.mergeLater(*b);
    return merged.encode().toStdString();
}

} // namespace

void FakeServer::enableSyncStore(const QByteArray &token)
{
    m_syncStore = true;
    m_syncToken = token;
}

ojson FakeServer::syncStoreValue(const QString &key) const
{
    for (const auto &[k, item] : m_syncItems)
        if (k == key.toStdString())
            return item.value;
    // A missing key gives JSON null, the same as a stored null.
    return nullptr;
}

void FakeServer::syncStorePut(const ojson &entries)
{
    if (!entries.is_array())
        return;
    // Malformed entries are skipped one by one, and the rest still take effect.
    for (const ojson &e : entries) {
        if (!e.is_object() || !e.contains("key") || !e["key"].is_string() || !e.contains("value"))
            continue;
        const std::string key = e["key"].get<std::string>();
        ojson value = e["value"];
        auto it = std::find_if(m_syncItems.begin(), m_syncItems.end(), [&](const auto &p) { return p.first == key; });
        if (it == m_syncItems.end()) {
            m_syncItems.push_back({key, SyncItem{std::move(value), ++m_syncSeq}});
            continue;
        }
        if (key == "read_map" && it->second.value.is_string() && value.is_string()) {
            if (auto merged = mergeReadMaps(it->second.value.get<std::string>(), value.get<std::string>()))
                value = *merged;
        }
        // Only a real change gets a new sequence number. With a at 1 and b at 2, changing a moves
        // it to 3, and a pull since "seq:2" returns a alone; writing the same value again returns
        // nothing.
        if (value != it->second.value) {
            it->second.value = std::move(value);
            it->second.seq = ++m_syncSeq;
        }
    }
}

FakeServer::Answer FakeServer::syncStoreAnswer(const Request &rec)
{
    // The token is checked before the path, so an unknown sync path without it gives 401, not 404.
    if (rec.header("Authorization") != "Bearer " + m_syncToken)
        return Answer::code(401);
    const QString path = rec.pathOnly();
    // Stays 0 for a merge, or for a pull whose since is absent or lacks the "seq:" prefix, which
    // asks for the whole store.
    qint64 since = 0;
    if (path == QLatin1String("/api/v1/sync/pull")) {
        const QString s = QUrlQuery(QUrl(rec.path)).queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded);
        if (s.startsWith(QLatin1String("seq:")))
            since = s.mid(4).toLongLong();
    } else if (path == QLatin1String("/api/v1/sync/merge") || path == QLatin1String("/api/v1/sync/push")) {
        if (rec.method != "POST")
            return Answer::code(405);
        // Parsing without exceptions turns bad JSON into a discarded value, which isn't an object
        // and so ends in the 400 below.
        const ojson body = ojson::parse(rec.body.constBegin(), rec.body.constEnd(), nullptr, false);
        if (!body.is_object() || !body.contains("entries"))
            return Answer::code(400);
        syncStorePut(body["entries"]);
        if (path.endsWith(QLatin1String("push")))
            return Answer::json(R"({"ok":true})");
    } else {
        return Answer::code(404);
    }
    ojson out = ojson::object();
    out["entries"] = ojson::array();
    for (const auto &[k, item] : m_syncItems)
        if (item.seq > since)
            out["entries"].push_back(ojson{{"key", k}, {"value", item.value}});
    // The client hands this back as since in its next pull, so it must carry the prefix that is
    // parsed above.
    out["server_time"] = "seq:" + std::to_string(m_syncSeq);
    const std::string text = out.dump();
    return Answer::json(QByteArray(text.data(), qsizetype(text.size())));
}

} // namespace pw::test
