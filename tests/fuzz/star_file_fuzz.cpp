// User star file reader on arbitrary bytes: every star it keeps must be a place on the
// sky with a magnitude the four columns can hold, never more than the limit, and the
// stars must come from the leading lines alone (the same count from those lines only).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>

#include "orbit/star_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const auto stars = quelvor::readStars(in);
    if (stars.size() > static_cast<size_t>(quelvor::kMaxUserStars)) std::abort();
    for (const quelvor::UserStar& star : stars) {
        if (!(star.rightAscension >= 0.0f && star.rightAscension < 2.0 * std::numbers::pi) ||
            !(std::fabs(star.declination) < std::numbers::pi / 2) || !(std::fabs(star.magnitude) <= 999.0f)) {
            std::abort();
        }
    }
    size_t end = 0;
    for (size_t k = 0; k < stars.size(); ++k) {
        end = text.find('\n', end);
        if (end == std::string::npos) {
            end = text.size();
            if (k + 1 != stars.size()) std::abort();  // more stars than lines
            break;
        }
        ++end;
    }
    std::istringstream leading(text.substr(0, end));
    if (quelvor::readStars(leading).size() != stars.size()) std::abort();
    return 0;
}
