#pragma once
#include <cstdint>
#include <string>

namespace quelvor {

// Whether a mouse driver answered: 0 not yet probed, 1 present, -1 absent.
// Probed by the first READ_KEY and fixed from then on.
int MOUSE_STATE();
// Forgets the mouse probe and the end of input (a new console front-end, or a test).
void RESET_KEY_INPUT();

// The next key code, waiting until there is one. Mouse motion becomes arrow keys
// (more than 30 mickeys sideways Left or Right, else more than 20 up or down Up or
// Down, summed from the start of this call), the left button Enter, the right Esc.
// When no input can ever come again (the key script ran out) it returns Esc and
// INPUT_ENDED() turns true, so loops that would offer the menu again can stop.
int READ_KEY();
bool INPUT_ENDED();

// Filters of EDIT_TEXT_FIELD: 1 and 2 numbers ("0"-"9", "." and "/"), 3 signed
// numbers (also "-"), 4 any character 32-255, 0 names ("0" to "z", "." and "/").
enum FieldFilter : int { FILTER_NAME = 0, FILTER_NUMBER = 1, FILTER_DECIMAL = 2, FILTER_SIGNED = 3, FILTER_ANY = 4 };

// Edits field (its length is fixed, blank-padded by the caller) where it stands: at
// the text position when called, in the current colours. Returns the key that ended
// editing: Enter, Esc, Up or Down; the field keeps every change either way.
int EDIT_TEXT_FIELD(std::string& field, int filterType);

// Edits a masked field ("mm/dd/yy", "hr:mn:ss", "dd:hr:mn:ss"): digits only, the
// separators at positions 2, 5 and 8 are skipped. Returns Enter, Esc, Up or Down.
int EDIT_MASKED_FIELD(std::string& field);

// Whether the filter type accepts the key code.
bool FIELD_ACCEPTS(int filterType, int code);

}  // namespace quelvor
