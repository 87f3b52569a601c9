#pragma once

#include <QString>
#include <QtGlobal>

// The largest answer taken for one day: far beyond a real day's log, and
// within what each build can hold while a month is loaded beside it.
constexpr qint64 MaxAnswerBytes = sizeof(void*) == 8 ? qint64(1) << 30 : qint64(256) << 20;

// More days than any server's list can hold: such a list is malformed.
constexpr int MaxListedDays = 100000;

// The message of a load that ran out of memory after `loaded` of `total`
// files or days, `bytes` bytes of them.
QString tooLargeForMemoryText(int loaded, int total, qint64 bytes);
