/*
 * Defines the logging categories that the header declares, so other sources can log through them
 * and filter rules can match their strings.
 */
#include "logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "pathwend.platform")
Q_LOGGING_CATEGORY(lcContent, "pathwend.content")
Q_LOGGING_CATEGORY(lcProgress, "pathwend.progress")
Q_LOGGING_CATEGORY(lcDevotional, "pathwend.devotional")
Q_LOGGING_CATEGORY(lcSync, "pathwend.sync")
Q_LOGGING_CATEGORY(lcUpdate, "pathwend.update")
Q_LOGGING_CATEGORY(lcApp, "pathwend.app")
Q_LOGGING_CATEGORY(lcPrayer, "pathwend.prayer")
