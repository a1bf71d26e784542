#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace pw {

// Starts a program and does not wait for it.
class ProcessLauncher
{
  public:
    virtual ~ProcessLauncher() = default;
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory = {}) = 0;
};

class SystemProcessLauncher final : public ProcessLauncher
{
  public:
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory = {}) override;
};

// Records what would have been started; starts nothing.
class RecordingProcessLauncher final : public ProcessLauncher
{
  public:
    struct Call
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory = {}) override
    {
        calls.append({program, arguments, workingDirectory});
        return result;
    }
    QList<Call> calls;
    bool result = true;
};

// Hands a URL to the system's handler (the default browser). Only absolute
// http(s) URLs are passed on; anything else is refused.
class UrlOpener
{
  public:
    virtual ~UrlOpener() = default;
    bool open(const QUrl &url);
    static bool isOpenable(const QUrl &url);

  protected:
    virtual bool openChecked(const QUrl &url) = 0;
};

class RecordingUrlOpener final : public UrlOpener
{
  public:
    QList<QUrl> opened;
    bool result = true;

  protected:
    bool openChecked(const QUrl &url) override
    {
        opened.append(url);
        return result;
    }
};

} // namespace pw
