#include "http_server.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSslSocket>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;
constexpr qint64 kHighWaterBytes = 256 * 1024;
constexpr int kDrainTimeoutMs = 5000;

QByteArray httpDate() {
  static qint64 cachedSecond = -1;
  static QByteArray cached;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const qint64 second = now.toSecsSinceEpoch();
  if (second != cachedSecond) {
    cachedSecond = second;
    cached = QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
  }
  return cached;
}

bool isToken(QByteArrayView text) {
  if (text.isEmpty()) return false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || c == ':' || c == '"' || c == '(' || c == ')' || c == ',' ||
        c == '/' || c == ';' || c == '<' || c == '=' || c == '>' || c == '?' || c == '@' ||
        c == '[' || c == '\\' || c == ']' || c == '{' || c == '}')
      return false;
  }
  return true;
}

bool hasConnectionToken(QByteArrayView value, QByteArrayView token) {
  for (const QByteArray &part : value.toByteArray().split(','))
    if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

QByteArray HttpRequest::header(QByteArrayView lowerName) const {
  for (const auto &[name, value] : headers)
    if (name == lowerName) return value;
  return {};
}

HttpResponse HttpResponse::json(int status, QByteArray body) {
  HttpResponse r;
  r.status = status;
  r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  r.body = std::move(body);
  return r;
}

HttpResponse HttpResponse::error(int status, QByteArrayView code) {
  return json(status, "{\"error\":\"" + code.toByteArray() + "\"}");
}

QByteArray httpReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// One client connection: reads requests one after another (pipelined requests
// wait in the buffer), answers each before parsing the next.
class HttpConnection : public QObject {
 public:
  HttpConnection(HttpServer *server, QTcpSocket *socket) : server_(server), socket_(socket) {
    socket_->setParent(this);
    lastActivity_.start();
    connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
      lastActivity_.restart();
      if (state_ == State::Streaming) pump();
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(); });
    connect(socket_, &QAbstractSocket::errorOccurred, this, [this] {
      if (socket_->state() != QAbstractSocket::ConnectedState) finish();
    });
  }

  [[nodiscard]] qint64 idleMs() const { return lastActivity_.elapsed(); }
  void abort() { socket_->abort(); finish(); }

 private:
  enum class State { Head, Body, Streaming, Draining, Closed };

  void finish() {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    server_->connections_.remove(this);
    deleteLater();
  }

  void onReadyRead() {
    lastActivity_.restart();
    if (state_ == State::Draining) {
      drained_ += socket_->skip(socket_->bytesAvailable());
      if (drained_ >= drainTarget_) socket_->disconnectFromHost();
      return;
    }
    if (state_ == State::Closed) return;
    buffer_ += socket_->readAll();
    // Requests pipelined behind a file being streamed wait here: keep that bounded.
    if (buffer_.size() > server_->limits_.maxHeadBytes + server_->limits_.maxBodyBytes) {
      abort();
      return;
    }
    process();
  }

  void process() {
    while (state_ == State::Head || state_ == State::Body) {
      if (state_ == State::Head && !parseHead()) return;
      if (state_ != State::Body) return;
      if (buffer_.size() < bodyLength_) return;
      request_.body = buffer_.left(bodyLength_);
      buffer_.remove(0, bodyLength_);
      state_ = State::Head;
      respond(server_->handler_(request_));
      request_ = {};
    }
  }

  // Parses one head from the buffer; false when more bytes are needed or the
  // connection is being closed.
  bool parseHead() {
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    const int limit = server_->limits_.maxHeadBytes;
    if (end < 0) {
      if (buffer_.size() > limit) fail(431, "head_too_large");
      return false;
    }
    if (end + 4 > limit) {
      fail(431, "head_too_large");
      return false;
    }
    const QByteArray head = buffer_.left(end);
    buffer_.remove(0, end + 4);
    request_ = {};
    request_.remote = socket_->peerAddress();
    timer_.start();

    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/') ||
        (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")) {
      fail(400, "bad_request_line");
      return false;
    }
    request_.method = parts[0];
    const qsizetype q = parts[1].indexOf('?');
    request_.path = q < 0 ? parts[1] : parts[1].left(q);
    request_.query = q < 0 ? QByteArray() : parts[1].mid(q + 1);
    http10_ = parts[2] == "HTTP/1.0";

    std::optional<qint64> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      QByteArray line = lines[i];
      if (line.endsWith('\r')) line.chop(1);
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) {
        fail(400, "bad_header");
        return false;
      }
      QByteArray name = line.left(colon).toLower();
      QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "content-length") {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok || n < 0 || value.startsWith('+') || (length && *length != n)) {
          fail(400, "bad_content_length");
          return false;
        }
        length = n;
      } else if (name == "transfer-encoding") {
        fail(411, "length_required");
        return false;
      }
      request_.headers.append({std::move(name), std::move(value)});
    }
    const QByteArray connection = request_.header("connection");
    closeAfter_ = http10_ ? !hasConnectionToken(connection, "keep-alive")
                          : hasConnectionToken(connection, "close");

    bodyLength_ = length.value_or(0);
    if (bodyLength_ > server_->limits_.maxBodyBytes) {
      // Answer from the announced length alone; what follows is skipped, not kept.
      HttpResponse r = HttpResponse::error(413, "body_too_large");
      closeAfter_ = true;
      respond(std::move(r), /*closeNow=*/false);
      startDraining(bodyLength_ - buffer_.size());
      buffer_.clear();
      return false;
    }
    if (bodyLength_ > buffer_.size() &&
        request_.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
      socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    state_ = State::Body;
    return true;
  }

  void startDraining(qint64 remaining) {
    state_ = State::Draining;
    drained_ = 0;
    drainTarget_ = remaining;
    if (remaining <= 0 || remaining > 4 * server_->limits_.maxBodyBytes) {
      socket_->disconnectFromHost();
      return;
    }
    QTimer::singleShot(kDrainTimeoutMs, this, [this] {
      if (state_ == State::Draining) socket_->disconnectFromHost();
    });
  }

  void fail(int status, QByteArrayView code) {
    closeAfter_ = true;
    if (request_.method.isEmpty()) request_.method = "-";
    if (!timer_.isValid()) timer_.start();
    respond(HttpResponse::error(status, code));
    state_ = State::Draining;
    drainTarget_ = 0;
    buffer_.clear();
    socket_->disconnectFromHost();
  }

  void respond(HttpResponse response, bool closeNow = true) {
    const bool isHead = request_.method == "HEAD";
    const bool fromFile = !response.filePath.isEmpty();
    if (fromFile) {
      file_.setFileName(response.filePath);
      if (!file_.open(QIODevice::ReadOnly) || !file_.seek(response.fileOffset))
        response = HttpResponse::error(500, "file_unreadable");
    }
    const qint64 bodyBytes = file_.isOpen() ? response.fileLength : response.body.size();

    QByteArray out;
    out.reserve(256 + (fromFile ? 0 : response.body.size()));
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
           httpReasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n";
    out += "Date: " + httpDate() + "\r\n";
    if (closeAfter_)
      out += "Connection: close\r\n";
    else if (http10_)
      out += "Connection: keep-alive\r\n";
    out += "\r\n";
    if (!isHead && !file_.isOpen()) out += response.body;
    socket_->write(out);

    if (server_->logger_)
      server_->logger_(request_, response, isHead ? 0 : bodyBytes,
                       static_cast<double>(timer_.nsecsElapsed()) / 1e6);

    if (file_.isOpen()) {
      if (isHead) {
        file_.close();
      } else {
        remaining_ = response.fileLength;
        state_ = State::Streaming;
        pump();
        return;
      }
    }
    if (closeAfter_ && closeNow) {
      state_ = State::Draining;
      socket_->disconnectFromHost();
    }
  }

  void pump() {
    while (remaining_ > 0 && socket_->bytesToWrite() < kHighWaterBytes) {
      const QByteArray chunk = file_.read(std::min(kChunkBytes, remaining_));
      if (chunk.isEmpty()) {  // the file shrank under us: the length was promised, so close
        file_.close();
        socket_->abort();
        finish();
        return;
      }
      remaining_ -= chunk.size();
      socket_->write(chunk);
    }
    if (remaining_ > 0) return;
    file_.close();
    if (closeAfter_) {
      state_ = State::Draining;
      socket_->disconnectFromHost();
      return;
    }
    state_ = State::Head;
    QTimer::singleShot(0, this, [this] { process(); });
  }

  HttpServer *server_;
  QTcpSocket *socket_;
  QByteArray buffer_;
  HttpRequest request_;
  State state_ = State::Head;
  qint64 bodyLength_ = 0;
  bool closeAfter_ = false;
  bool http10_ = false;
  qint64 drained_ = 0;
  qint64 drainTarget_ = 0;
  QFile file_;
  qint64 remaining_ = 0;
  QElapsedTimer lastActivity_;
  QElapsedTimer timer_;
};

