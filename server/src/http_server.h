#pragma once
// A small HTTP/1.1 server on QTcpServer: keep-alive, pipelining, bounded heads
// and bodies (a body over the limit is refused with 413 from its announced
// length and never buffered), files streamed from disk with byte ranges, TLS
// through QSslSocket. Handlers run synchronously on the one event loop.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <optional>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
  QByteArray method;
  QByteArray path;   // the target before '?', percent-encoded as received
  QByteArray query;  // the target after '?', raw
  HttpHeaders headers;  // names in lower case
  QByteArray body;
  QHostAddress remote;

  [[nodiscard]] QByteArray header(QByteArrayView lowerName) const;
};

struct HttpResponse {
  int status = 200;
  HttpHeaders headers;
  QByteArray body;
  // When set, the body is this part of a file, streamed in chunks.
  QString filePath;
  qint64 fileOffset = 0;
  qint64 fileLength = 0;
  bool headOnly = false;

  [[nodiscard]] static HttpResponse json(int status, QByteArray body);
  [[nodiscard]] static HttpResponse error(int status, QByteArrayView code);
};

struct HttpLimits {
  qint64 maxBodyBytes = 1 << 20;
  int maxHeadBytes = 16 * 1024;
  int idleTimeoutMs = 60'000;
  int maxConnections = 4096;
};

class HttpConnection;

class HttpServer : public QTcpServer {
  Q_OBJECT
 public:
  using Handler = std::function<HttpResponse(const HttpRequest &)>;
  // Called once per answered request, with the bytes of the answer's body.
  using Logger = std::function<void(const HttpRequest &, const HttpResponse &, qint64 bodyBytes,
                                    double milliseconds)>;

  HttpServer(HttpLimits limits, Handler handler, Logger logger, QObject *parent = nullptr);
  ~HttpServer() override;
  void setTls(const QSslConfiguration &configuration) { tls_ = configuration; }
  // Like listen(); with `reusePort` several processes can listen on one port
  // (SO_REUSEPORT) and the kernel spreads new connections over them.
  [[nodiscard]] bool listenOn(const QHostAddress &address, quint16 port, bool reusePort);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  friend class HttpConnection;
  void sweepIdle();

  HttpLimits limits_;
  Handler handler_;
  Logger logger_;
  std::optional<QSslConfiguration> tls_;
  QSet<HttpConnection *> connections_;
  QTimer sweep_;
};

[[nodiscard]] QByteArray httpReasonPhrase(int status);
