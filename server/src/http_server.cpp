#include "http_server.h"

#include <QElapsedTimer>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || c == ':' || c == '"' || c == '(' || c == ')' || c == ',' || c == '/' || c == ';' ||
            c == '<' || c == '=' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '{' ||
            c == '}')
            return false;
    }
    return true;
}

// A header value: visible characters, spaces and tabs; no CR, LF, NUL or other controls.
bool isFieldValue(QByteArrayView text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 32 && c != '\t') || u == 127)
            return false;
    }
    return true;
}

// A request target in origin form: visible characters only.
bool isTarget(QByteArrayView text)
{
    if (!text.startsWith('/'))
        return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u == 127)
            return false;
    }
    return true;
}

// One request from its target to its answer. Made when the request line is
// read, dropped when the request is done.
struct Exchange
{
    QByteArray target;
    HttpRequest request;
    QElapsedTimer timer;
    bool headChecked = false;
    std::shared_ptr<PendingAnswer> pending; // set while the connection waits for it
    bool discarding = false;                // a body over the limit, read and thrown away
};

// A body announced over the limit is answered 413 at once when the client
// waits for "100 Continue" or announces more than this many times the limit;
// otherwise it is read and dropped as it comes, so the client, still sending,
// gets to read the answer instead of a reset connection.
constexpr qint64 kDiscardFactor = 4;

} // namespace

struct HttpServer::Private
{
    HttpLimits limits;
    Handler handler;
    Logger logger;
    QByteArray certificatePem, keyPem;
    MHD_Daemon *daemon = nullptr;

    static void *onRequestLine(void *cls, const char *uri, MHD_Connection *)
    {
        (void)cls;
        auto *x = new Exchange;
        x->target = QByteArray(uri);
        x->timer.start();
        return x;
    }

    static void onCompleted(void *, MHD_Connection *, void **context, MHD_RequestTerminationCode)
    {
        delete static_cast<Exchange *>(*context);
        *context = nullptr;
    }

    // Targets stay percent-encoded: the handlers decode what they read.
    static size_t keepEscapes(void *, MHD_Connection *, char *s) { return std::strlen(s); }

    struct RawHeader
    {
        const char *key;
        size_t keySize;
        const char *value;
        size_t valueSize;
    };
    static MHD_Result collectHeader(void *cls, MHD_ValueKind, const char *key, size_t keySize, const char *value,
                                    size_t valueSize)
    {
        static_cast<std::vector<RawHeader> *>(cls)->push_back({key, keySize, value, valueSize});
        return MHD_YES;
    }

    // libmicrohttpd 0.9 parses the head in place: each field ends where its line
    // ended, the line ends overwritten with NUL, and takes a NUL inside a value
    // (or the target) for its end. What it leaves behind such a NUL is found
    // here and refused. Other versions lay the head out their own way: the check
    // is made on 0.9 only.
    static bool onlyLineEnd(const char *from, const char *to)
    {
        for (const char *c = from; c < to; ++c)
            if (*c != '\0' && *c != '\r' && *c != '\n' && *c != ' ' && *c != '\t')
                return false;
        return true;
    }
    static bool cutByNul(const std::vector<RawHeader> &headers)
    {
        static const bool inPlace = QByteArrayView(MHD_get_version()).startsWith("0.9.");
        if (!inPlace)
            return false;
        for (size_t i = 0; i < headers.size(); ++i) {
            const RawHeader &h = headers[i];
            if (!h.value)
                continue;
            const char *end = h.value + h.valueSize;
            const char *next = i + 1 < headers.size() ? headers[i + 1].key : nullptr;
            // The next line starts after this one's end (at most CR LF and trimmed blanks apart),
            // the last one is followed by at least one more line end.
            if (next && next > end && next - end <= 64 ? !onlyLineEnd(end, next) : !onlyLineEnd(end, end + 2))
                return true;
        }
        return false;
    }

