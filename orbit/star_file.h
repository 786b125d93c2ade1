#pragma once
#include <istream>
#include <string_view>
#include <vector>

namespace quelvor {

// The user star file ("STARS.DAT"): one star a line in fixed columns (from 1)
//    1-7   free text          13-15  declination degrees, signed
//    8-9   RA hours           16-17  declination minutes
//   10-11  RA minutes         18     free
//   12     RA seconds (0-9)   19-22  visual magnitude; "146" is 1.46, "1.5" is 1.5
// Blank fields and columns past the end of a short line read as zero. The declination
// is negative when the degrees are, so a star between 0 and -1 degrees cannot be given.
inline constexpr int kMaxUserStars = 1800;

struct UserStar {
    float rightAscension = 0.0f;  // radians, [0, 2pi)
    float declination = 0.0f;     // radians, (-pi/2, pi/2)
    float magnitude = 0.0f;
};

// Reads at most kMaxUserStars lines. A line with a field that is not a number, a right
// ascension outside [0, 24 h) or a declination at or beyond a pole ends the reading; the
// stars before it are kept.
std::vector<UserStar> readStars(std::istream& in);

// The same from a file; a blank name or a file that cannot be opened gives no stars.
std::vector<UserStar> readStarFile(std::string_view fileName);

}  // namespace quelvor
