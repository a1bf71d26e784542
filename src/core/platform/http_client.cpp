#include "http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QElapsedTimer>
#include <QTimer>
#include <coroutine>
#include <utility>

namespace pw {

namespace {

// Awaits the first of some signals of one object, the object's destruction or
// a time-out. Unlike a plain signal await it also wakes when the object dies,
// so a coroutine never hangs on a reply whose manager went away.
class SignalWait
{
  public:
    enum class Outcome
    {
        Fired,
        TimedOut,
        Gone
    };

    SignalWait(QObject *obj, int timeoutMs) : m_obj(obj), m_timeoutMs(timeoutMs) {}
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;
    ~SignalWait() { dropConnections(); }

    template <typename Signal> SignalWait &on(Signal signal)
    {
        using Sender = typename QtPrivate::FunctionPointer<Signal>::Object;
        if (m_obj)
            m_connections.append(QObject::connect(
                static_cast<Sender *>(m_obj.data()), signal, &m_ctx, [this] { finish(Outcome::Fired); },
                Qt::QueuedConnection));
        return *this;
    }

    // co_await wait.until();
    struct Awaiter
    {
        SignalWait *w;
        bool await_ready() const noexcept { return !w->m_obj; }
        void await_suspend(std::coroutine_handle<> h) { w->suspend(h); }
        Outcome await_resume() const noexcept { return w->m_obj ? w->m_outcome : Outcome::Gone; }
    };
    Awaiter until() { return Awaiter{this}; }

  private:
    void suspend(std::coroutine_handle<> h)
    {
        m_handle = h;
        m_connections.append(QObject::connect(
            m_obj.data(), &QObject::destroyed, &m_ctx, [this] { finish(Outcome::Gone); }, Qt::QueuedConnection));
        if (m_timeoutMs > 0) {
            m_timer.setSingleShot(true);
            QObject::connect(&m_timer, &QTimer::timeout, &m_ctx, [this] { finish(Outcome::TimedOut); });
            m_timer.start(m_timeoutMs);
        }
    }
    void dropConnections()
    {
        for (const auto &c : std::as_const(m_connections))
            QObject::disconnect(c);
        m_connections.clear();
        m_timer.stop();
    }
    void finish(Outcome o)
    {
        if (m_done)
            return;
        m_done = true;
        m_outcome = o;
        dropConnections();
        const auto h = std::exchange(m_handle, {});
        if (h)
            h.resume();
    }

