/*
 * String helpers for the text dialogs: blank trimming and upper-casing that work in place on both
 * zero-terminated buffers and std::string, fitting text into fixed-width edit fields and fixed
 * byte fields, and parsing or printf-formatting numbers. The number readers share numberText,
 * which cuts a field at its first embedded terminator and trims it, so readNumber and readInteger
 * only need to check that the whole remaining text is a number.
 */
#include "textui/text_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace quelvor {

void trimLeft(char* text) {
    size_t start = 0;
    while (text[start] == ' ') {
        ++start;
    }
    if (start > 0) {
        // The +1 carries the terminator along; only spaces count as blanks, not tabs.
        std::memmove(text, text + start, std::strlen(text + start) + 1);
    }
}

void trimRight(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') {
        text[--n] = '\0';
    }
}

// Trimming the right first leaves memmove in trimLeft fewer bytes to shift.
void trimBoth(char* text) {
    trimRight(text);
    trimLeft(text);
}

void upperCaseText(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') {
            *text = static_cast<char>(*text - 'a' + 'A');
        }
    }
}

void trimLeft(std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // npos means the text is empty or all blanks, so everything is erased.
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void trimRight(std::string& text) {
    const size_t last = text.find_last_not_of(' ');
    // npos here clears the text, since erase from 0 removes it all.
    text.erase(last == std::string::npos ? 0 : last + 1);
}

void trimBoth(std::string& text) {
    trimRight(text);
    trimLeft(text);
}

void upperCaseText(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
}

std::string padField(const std::string& text, size_t width) {
    std::string field = text.substr(0, std::min(text.size(), width));
    // An embedded terminator ends the field, e.g. "AB\0CD" with width 4: substr gives "AB\0C",
    // resize keeps "AB", then padding gives "AB  ".
    const size_t end = field.find('\0');
    if (end != std::string::npos) {
        field.resize(end);
    }
    field.resize(width, ' ');
    return field;
}

void storeText(char* field, size_t size, const std::string& text) {
    // A zero-sized field has no room even for the terminator, so nothing is written.
    if (size == 0) {
        return;
    }
    // Example: size 5 and "HELLO!" store "HELL" plus the terminator.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

int16_t twoDigitGroup(const std::string& field, size_t position) {
    // Positions past the end count as 0, so "7" at position 0 gives 70 and "0915" at position 2
    // gives 15.
    const int tens = position < field.size() ? static_cast<unsigned char>(field[position]) - '0' : 0;
    const int units = position + 1 < field.size() ? static_cast<unsigned char>(field[position + 1]) - '0' : 0;
    return static_cast<int16_t>(tens * 10 + units);
}

namespace {
// The field up to a terminator inside it, without the blanks around the number.
std::string numberText(const std::string& field) {
    // Constructing from c_str stops at the first '\0' in the field.
    std::string text(field.c_str());
    trimBoth(text);
    return text;
}
}  // namespace

std::optional<double> readNumber(const std::string& field) {
    const std::string text = numberText(field);
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // end must reach the terminator, so "12-3.4.5" stops at '-' and fails; isfinite rejects "inf",
    // "nan" and overflowed values.
    if (*end != '\0' || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int32_t> readInteger(const std::string& field) {
    const std::string text = numberText(field);
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtoll sets errno only on error, so it is cleared first to make the ERANGE test meaningful.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value > std::numeric_limits<int32_t>::max() ||
        value < std::numeric_limits<int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::string formatNumber(const char* format, double value) {
    char buffer[64];
    // snprintf returns the length it wanted, which can exceed 63 on truncation or be negative on
    // error; the clamp keeps the text to the bytes actually in the buffer, empty on error.
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

std::string formatInteger(const char* format, int value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

}  // namespace quelvor
