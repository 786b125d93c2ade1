#include "textui/text_viewer.h"

#include <fstream>

#include "platform/console.h"
#include "textui/field_editors.h"

namespace quelvor {

namespace {

constexpr size_t kPieceLength = 80;
constexpr int kFirstPageLines = 24;
constexpr int kLaterPageLines = 23;
constexpr const char* kPrompt = "Press any key to continue,  Q to QUIT";

// One line of at most 80 characters with its line end, or the next 80 characters
// of a longer line; false at the end of the file or on a read error.
bool readPiece(std::istream& in, std::string& piece) {
    piece.clear();
    std::streambuf* buffer = in.rdbuf();
    while (piece.size() < kPieceLength) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            return !piece.empty();
        }
        piece.push_back(static_cast<char>(c));
        if (c == '\n') {
            return true;
        }
    }
    // A line end right after the 80th character still belongs to this piece.
    if (buffer->sgetc() == '\n') {
        piece.push_back(static_cast<char>(buffer->sbumpc()));
    }
    return true;
}

// Shows the prompt and waits; true when the answer ends the viewing.
bool pause(TextUi& ui) {
    Console& con = ui.console;
    const int color = con.setTextColor(14);
    con.setTextPosition(25, 20);
    con.writeText(kPrompt);
    con.setTextColor(color);
    const int code = readKey(ui);
    con.flushKeys();
    return code == 'q' || code == 'Q' || code == '0' || ui.keys.ended;
}

}  // namespace

bool opensForReading(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    in.peek();
    return !in.bad();
}

bool viewTextFile(TextUi& ui, const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    in.peek();
    if (in.bad()) {
        return false;
    }
    Console& con = ui.console;
    con.clearScreen();
    con.setTextWindow(1, 2, 25, 80);
    const bool wrap = con.setWrap(true);

    int shown = 0;
    int pageLines = kFirstPageLines;
    std::string piece;
    bool quit = false;
    while (!quit && readPiece(in, piece)) {
        con.writeText(piece);
        if (++shown >= pageLines) {
            quit = pause(ui);
            con.clearWindow();
            shown = 0;
            pageLines = kLaterPageLines;
        }
    }
    if (!quit && shown > 0) {
        pause(ui);
    }
    con.setWrap(wrap);
    return true;
}

}  // namespace quelvor