    QPointer<QObject> m_obj;
    int m_timeoutMs;
    QObject m_ctx;
    QTimer m_timer;
    QList<QMetaObject::Connection> m_connections;
    std::coroutine_handle<> m_handle;
    Outcome m_outcome = Outcome::Fired;
    bool m_done = false;
};

// Network-layer failures (no connection, TLS, lost connection, time-out,
// proxy) as opposed to the HTTP error statuses, which are answers.
bool isTransportError(QNetworkReply::NetworkError e) { return e != QNetworkReply::NoError && int(e) < 200; }

int statusOf(QNetworkReply *reply)
{
    const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return v.isValid() ? v.toInt() : 0;
}

HttpHeaders headersOf(QNetworkReply *reply)
{
    HttpHeaders out;
    for (const auto &p : reply->rawHeaderPairs())
        out.append({p.first, p.second});
    return out;
}

// Qt reports a connection closed before the announced length as a normal end;
// a cut-off body must not pass for a whole one. Encoded bodies are skipped:
// their announced length is that of the encoded form. (A chunked body cut off
// between two chunks may also end without an error in Qt 6.4; nothing in the
// reply tells it apart, so callers that must have the whole body check it,
// as the update download does with its digest.)
bool bodyCutShort(QNetworkReply *reply, qint64 received)
{
    if (!reply->hasRawHeader("Content-Length"))
        return false;
    const QByteArray enc = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!enc.isEmpty() && enc != "identity")
        return false;
    bool ok = false;
    const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && received < announced;
}

const QString kCutShort = QStringLiteral("connection closed before the whole body arrived");

QString timeoutText(int ms) { return QStringLiteral("timed out after %1 ms").arg(ms); }

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

HttpClient::HttpClient(QObject *parent) : QObject(parent) {}

HttpClient::~HttpClient() = default;

void HttpClient::setSslConfiguration(const QSslConfiguration &config)
{
    m_ssl = config;
    // A manager keeps TLS connections open and would reuse them under the old
    // configuration; requests still running finish on the old one.
    if (m_nam) {
        retire(m_nam);
        m_nam = nullptr;
    }
}

void HttpClient::retire(QNetworkAccessManager *nam)
{
    auto tryDelete = [nam] {
        if (nam->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly).isEmpty())
            nam->deleteLater();
    };
    for (QNetworkReply *reply : nam->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        connect(reply, &QObject::destroyed, nam, tryDelete, Qt::QueuedConnection);
    tryDelete();
}

QNetworkAccessManager *HttpClient::manager()
{
    if (!m_nam)
        m_nam = new QNetworkAccessManager(this);
    return m_nam;
}

QNetworkRequest HttpClient::makeRequest(const QUrl &url, const HttpHeaders &headers) const
{
    QNetworkRequest req(url);
    if (m_ssl)
        req.setSslConfiguration(*m_ssl);
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    return req;
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers, int timeoutMs, qint64 maxBodyBytes)
{
    QNetworkReply *reply = manager()->get(makeRequest(url, headers));
    return run(reply, timeoutMs, maxBodyBytes);
}

QCoro::Task<HttpResponse> HttpClient::postJson(QUrl url, QByteArray jsonBody, HttpHeaders headers, int timeoutMs,
                                               qint64 maxBodyBytes)
{
    QNetworkRequest req = makeRequest(url, headers);
    bool typed = false;
    for (const auto &h : headers)
        typed = typed || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    if (!typed)
        req.setRawHeader("Content-Type", "application/json");
    QNetworkReply *reply = manager()->post(req, jsonBody);
    return run(reply, timeoutMs, maxBodyBytes);
}

// Static on purpose: after a wait the client may be gone; only the reply is
// touched, through a guard.
QCoro::Task<HttpResponse> HttpClient::run(QNetworkReply *replyPtr, int timeoutMs, qint64 maxBodyBytes)
{
    QPointer<QNetworkReply> reply(replyPtr);
    HttpResponse out;
    const bool discard = maxBodyBytes == kDiscardBody;
    // The body is taken as it arrives, so the reply never holds more than
    // one network read and an oversized answer is stopped at the cap.
    qint64 received = 0;
    bool tooLarge = false;
    auto overCap = [&](qint64 n) { return !discard && maxBodyBytes >= 0 && n > maxBodyBytes; };
    auto drain = [&] {
        if (!reply || tooLarge)
            return;
        if (!discard && reply->hasRawHeader("Content-Length")) {
            bool ok = false;
            const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
            if (ok && overCap(announced))
                tooLarge = true;
        }
        while (!tooLarge && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(qMin<qint64>(reply->bytesAvailable(), 1 << 16));
            received += chunk.size();
            if (overCap(received))
                tooLarge = true;
            else if (!discard)
                out.body.append(chunk);
        }
        if (tooLarge) {
            out.body.clear();
            out.body.squeeze();
            reply->abort();
        }
    };
    if (!reply->isFinished()) {
        QObject reader;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &reader, drain);
        QObject::connect(reply, &QNetworkReply::readyRead, &reader, drain);
        SignalWait wait(reply, timeoutMs);
        wait.on(&QNetworkReply::finished);
        const auto outcome = co_await wait.until();
        if (outcome == SignalWait::Outcome::TimedOut && reply && !reply->isFinished()) {
            out.status = statusOf(reply);
            out.body.clear();
            out.error = timeoutText(timeoutMs);
            out.timedOut = true;
            reply->abort();
            reply->deleteLater();
            co_return out;
        }
        if (!reply) {
            out.error = QStringLiteral("request cancelled");
            co_return out;
        }
    }
    drain();
    out.status = statusOf(reply);
    out.headers = headersOf(reply);
    if (tooLarge) {
        out.tooLarge = true;
        out.error = QStringLiteral("answer larger than %1 bytes").arg(maxBodyBytes);
        out.body.clear();
    } else if (isTransportError(reply->error()) || out.status == 0) {
        out.error = reply->errorString().isEmpty() ? QStringLiteral("no response") : reply->errorString();
    } else if (reply->operation() != QNetworkAccessManager::HeadOperation && bodyCutShort(reply, received)) {
        out.error = kCutShort;
    }
    reply->deleteLater();
    co_return out;
}