    static MHD_Result onRequest(void *cls, MHD_Connection *connection, const char *url, const char *method,
                                const char *version, const char *uploadData, size_t *uploadSize, void **context)
    {
        auto *d = static_cast<Private *>(cls);
        auto *x = static_cast<Exchange *>(*context);
        if (!x)
            return MHD_NO; // every request line makes one: not reached
        if (!x->headChecked) {
            x->headChecked = true;
            if (d->pastDeadline(x))
                return d->refuse(connection, x, 408, "request_too_slow");
            return d->checkHead(connection, x, url, method, version);
        }
        if (x->discarding) {
            if (*uploadSize > 0) {
                *uploadSize = 0;
                return MHD_YES;
            }
            return d->answer(connection, x, HttpResponse::error(413, "body_too_large"), true);
        }
        if (*uploadSize > 0) {
            if (d->pastDeadline(x)) {
                // No answer can be queued while a body is coming in: the connection
                // is closed, and the log has the 408.
                if (d->logger)
                    d->logger(x->request, HttpResponse::error(408, "request_too_slow"), 0,
                              static_cast<double>(x->timer.nsecsElapsed()) / 1e6);
                return MHD_NO;
            }
            if (x->request.body.size() + static_cast<qint64>(*uploadSize) > d->limits.maxBodyBytes)
                return d->answer(connection, x, HttpResponse::error(413, "body_too_large"), true);
            x->request.body.append(uploadData, static_cast<qsizetype>(*uploadSize));
            *uploadSize = 0;
            return MHD_YES;
        }
        if (x->pending) // resumed: the answer is there
            return d->answer(connection, x, std::exchange(x->pending, nullptr)->take(), false);
        HttpResponse response = d->handler(x->request);
        if (!response.pending)
            return d->answer(connection, x, std::move(response), false);
        // Set aside until the answer comes; resumed from the thread that completes it.
        x->pending = std::move(response.pending);
        MHD_suspend_connection(connection);
        if (!x->pending->onComplete([connection] { MHD_resume_connection(connection); }))
            MHD_resume_connection(connection);
        return MHD_YES;
    }

    [[nodiscard]] bool pastDeadline(const Exchange *x) const
    {
        return x->timer.elapsed() > 1000LL * limits.requestDeadlineSeconds;
    }

    // The head as a whole: refused here, or the body is awaited.
    MHD_Result checkHead(MHD_Connection *connection, Exchange *x, const char *url, const char *method,
                         const char *version)
    {
        HttpRequest &r = x->request;
        r.method = QByteArray(method);
        if (const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            r.remote = QHostAddress(info->client_addr);
        const qsizetype q = x->target.indexOf('?');
        r.path = q < 0 ? x->target : x->target.left(q);
        r.query = q < 0 ? QByteArray() : x->target.mid(q + 1);

        const QByteArrayView v(version);
        // The target ends one space before the version (a NUL would have cut it short).
        static const bool inPlace = QByteArrayView(MHD_get_version()).startsWith("0.9.");
        if (!isToken(r.method) || !isTarget(x->target) || (v != "HTTP/1.1" && v != "HTTP/1.0") ||
            (inPlace && url + x->target.size() + 1 != version))
            return refuse(connection, x, 400, "bad_request_line");
        std::vector<RawHeader> raw;
        MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &collectHeader, &raw);
        if (cutByNul(raw))
            return refuse(connection, x, 400, "bad_header");
        int hosts = 0;
        QByteArray length;
        for (const RawHeader &h : raw) {
            QByteArray name(h.key, static_cast<qsizetype>(h.keySize));
            const QByteArray value = h.value ? QByteArray(h.value, static_cast<qsizetype>(h.valueSize)) : QByteArray();
            if (!isToken(name) || !isFieldValue(value))
                return refuse(connection, x, 400, "bad_header");
            name = name.toLower();
            if (name == "host")
                ++hosts;
            if (name == "transfer-encoding")
                return refuse(connection, x, 411, "length_required");
            if (name == "content-length") {
                if (!length.isNull() && length != value)
                    return refuse(connection, x, 400, "bad_content_length");
                length = value;
            }
            r.headers.append({name, value});
        }
        if (v == "HTTP/1.1" && hosts != 1)
            return refuse(connection, x, 400, "host_required");
        if (!length.isNull()) {
            bool ok = false;
            const qint64 n = length.toLongLong(&ok);
            if (!ok || n < 0 || length.startsWith('+'))
                return refuse(connection, x, 400, "bad_content_length");
            // Refused from the announced length alone: none of the body is kept.
            if (n > limits.maxBodyBytes) {
                if (n > kDiscardFactor * limits.maxBodyBytes || !r.header("expect").isEmpty())
                    return refuse(connection, x, 413, "body_too_large");
                x->discarding = true;
                return MHD_YES;
            }
        }
        return MHD_YES;
    }

    MHD_Result refuse(MHD_Connection *connection, Exchange *x, int status, const char *code)
    {
        if (x->request.method.isEmpty())
            x->request.method = "-";
        return answer(connection, x, HttpResponse::error(status, code), true);
    }

