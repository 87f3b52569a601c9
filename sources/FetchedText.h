#pragma once

#include "events/LineList.h"
#include "platform/BigBuffer.h"
#include "platform/ScratchFile.h"
#include "sources/LineCutter.h"

#include <memory>

// A server's day leaves memory once it is fetched: its text goes to a
// scratch file and only its index stays, as a local file's does. Nobody
// else can change a scratch file, so its lines are read back unchecked.

// Appends the first size units of buffer (as cutChunk() takes them) to
// scratch and gives their lines. Throws PlatformError when scratch cannot
// take them.
LineList storeFetchedText(const std::shared_ptr<ScratchFile>& scratch, TextUnits units,
                          BigBuffer buffer, std::size_t size, const ByteTable* narrow);
