#include "platform/Logging.h"

// Critical as the threshold keeps the info and warning messages off by default.
Q_LOGGING_CATEGORY(lcLoad, "tallyglass.load", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcRemote, "tallyglass.remote", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcFilter, "tallyglass.filter", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcExport, "tallyglass.export", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSettings, "tallyglass.settings", QtCriticalMsg)
