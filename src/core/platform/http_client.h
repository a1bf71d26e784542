#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace pw {

// Every time-out of the server calls, in one place so tests can shorten them.
// 0 means no time-out.
struct HttpSettings
{
    int deviceLoginMs = 6000;     // per login attempt
    int sectionReportMs = 30000;  // POST /api/v1/content/read
    int updateCheckMs = 10000;    // GET /api/v1/update/check
    int downloadStartMs = 900000; // package download, until the response begins
    int syncMs = 0;               // the three sync calls have none
    int accountDeleteMs = 10000;  // POST /api/v1/account/delete
    // The largest answer body read into memory; a larger one is a transport
    // error. The package download is streamed and has no cap.
    qint64 answerMaxBytes = 1 << 20;      // login, report, update check
    qint64 syncAnswerMaxBytes = 32 << 20; // push, pull, merge
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse
{
    int status = 0; // 0 when no response arrived
    QByteArray body;
    HttpHeaders headers;
    // Transport error (time-out, refused, TLS, connection lost mid-body);
    // empty when a whole response arrived, whatever its status.
    QString error;
    bool timedOut = false;
    bool tooLarge = false; // the body passed the call's cap
    bool transportOk() const { return error.isEmpty(); }
    bool isOk200() const { return error.isEmpty() && status == 200; }
    QByteArray header(const QByteArray &name) const;
};

class HttpStream;

// GET and POST of JSON with a time-out for the whole call, and a streamed GET.
// The TLS configuration is injectable so tests can trust their own certificate.
//
// Nothing here throws: every failure comes back as HttpResponse::error.
// Redirects are followed unless they go from https to http.
class HttpClient : public QObject
{
    Q_OBJECT
  public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // Applies to requests started from now on. Open connections are not
    // reused across a change: the next request goes through a fresh manager.
    void setSslConfiguration(const QSslConfiguration &config);
    // The one set, else the system's default.
    QSslConfiguration sslConfiguration() const { return m_ssl.value_or(QSslConfiguration::defaultConfiguration()); }

    // A body larger than this (announced or received) ends the call with a
    // transport error and is not kept; the cap of an ordinary answer.
    static constexpr qint64 kDefaultMaxBody = 1 << 20;
    // As maxBodyBytes: read the body as it arrives and keep none of it.
    static constexpr qint64 kDiscardBody = -1;

    // timeoutMs covers the whole call (connect, send, headers, body); on
    // expiry the request is aborted. 0 or less: no time-out. The body is
    // read as it arrives and the call fails as soon as it passes maxBodyBytes.
    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers, int timeoutMs, qint64 maxBodyBytes = kDefaultMaxBody);
    // POST with "Content-Type: application/json" and the body as given.
    QCoro::Task<HttpResponse> postJson(QUrl url, QByteArray jsonBody, HttpHeaders headers, int timeoutMs,
                                       qint64 maxBodyBytes = kDefaultMaxBody);

    // A streamed GET; the time-out covers the wait until the response begins.
    std::unique_ptr<HttpStream> openStream(const QUrl &url, const HttpHeaders &headers, int startTimeoutMs);

  private:
    QNetworkAccessManager *manager();
    QNetworkRequest makeRequest(const QUrl &url, const HttpHeaders &headers) const;
    static QCoro::Task<HttpResponse> run(QNetworkReply *reply, int timeoutMs, qint64 maxBodyBytes);
    static void retire(QNetworkAccessManager *nam);

    // Empty until set: a configuration, even a default one, loads the TLS
    // library and the system's certificates, which a start without network
    // work need not wait for.
    std::optional<QSslConfiguration> m_ssl;
    QPointer<QNetworkAccessManager> m_nam;
};

// One streamed download. Await start(), then read chunks until nullopt.
// Destroying the stream aborts a transfer still running.
class HttpStream : public QObject
{
    Q_OBJECT
  public:
    ~HttpStream() override;
    // True once status and headers have arrived (any status); false on
    // time-out or transport error (see error()).
    QCoro::Task<bool> start();
    int status() const { return m_status; }
    qint64 contentLength() const { return m_length; } // -1 when not announced
    HttpHeaders headers() const { return m_headers; }
    // The next chunk of the body; nullopt at the end or on error (see error()).
    // Waits as long as the server keeps the connection open: the caller
    // decides when to give up (abort()).
    QCoro::Task<std::optional<QByteArray>> nextChunk();
    QString error() const { return m_error; }
    bool timedOut() const { return m_timedOut; }
    void abort();

  private:
    friend class HttpClient;
    HttpStream(QNetworkReply *reply, int startTimeoutMs);
    void takeMetaData();

    QPointer<QNetworkReply> m_reply;
    int m_startTimeoutMs;
    int m_status = 0;
    qint64 m_length = -1;
    HttpHeaders m_headers;
    QString m_error;
    bool m_timedOut = false;
    bool m_aborted = false;
    qint64 m_received = 0;
};

} // namespace pw
