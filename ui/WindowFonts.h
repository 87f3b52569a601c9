#pragma once

#include <QFont>

// The windows' proportional font (Tahoma 8 point) and the list's monospaced
// one (Courier New 9 point); where a face is missing, the system's own font
// of that kind at the same size.
QFont windowFont();
QFont listFont();
