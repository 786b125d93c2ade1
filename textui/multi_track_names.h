#pragma once
#include "foundation/settings.h"
#include "textui/text_ui.h"

namespace quelvor {

// The box "Current Multi-Track Satellites" with the six names of the multi-satellite
// list. Shown, it waits for any key. For editing, each name is a field in turn (Enter or
// Down to the next, Up to the one before, Esc when done); the names, upper-cased, become
// the list, which counts to its last name that is not blank.
void showMultiTrackNames(TextUi& ui, Settings& settings, bool edit);

}  // namespace quelvor
