#pragma once
#include <optional>
#include <string>

#include "foundation/settings.h"
#include "textui/menus.h"

namespace quelvor {

// The cursor of a dialog: a full block in the monochrome mode, else an underline; shown.
void dialogCursor(TextUi& ui, const Settings& settings);

// Edits a text field at (row, column) in yellow on the box background.
int editFieldAt(TextUi& ui, int row, int column, std::string& field, int filterType);
// Edits a masked field at (row, column) in yellow on the box background.
int editMaskedAt(TextUi& ui, int row, int column, std::string& field);
// Shows a typed value's error box (" Invalid <what> was entered, change <what>.") at row 20,
// column 35 and waits; true when the user goes back to the field, false after Esc.
bool invalidEntryRetry(TextUi& ui, const char* what);

enum class NumberKind { Real, Whole };
// Edits a numeric field at (row, column) until it holds one number (a whole one for
// NumberKind::Whole), with the error box for anything else. Nothing when the user gives up:
// Esc at the error box, or Esc in the field when escLeaves.
std::optional<double> editNumberAt(TextUi& ui, int row, int column, std::string& field, int filterType, NumberKind kind,
                                   bool escLeaves);

// Writes a text at (row, column) in yellow on the box background.
void writeYellow(TextUi& ui, int row, int column, const std::string& text);

// A pick list that stays open until closed; returns the selection (0 after Esc).
int choose(TextUi& ui, int top, int left, const BoxText& text, int firstHighlighted, SavedAreaPtr& area);
// A pick list closed as soon as it is answered; returns the selection (0 after Esc).
int chooseAndClose(TextUi& ui, int top, int left, const BoxText& text, int firstHighlighted);

// Box texts of the press-any-key pattern.
inline constexpr const char* kErrorTitle = "┤ ERROR ├";
inline constexpr const char* kWarningTitle = "┤ WARNING ├";
inline constexpr const char* kPressAnyKey = "┤ Press any key to continue ├";

// A box text from UTF-8 program texts.
BoxText boxText(std::initializer_list<const char*> lines);

}  // namespace quelvor
