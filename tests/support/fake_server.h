#pragma once

#include "platform/http_client.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

class QHttpServerResponder;
class QTcpSocket;

namespace pw::test {

// A real HTTP(S) server on loopback for network tests. Each path gets a
// scripted answer (status, body, headers, a delay, a streamed body, or no
// answer at all), and every request is recorded as it arrived.
//
//   FakeServer server;                       // or FakeServer(FakeServer::Mode::Https)
//   QVERIFY(server.start());
//   server.setAnswer("/api/v1/auth/device-login", FakeServer::Answer::json(R"({"token":"t"})"));
//   ... client calls server.url("/api/v1/auth/device-login") ...
//   QCOMPARE(server.requestsTo("/api/v1/auth/device-login").size(), 1);
//
// In HTTPS mode the server presents certs/server.pem (CN and SAN 127.0.0.1,
// SAN localhost); clientSslConfiguration() trusts its authority.
class FakeServer : public QAbstractHttpServer
{
    Q_OBJECT
  public:
    enum class Mode
    {
        Http,
        Https
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        HttpHeaders headers; // sent as given, after the status line
        int delayMs = 0;     // wait this long before answering
        bool never = false;  // take the request and never answer
        // A streamed body: when `chunks` is not empty the body is sent in these
        // pieces, `chunkDelayMs` apart, instead of `body`.
        QList<QByteArray> chunks;
        int chunkDelayMs = 0;
        bool announceLength = true;    // Content-Length; otherwise chunked transfer coding
        bool stallAfterChunks = false; // send the pieces, then never finish the body
                                       // (an announced length is one byte more than sent)
        bool drop = false;             // close the connection without any answer

        static Answer json(const QByteArray &body, int status = 200);
        static Answer code(int status, const QByteArray &body = {});
        static Answer noAnswer();
        static Answer delayed(int delayMs, Answer answer);
        static Answer streamed(QList<QByteArray> chunks, int chunkDelayMs, bool announceLength = true);
        static Answer dropped();
    };

    struct Request
    {
        QByteArray method; // "GET", "POST", ...
        QString path;      // path with its query, as sent ("/a/b?x=1")
        HttpHeaders headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        QString pathOnly() const; // without the query
    };

    explicit FakeServer(Mode mode = Mode::Http, QObject *parent = nullptr);
    ~FakeServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool start();
    Mode mode() const { return m_mode; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", without a trailing slash.
    QString baseUrl() const;
    QUrl url(const QString &pathAndQuery) const;

    // A key with a "?" matches the path with that exact query; a key without
    // one matches the path whatever its query. The exact key wins.
    void setAnswer(const QString &path, Answer answer);
    // Successive requests to the path get these answers in turn; the last repeats.
    void setAnswers(const QString &path, QList<Answer> answers);
    // Answer for paths without a script (404 with an empty body unless changed).
    void setFallback(Answer answer) { m_fallback = std::move(answer); }

    // A server-side sync store behind "/api/v1/sync/merge", "/push" and "/pull"
    // (a script set for one of these paths still wins). It keeps the last value
    // of every key, except "read_map", whose sections are merged by key keeping
    // the later time. "server_time" is "seq:N", N counting changes; a pull with
    // "since" returns the entries changed after it, merge returns them all.
    // Requests without "Authorization: Bearer <token>" get 401.
    void enableSyncStore(const QByteArray &token);
    // The stored value of a key (null when absent).
    nlohmann::ordered_json syncStoreValue(const QString &key) const;

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &pathOnly) const;
    void clearRequests() { m_requests.clear(); }
    // Requests taken but not (yet) answered: delayed, never answered, stalled.
    int heldCount() const;

    // The default configuration plus the test authority as a trusted CA.
    static QSslConfiguration clientSslConfiguration();
    static QString certDir();

  protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

  private:
    struct Held;
    Answer nextAnswer(const QString &pathWithQuery, const QString &pathOnly);
    Answer syncStoreAnswer(const Request &rec);
    void syncStorePut(const nlohmann::ordered_json &entries);
    void send(const std::shared_ptr<Held> &held);
    void sendChunk(const std::shared_ptr<Held> &held, int index);
    void release(const std::shared_ptr<Held> &held);

    Mode m_mode;
    quint16 m_port = 0;
    QHash<QString, QList<Answer>> m_scripts;
    Answer m_fallback;
    QList<Request> m_requests;
    std::vector<std::shared_ptr<Held>> m_held;

    struct SyncItem
    {
        nlohmann::ordered_json value;
        qint64 seq = 0;
    };
    bool m_syncStore = false;
    QByteArray m_syncToken;
    qint64 m_syncSeq = 0;
    std::vector<std::pair<std::string, SyncItem>> m_syncItems; // in order of first arrival
};

} // namespace pw::test
