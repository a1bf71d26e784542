// A small program that marks sections one after another in the preferences
// file of DATA_DIR, the way the section screen does, and prints
// "stored <key>" once each mark is on disk. The reliability tests kill it at
// random moments and then look at what it left behind.
//
//   pathwend-mark-driver DATA_DIR FIRST COUNT

#include "platform/app_context.h"
#include "progress/access_service.h"
#include "protocol/read_map.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: pathwend-mark-driver DATA_DIR FIRST COUNT\n");
        return 2;
    }
    auto ctx = pw::AppContext::makeLocal(args.at(1));
    ctx->clock = std::make_shared<pw::SystemClock>();
    pw::AppContext::install(ctx);
    if (!ctx->prefs->contains(QStringLiteral("api_base_url"))) {
        if (const pw::Status offline = ctx->prefs->setString(QStringLiteral("api_base_url"), QString()); !offline) {
            std::fprintf(stderr, "%s\n", qPrintable(offline.error()));
            return 1;
        }
    }
    const int first = args.at(2).toInt();
    const int count = args.at(3).toInt();
    for (int i = first; i < first + count; ++i) {
        const QString section = QStringLiteral("1.%1").arg(i);
        const pw::Status stored = QCoro::waitFor(pw::AccessService::markRead(QStringLiteral("stage_01"), section));
        if (!stored) {
            std::fprintf(stderr, "%s\n", qPrintable(stored.error()));
            return 1;
        }
        std::printf("stored %s\n", qPrintable(pw::ReadMap::keyFor(QStringLiteral("stage_01"), section)));
        std::fflush(stdout);
    }
    return 0;
}
