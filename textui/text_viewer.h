#pragma once
#include <string>

#include "textui/text_ui.h"

namespace quelvor {

// Pages a text file through a full-screen window (rows 1-25, columns 2-80),
// pausing with "Press any key to continue,  Q to QUIT" when the screen is full;
// "q", "Q" or "0" there ends the viewing. The last page waits for a key too, so a
// short file can be read before the caller redraws its screen.
// Answers true after showing the file, false when it cannot be opened and read
// (missing, a directory, unreadable).
bool viewTextFile(TextUi& ui, const std::string& fileName);

// Whether the file opens and its first byte can be read (an empty file counts;
// a directory or a file the system refuses to read does not).
bool opensForReading(const std::string& fileName);

}  // namespace quelvor
