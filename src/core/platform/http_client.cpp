#include "http_client.h"

// Placeholder so the tree links; the real client replaces this file.
namespace pw {
QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}
HttpClient::HttpClient(QObject *parent) : QObject(parent) { }
HttpClient::~HttpClient() = default;
void HttpClient::setSslConfiguration(const QSslConfiguration &config) { m_ssl = config; m_sslSet = true; }
QCoro::Task<HttpResponse> HttpClient::get(QUrl, HttpHeaders, int) { HttpResponse r; r.error = QStringLiteral("not implemented"); co_return r; }
QCoro::Task<HttpResponse> HttpClient::postJson(QUrl, QByteArray, HttpHeaders, int) { HttpResponse r; r.error = QStringLiteral("not implemented"); co_return r; }
std::unique_ptr<HttpStream> HttpClient::openStream(const QUrl &, const HttpHeaders &, int) { return {}; }
HttpStream::~HttpStream() = default;
} // namespace pw
