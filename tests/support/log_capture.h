#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace pw::test {

// Every message written while it is alive (debug lines included), in order.
// One at a time: it replaces the message handler and puts the old one back.
class LogCapture
{
  public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList lines() { return s_lines; }
    static QString all() { return s_lines.join(QLatin1Char('\n')); }

  private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg) { s_lines.append(msg); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace pw::test
