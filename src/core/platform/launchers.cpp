/*
 * Starts detached processes through Qt and screens URLs: open() asks isOpenable() first and
 * reaches a subclass's openChecked() only when it agrees, otherwise returning false.
 */
#include "launchers.h"

#include "logging.h"
#include <QProcess>

namespace pw {

bool SystemProcessLauncher::startDetached(const QString &program, const QStringList &arguments,
                                          const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool UrlOpener::isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A text such as "example.org/x" parses as a relative URL and is refused.
    return url.isValid() && !url.isRelative() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool UrlOpener::open(const QUrl &url)
{
    if (!isOpenable(url)) {
        qCDebug(lcPlatform).noquote() << "Refused to open URL:" << url.toDisplayString();
        return false;
    }
    return openChecked(url);
}

} // namespace pw
