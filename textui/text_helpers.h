#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quelvor {

// In-place helpers for the zero-terminated and fixed-width texts of the dialogs.
void TRIM_LEFT(char* text);        // removes leading blanks
void TRIM_RIGHT(char* text);       // trailing blanks become terminators
void TRIM_BOTH(char* text);        // TRIM_RIGHT then TRIM_LEFT
void UPPER_CASE_TEXT(char* text);  // "a" to "z" become capitals

void TRIM_LEFT(std::string& text);
void TRIM_RIGHT(std::string& text);
void TRIM_BOTH(std::string& text);
void UPPER_CASE_TEXT(std::string& text);

// The text cut or blank-padded to exactly width characters (a field to edit).
std::string PAD_FIELD(const std::string& text, size_t width);

// Copies text into a fixed byte field of size bytes: at most size - 1
// characters and a terminator; the bytes after the terminator are left as they were.
void STORE_TEXT(char* field, size_t size, const std::string& text);

// The two-digit group of a masked field starting at position (each digit's
// code minus 48, with no check, so non-digits give odd numbers as they stand).
int16_t TWO_DIGIT_GROUP(const std::string& field, size_t position);

// The number a typed field holds (blanks around it allowed); nothing when the field is
// blank or holds anything more than one number, so "12-3.4.5" is no number at all.
std::optional<double> readNumber(const std::string& field);
// The same for a whole number: "5.5" and numbers beyond the int32 range are none.
std::optional<int32_t> readInteger(const std::string& field);

// printf-style formatting of one value into a text.
std::string FORMAT_NUMBER(const char* format, double value);
std::string FORMAT_INTEGER(const char* format, int value);

}  // namespace quelvor