std::unique_ptr<HttpStream> HttpClient::openStream(const QUrl &url, const HttpHeaders &headers, int startTimeoutMs)
{
    QNetworkReply *reply = manager()->get(makeRequest(url, headers));
    // Let the reader's pace hold back the transfer instead of buffering a
    // whole package in memory.
    reply->setReadBufferSize(1 << 20);
    return std::unique_ptr<HttpStream>(new HttpStream(reply, startTimeoutMs));
}

HttpStream::HttpStream(QNetworkReply *reply, int startTimeoutMs) : m_reply(reply), m_startTimeoutMs(startTimeoutMs) {}

HttpStream::~HttpStream()
{
    if (m_reply) {
        m_reply->disconnect(this);
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpStream::takeMetaData()
{
    m_status = statusOf(m_reply);
    const QVariant len = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_length = len.isValid() ? len.toLongLong() : -1;
    m_headers = headersOf(m_reply);
}

QCoro::Task<bool> HttpStream::start()
{
    if (m_status != 0)
        co_return true;
    if (!m_reply) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("request cancelled");
        co_return false;
    }
    QPointer<HttpStream> self(this);
    QPointer<QNetworkReply> reply = m_reply;
    // The headers count as the beginning of the response. A redirect that the
    // manager follows is not the response yet, so keep waiting.
    QElapsedTimer clock;
    clock.start();
    auto begun = [&] {
        const int s = statusOf(reply);
        return s != 0 && !(s >= 300 && s < 400 && !reply->isFinished());
    };
    while (reply && !reply->isFinished() && !begun()) {
        int left = 0;
        if (m_startTimeoutMs > 0) {
            left = m_startTimeoutMs - int(clock.elapsed());
            if (left <= 0)
                break;
        }
        SignalWait wait(reply, left);
        wait.on(&QNetworkReply::metaDataChanged).on(&QNetworkReply::readyRead).on(&QNetworkReply::finished);
        const auto outcome = co_await wait.until();
        if (!self)
            co_return false;
        if (outcome == SignalWait::Outcome::TimedOut)
            break;
    }
    if (!reply) {
        m_error = m_aborted ? QStringLiteral("aborted") : QStringLiteral("request cancelled");
        co_return false;
    }
    if (!reply->isFinished() && !begun()) {
        m_error = timeoutText(m_startTimeoutMs);
        m_timedOut = true;
        reply->abort();
        co_return false;
    }
    if (isTransportError(reply->error()) || statusOf(reply) == 0) {
        m_error = reply->errorString();
        co_return false;
    }
    takeMetaData();
    co_return true;
}

QCoro::Task<std::optional<QByteArray>> HttpStream::nextChunk()
{
    QPointer<HttpStream> self(this);
    while (true) {
        QPointer<QNetworkReply> reply = m_reply;
        if (!reply) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("request cancelled");
            co_return std::nullopt;
        }
        if (reply->bytesAvailable() > 0) {
            QByteArray chunk = reply->read(reply->bytesAvailable());
            m_received += chunk.size();
            co_return chunk;
        }
        if (reply->isFinished()) {
            if (m_error.isEmpty() && isTransportError(reply->error()))
                m_error = m_aborted ? QStringLiteral("aborted") : reply->errorString();
            else if (m_error.isEmpty() && bodyCutShort(reply, m_received))
                m_error = kCutShort;
            co_return std::nullopt;
        }
        SignalWait wait(reply, 0);
        wait.on(&QNetworkReply::readyRead).on(&QNetworkReply::finished);
        co_await wait.until();
        if (!self)
            co_return std::nullopt;
    }
}

void HttpStream::abort()
{
    m_aborted = true;
    if (m_reply && !m_reply->isFinished()) {
        m_error = QStringLiteral("aborted");
        m_reply->abort();
    }
}

} // namespace pw
