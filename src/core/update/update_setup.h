#pragma once

#include <QByteArray>
#include <QString>

namespace pw {

// Where packages go, where the installer is written and which key signs
// packages: the build's own values unless a test or the benchmark sets them.
struct UpdateSetup
{
    QString programDir;         // empty: the folder of the running executable
    QString downloadDir;        // empty: "pathwend-updates" under the app-local data folder
    QByteArray publicKeyBase64; // empty: packages carry no signature to check
    // A body that brings less than progressMinBytes in any progressWindowMs is
    // given up (the dialog cannot be closed while it waits, so it must not
    // wait forever on a trickle). 0: no such limit.
    int progressWindowMs = 60000;
    qint64 progressMinBytes = 64 << 10;
    // The largest package taken when the offer announces no "size_bytes", and
    // the most an announced size may be.
    qint64 maxPackageBytes = qint64(2) << 30;

    // The one setup of this run, read by every step of an update.
    static UpdateSetup &current();
};

} // namespace pw
