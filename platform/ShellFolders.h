#pragma once

#include <QString>

// Shell folder identifiers the program asks for.
constexpr int CSIDL_APPDATA = 26;

// The file-system path of a shell folder without trailing delimiter, or the
// empty text when there is none. On Windows the shell answers; elsewhere the
// user's data folder stands in for the application-data folder.
QString GetSpecialFolderPath(int CSIDL);
