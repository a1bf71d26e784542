#pragma once
// The HTTP/1.1 layer: GNU libmicrohttpd with a pool of worker threads (each
// runs handlers for the connections it owns), a connection limit overall and
// per client address, an inactivity time-out, a bounded memory pool per
// connection (the head is read into it; requests pipelined behind an answer
// wait unread until that answer is out), TLS through GnuTLS. On top of it:
// a strict look at every head (no control characters, Host on HTTP/1.1), a
// body over the limit refused with 413 from its announced length before any
// of it is read, files sent from disk (byte ranges are the handler's part).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest
{
    QByteArray method;
    QByteArray path;     // the target before '?', percent-encoded as received
    QByteArray query;    // the target after '?', raw
    HttpHeaders headers; // names in lower case
    QByteArray body;
    QHostAddress remote;

    [[nodiscard]] QByteArray header(QByteArrayView lowerName) const;
};

class PendingAnswer;

struct HttpResponse
{
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    // When set, the body is this part of a file, sent from disk.
    QString filePath;
    qint64 fileOffset = 0;
    qint64 fileLength = 0;
    // When set, the answer comes later from another thread (a write waiting for
    // its turn in a group commit): the connection is set aside meanwhile, and its
    // worker goes on with other connections.
    std::shared_ptr<PendingAnswer> pending;

    [[nodiscard]] static HttpResponse json(int status, QByteArray body);
    [[nodiscard]] static HttpResponse error(int status, QByteArrayView code);
    [[nodiscard]] static HttpResponse later(std::shared_ptr<PendingAnswer> pending);
};

// An answer completed by another thread. complete() is called exactly once;
// the server installs a wake-up that runs then (or at once, if it came first).
class PendingAnswer
{
  public:
    void complete(HttpResponse answer);
    // Installs the wake-up; false when the answer is already there.
    [[nodiscard]] bool onComplete(std::function<void()> wake);
    [[nodiscard]] HttpResponse take();

  private:
    std::mutex mutex_;
    std::optional<HttpResponse> answer_;
    std::function<void()> wake_;
};

struct HttpLimits
{
    qint64 maxBodyBytes = 1 << 20;
    // The memory pool of one connection: the head must fit in it (a larger one
    // is answered 431), with room for the answer's head.
    int connectionMemoryBytes = 16 * 1024;
    int idleTimeoutSeconds = 30;
    // From the request line to the body's last byte, however steadily it
    // trickles in: a head that took longer is answered 408, a body is cut off
    // (the connection closed, 408 in the log). Checked as bytes arrive: a silent
    // client meets the idle time-out instead.
    int requestDeadlineSeconds = 60;
    int maxConnections = 4096;
    int maxConnectionsPerAddress = 128;
    int threads = 4;
    int listenBacklog = 511;
};

class HttpServer
{
  public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    // Called once per answered request, on the worker that answered it.
    using Logger =
        std::function<void(const HttpRequest &, const HttpResponse &, qint64 bodyBytes, double milliseconds)>;

    HttpServer(HttpLimits limits, Handler handler, Logger logger);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // PEM certificate chain and key; before listen().
    void setTls(QByteArray certificatePem, QByteArray keyPem);
    // Starts the workers. With `reusePort` several processes can listen on one
    // port (SO_REUSEPORT) and the kernel spreads new connections over them.
    [[nodiscard]] bool listen(const QHostAddress &address, quint16 port, bool reusePort, QString *error);
    [[nodiscard]] quint16 port() const;
    void stop();

    struct Private;

  private:
    std::unique_ptr<Private> d_;
};