    MHD_Result answer(MHD_Connection *connection, Exchange *x, HttpResponse response, bool close)
    {
        MHD_Response *out = nullptr;
        qint64 bodyBytes = response.body.size();
        if (!response.filePath.isEmpty()) {
            const int fd = ::open(response.filePath.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
            struct stat st
            {};
            if (fd >= 0 && ::fstat(fd, &st) == 0 &&
                response.fileOffset + response.fileLength <= static_cast<qint64>(st.st_size)) {
                // The descriptor is the answer's from here on: closed when it is sent.
                out = MHD_create_response_from_fd_at_offset64(static_cast<uint64_t>(response.fileLength), fd,
                                                              static_cast<uint64_t>(response.fileOffset));
                bodyBytes = response.fileLength;
            } else {
                if (fd >= 0)
                    ::close(fd);
                response = HttpResponse::error(500, "file_unreadable");
                bodyBytes = response.body.size();
            }
        }
        if (!out)
            out = MHD_create_response_from_buffer(static_cast<size_t>(response.body.size()),
                                                  const_cast<char *>(response.body.constData()), MHD_RESPMEM_MUST_COPY);
        if (!out)
            return MHD_NO;
        for (const auto &[name, value] : response.headers)
            MHD_add_response_header(out, name.constData(), value.constData());
        if (close)
            MHD_add_response_header(out, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned int>(response.status), out);
        MHD_destroy_response(out);
        if (logger)
            logger(x->request, response, x->request.method == "HEAD" ? 0 : bodyBytes,
                   static_cast<double>(x->timer.nsecsElapsed()) / 1e6);
        return queued;
    }
};

QByteArray HttpRequest::header(QByteArrayView lowerName) const
{
    for (const auto &[name, value] : headers)
        if (name == lowerName)
            return value;
    return {};
}

HttpResponse HttpResponse::json(int status, QByteArray body)
{
    HttpResponse r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    r.body = std::move(body);
    return r;
}

HttpResponse HttpResponse::later(std::shared_ptr<PendingAnswer> pending)
{
    HttpResponse r;
    r.pending = std::move(pending);
    return r;
}

void PendingAnswer::complete(HttpResponse answer)
{
    std::function<void()> wake;
    {
        const std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
        wake = std::move(wake_);
    }
    if (wake)
        wake();
}

bool PendingAnswer::onComplete(std::function<void()> wake)
{
    const std::lock_guard lock(mutex_);
    if (answer_)
        return false;
    wake_ = std::move(wake);
    return true;
}

HttpResponse PendingAnswer::take()
{
    const std::lock_guard lock(mutex_);
    return answer_ ? std::move(*answer_) : HttpResponse::error(500, "answer_missing");
}

HttpResponse HttpResponse::error(int status, QByteArrayView code)
{
    return json(status, "{\"error\":\"" + code.toByteArray() + "\"}");
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, Logger logger) : d_(new Private)
{
    d_->limits = limits;
    d_->handler = std::move(handler);
    d_->logger = std::move(logger);
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::setTls(QByteArray certificatePem, QByteArray keyPem)
{
    d_->certificatePem = std::move(certificatePem);
    d_->keyPem = std::move(keyPem);
}

void HttpServer::stop()
{
    if (d_->daemon)
        MHD_stop_daemon(d_->daemon);
    d_->daemon = nullptr;
}

bool HttpServer::listen(const QHostAddress &address, quint16 port, bool reusePort, QString *error)
{
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    sockaddr_storage storage{};
    if (v6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        const Q_IPV6ADDR ip = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, &ip, sizeof ip);
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&storage);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
    }
    const bool tls = !d_->certificatePem.isEmpty();
    // Turbo: read, write and accept at once where that is likely to succeed, before asking epoll.
    unsigned int flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_TURBO | MHD_ALLOW_SUSPEND_RESUME;
    if (v6)
        flags |= MHD_USE_IPv6;
    if (tls)
        flags |= MHD_USE_TLS;
    const HttpLimits &l = d_->limits;
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_SOCK_ADDR, 0, &storage},
        {MHD_OPTION_THREAD_POOL_SIZE, std::max(1, l.threads), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, std::max(1, l.maxConnections), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, std::max(0, l.maxConnectionsPerAddress), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, std::max(1, l.idleTimeoutSeconds), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, std::max(4096, l.connectionMemoryBytes), nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, std::max(1, l.listenBacklog), nullptr},
        // 0: Host and the rest of the head are checked here (0.9.75 answers its own
        // refusal of a missing Host with its status head written twice).
        {MHD_OPTION_STRICT_FOR_CLIENT, 0, nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Private::onRequestLine), d_.get()},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Private::onCompleted), d_.get()},
        {MHD_OPTION_UNESCAPE_CALLBACK, reinterpret_cast<intptr_t>(&Private::keepEscapes), d_.get()},
    };
    if (reusePort)
        options.push_back({MHD_OPTION_LISTENING_ADDRESS_REUSE, 1, nullptr});
    if (tls) {
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char *>(d_->certificatePem.constData())});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char *>(d_->keyPem.constData())});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    d_->daemon = MHD_start_daemon(flags, port, nullptr, nullptr, &Private::onRequest, d_.get(), MHD_OPTION_ARRAY,
                                  options.data(), MHD_OPTION_END);
    if (!d_->daemon) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

quint16 HttpServer::port() const
{
    if (!d_->daemon)
        return 0;
    const MHD_DaemonInfo *info = MHD_get_daemon_info(d_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}
