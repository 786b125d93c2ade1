#pragma once

#include "foundation/defaults_file.h"
#include "foundation/settings.h"
#include "platform/console.h"

namespace quelvor {

// The save screen of the quit path: the defaults in the file over the current ones, then
// "Save The Current Data (Y/N) [N]" and a line of input; a multi-track list that differs
// from the file's is shown under each block. True when the answer begins
// with "Y" or "y".
bool askToSaveDefaults(Console& console, const Settings& inFile, const DefaultsFileCodes& inFileCodes, const Settings& current,
                       const DefaultsFileCodes& currentCodes);

// After a yes: whether the defaults file was written.
void showDefaultsSaved(Console& console, bool saved);

}  // namespace quelvor
