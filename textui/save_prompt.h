#pragma once

#include "foundation/defaults_file.h"
#include "foundation/settings.h"

namespace quelvor {

// The save screen of the quit path: the defaults in the file over the current ones, then
// "Save The Current Data (Y/N) [N]" and a line of input. True when the answer begins
// with "Y" or "y".
bool askToSaveDefaults(const Settings& inFile, const DefaultsFileCodes& inFileCodes, const Settings& current,
                       const DefaultsFileCodes& currentCodes);

// After a yes: whether the defaults file was written.
void showDefaultsSaved(bool saved);

}  // namespace quelvor
