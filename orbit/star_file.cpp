#include "orbit/star_file.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>

namespace quelvor {

namespace {

// The file's own degrees-per-radian figure, kept so that places read as they always have.
constexpr double kFileDegreesPerRadian = 57.29578;

// Columns first .. first + width - 1 (counted from 1); a short line supplies fewer.
std::string_view columns(std::string_view line, std::size_t first, std::size_t width) {
    if (line.size() < first) return {};
    return line.substr(first - 1, width);
}

std::string_view withoutBlanks(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    return field;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An integer field: blank is 0; otherwise digits, with a leading sign only where allowed.
std::optional<int32_t> integerField(std::string_view field, bool signAllowed) {
    field = withoutBlanks(field);
    bool negative = false;
    if (signAllowed && !field.empty() && (field.front() == '-' || field.front() == '+')) {
        negative = field.front() == '-';
        field.remove_prefix(1);
        if (field.empty()) return std::nullopt;
    }
    int32_t value = 0;
    for (const char c : field) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// A fixed-point field with two implied decimals when no point is written.
std::optional<float> magnitudeField(std::string_view field) {
    field = withoutBlanks(field);
    if (field.empty()) return 0.0f;
    bool negative = false;
    if (field.front() == '-' || field.front() == '+') {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    int32_t mantissa = 0, digits = 0, decimals = 2;
    bool point = false;
    for (const char c : field) {
        if (c == '.' && !point) {
            point = true;
            decimals = 0;
        } else if (isDigit(c)) {
            mantissa = mantissa * 10 + (c - '0');
            ++digits;
            if (point) ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    double value = mantissa;
    for (int32_t i = 0; i < decimals; ++i) value /= 10.0;
    return static_cast<float>(negative ? -value : value);
}

enum class LineResult { Star, Malformed, OutOfRange };

LineResult readStarLine(std::string_view line, UserStar& star) {
    const auto hours = integerField(columns(line, 8, 2), false);
    const auto minutes = integerField(columns(line, 10, 2), false);
    const auto seconds = integerField(columns(line, 12, 1), false);
    const auto degrees = integerField(columns(line, 13, 3), true);
    const auto arcMinutes = integerField(columns(line, 16, 2), false);
    const auto magnitude = magnitudeField(columns(line, 19, 4));
    if (!hours || !minutes || !seconds || !degrees || !arcMinutes || !magnitude) return LineResult::Malformed;

    const double raDegrees = (*hours + *minutes / 60.0 + *seconds / 3600.0) * 15.0;
    double decDegrees = (*degrees < 0 ? -*degrees : *degrees) + *arcMinutes / 60.0;
    if (*degrees < 0) decDegrees = -decDegrees;  // "-00" is not negative: the sign lives in the degrees
    star.rightAscension = static_cast<float>(raDegrees / kFileDegreesPerRadian);
    star.declination = static_cast<float>(decDegrees / kFileDegreesPerRadian);
    star.magnitude = *magnitude;
    // Judged on the stored single-precision values: 24 h 00 m lands on 2 pi there and
    // 90 degrees on pi / 2, both out.
    const double ra = star.rightAscension, dec = star.declination;
    if (ra < 0.0 || ra >= 2.0 * std::numbers::pi || dec >= std::numbers::pi / 2 || dec <= -std::numbers::pi / 2)
        return LineResult::OutOfRange;
    return LineResult::Star;
}

}  // namespace

std::vector<UserStar> readStars(std::istream& in) {
    std::vector<UserStar> stars;
    std::string line;
    while (static_cast<int>(stars.size()) < kMaxUserStars && std::getline(in, line)) {
        std::string_view text = line;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        UserStar star;
        if (readStarLine(text, star) != LineResult::Star) break;
        stars.push_back(star);
    }
    return stars;
}

std::vector<UserStar> readStarFile(std::string_view fileName) {
    // Names come from fixed-size fields: up to the first zero byte, without padding.
    fileName = withoutBlanks(fileName.substr(0, fileName.find('\0')));
    if (fileName.empty()) return {};
    std::ifstream in{std::string(fileName), std::ios::in | std::ios::binary};
    if (!in.is_open()) return {};
    return readStars(in);
}

}  // namespace quelvor
