#pragma once

#include <QLoggingCategory>

// One logging category per area; debug lines go through these so a reader of
// the log (or QT_LOGGING_RULES) can pick an area. The words of each line are
// the same as before categories existed.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)   // "pathwend.platform": stores, HTTP, launchers
Q_DECLARE_LOGGING_CATEGORY(lcContent)    // "pathwend.content": handbook files, parser
Q_DECLARE_LOGGING_CATEGORY(lcProgress)   // "pathwend.progress": identity, session, read map
Q_DECLARE_LOGGING_CATEGORY(lcDevotional) // "pathwend.devotional"
Q_DECLARE_LOGGING_CATEGORY(lcSync)       // "pathwend.sync"
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)     // "pathwend.update"
Q_DECLARE_LOGGING_CATEGORY(lcApp)        // "pathwend.app": screens and view models
Q_DECLARE_LOGGING_CATEGORY(lcPrayer)     // "pathwend.prayer": the reader's prayer list
