#pragma once
// What a terminal shows after the bytes of a picture: cursor moves, 16-colour SGR
// colours and UTF-8 characters, cell by cell.
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quelvor::testing {

struct ShownCell {
    std::string text;  // the character, UTF-8
    int fg = -1, bg = -1;  // SGR colour parameters; -1 after a reset
};
using ShownCells = std::map<std::pair<int, int>, ShownCell>;  // by (row, column) from 1

inline ShownCells parseTerminalCells(const std::string& s) {
    ShownCells shown;
    int row = 0, column = 0, fg = -1, bg = -1;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\x1b') {
            size_t j = i + 2;
            while (j < s.size() && !std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
            std::vector<int> values;
            std::stringstream ss(s.substr(i + 2, j - i - 2));
            for (std::string item; std::getline(ss, item, ';');) values.push_back(std::stoi(item));
            if (s[j] == 'H') {
                row = values.at(0);
                column = values.at(1);
            } else if (s[j] == 'm') {
                for (int v : values) {
                    if (v == 0) fg = bg = -1;
                    else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v;
                    else bg = v;
                }
            }
            i = j + 1;
            continue;
        }
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        shown[{row, column++}] = {s.substr(i, n), fg, bg};
        i += n;
    }
    return shown;
}

}  // namespace quelvor::testing
