/*
 * Writes a line held as bytes out as UTF-16, taking the unit for each placeholder from nonAscii_
 * in order.
 */
#include "events/LineText.h"

void LineText::writeUnits(char16_t* out) const {
    if (nonAscii_) {
        const char16_t* next = nonAscii_;
        for (qsizetype i = 0; i < size_; ++i)
            out[i] = bytes_[i] < 0x80 ? char16_t(bytes_[i]) : *next++;
        return;
    }
    for (qsizetype i = 0; i < size_; ++i)
        out[i] = table_ ? (*table_)[bytes_[i]] : char16_t(bytes_[i]);
}
