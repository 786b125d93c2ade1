#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quelvor {

// In-place helpers for the zero-terminated and fixed-width texts of the dialogs.
void trimLeft(char* text);        // removes leading blanks
void trimRight(char* text);       // trailing blanks become terminators
void trimBoth(char* text);        // trimRight then trimLeft
void upperCaseText(char* text);  // "a" to "z" become capitals

void trimLeft(std::string& text);
void trimRight(std::string& text);
void trimBoth(std::string& text);
void upperCaseText(std::string& text);

// The text cut or blank-padded to exactly width characters (a field to edit).
std::string padField(const std::string& text, size_t width);

// Copies text into a fixed byte field of size bytes: at most size - 1
// characters and a terminator; the bytes after the terminator are left as they were.
void storeText(char* field, size_t size, const std::string& text);

// The two-digit group of a masked field starting at position (each digit's
// code minus 48, with no check, so non-digits give odd numbers as they stand).
int16_t twoDigitGroup(const std::string& field, size_t position);

// The number a typed field holds (blanks around it allowed); nothing when the field is
// blank or holds anything more than one number, so "12-3.4.5" is no number at all.
std::optional<double> readNumber(const std::string& field);
// The same for a whole number: "5.5" and numbers beyond the int32 range are none.
std::optional<int32_t> readInteger(const std::string& field);

// printf-style formatting of one value into a text.
std::string formatNumber(const char* format, double value);
std::string formatInteger(const char* format, int value);

}  // namespace quelvor
