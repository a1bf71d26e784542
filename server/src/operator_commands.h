#pragma once
// The operator's commands besides serve: release add|list, accounts
// list|link|delete, stats. Each takes the words after its command and returns
// the exit status.

#include <QStringList>

int releaseAdd(const QStringList &args);
int releaseList(const QStringList &args);
int accounts(const QString &sub, const QStringList &args);
int stats(const QStringList &args);
