#pragma once

#include <QLoggingCategory>

// What the program does and why it failed, for a developer: the user sees a
// short message, the log keeps the whole cause. Off unless switched on, e.g.
// QT_LOGGING_RULES="tallyglass.*=true". Never a password or a request body.
Q_DECLARE_LOGGING_CATEGORY(lcLoad)     // tallyglass.load: local files, folder listings
Q_DECLARE_LOGGING_CATEGORY(lcRemote)   // tallyglass.remote: requests to the event log server
Q_DECLARE_LOGGING_CATEGORY(lcFilter)   // tallyglass.filter: filters, finds, counts
Q_DECLARE_LOGGING_CATEGORY(lcExport)   // tallyglass.export
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // tallyglass.settings