HttpServer::HttpServer(HttpLimits limits, Handler handler, Logger logger, QObject *parent)
    : QTcpServer(parent), limits_(limits), handler_(std::move(handler)), logger_(std::move(logger)) {
  sweep_.setInterval(5000);
  connect(&sweep_, &QTimer::timeout, this, [this] { sweepIdle(); });
  sweep_.start();
}

HttpServer::~HttpServer() {
  const auto all = connections_;
  connections_.clear();
  for (HttpConnection *c : all) delete c;
}

void HttpServer::incomingConnection(qintptr descriptor) {
  QTcpSocket *socket = nullptr;
  if (tls_) {
    auto *ssl = new QSslSocket;
    if (!ssl->setSocketDescriptor(descriptor)) {
      delete ssl;
      return;
    }
    ssl->setSslConfiguration(*tls_);
    ssl->startServerEncryption();
    socket = ssl;
  } else {
    socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
  }
  if (connections_.size() >= limits_.maxConnections) {
    socket->abort();
    delete socket;
    return;
  }
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  connections_.insert(new HttpConnection(this, socket));
}

bool HttpServer::listenOn(const QHostAddress &address, quint16 port, bool reusePort) {
  if (!reusePort) return listen(address, port);
  const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int one = 1;
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (v6) {
    auto *a = reinterpret_cast<sockaddr_in6 *>(&storage);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(port);
    const Q_IPV6ADDR ip = address.toIPv6Address();
    memcpy(&a->sin6_addr, &ip, sizeof ip);
    length = sizeof *a;
  } else {
    auto *a = reinterpret_cast<sockaddr_in *>(&storage);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    a->sin_addr.s_addr = htonl(address.toIPv4Address());
    length = sizeof *a;
  }
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0 || ::listen(fd, 1024) != 0 ||
      !setSocketDescriptor(fd)) {
    ::close(fd);
    return false;
  }
  return true;
}

void HttpServer::sweepIdle() {
  QList<HttpConnection *> idle;
  for (HttpConnection *c : std::as_const(connections_))
    if (c->idleMs() > limits_.idleTimeoutMs) idle.append(c);
  for (HttpConnection *c : idle) c->abort();
}
