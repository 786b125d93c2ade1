#pragma once
#include <cstdint>
#include <string>

#include "textui/text_ui.h"

namespace quelvor {

// The next key code, waiting until there is one. Mouse motion becomes arrow keys
// (more than 30 mickeys sideways Left or Right, else more than 20 up or down Up or
// Down, summed from the start of this call), the left button Enter, the right Esc.
// When no input can ever come again (the key script ran out) it returns Esc and
// ui.keys.ended turns true, so loops that would offer the menu again can stop.
int readKey(TextUi& ui);

// Filters of editTextField: 1 and 2 numbers ("0"-"9", "." and "/"), 3 signed
// numbers (also "-"), 4 any character 32-255, 0 names ("0" to "z", "." and "/").
enum FieldFilter : int { kFilterName = 0, kFilterNumber = 1, kFilterDecimal = 2, kFilterSigned = 3, kFilterAny = 4 };

// Edits field (its length is fixed, blank-padded by the caller) where it stands: at
// the text position when called, in the current colours. Returns the key that ended
// editing: Enter, Esc, Up or Down; the field keeps every change either way.
int editTextField(TextUi& ui, std::string& field, int filterType);

// Edits a masked field ("mm/dd/yy", "hr:mn:ss", "dd:hr:mn:ss"): digits only, the
// separators at positions 2, 5 and 8 are skipped. Returns Enter, Esc, Up or Down.
int editMaskedField(TextUi& ui, std::string& field);

// Whether the filter type accepts the key code.
bool fieldAccepts(int filterType, int code);

}  // namespace quelvor
