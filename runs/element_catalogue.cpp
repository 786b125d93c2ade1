#include "runs/element_catalogue.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "orbit/element_set.h"
#include "orbit/omm_file.h"
#include "runs/batch_mode.h"

namespace quelvor {

namespace {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool looksLikeHtml(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start == std::string_view::npos || text[start] != '<') return false;
    const std::string head = lowerCase(text.substr(start, 4096));
    // Not <head> or <body> alone: an OMM XML file has <header> and <body> elements of its own.
    return head.rfind("<!doctype html", 0) == 0 || head.find("<html") != std::string::npos;
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// The last three lines that are not blank, the way the element reader sees them.
bool lastRecordComplete(std::string_view text, const CalendarErrorReport& report) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> tail;
    for (std::string line; readElementLine(in, line);) {
        if (blank(line)) continue;
        tail.push_back(std::move(line));
        if (tail.size() > 3) tail.erase(tail.begin());
    }
    if (tail.size() < 3) return false;
    if (!parseElementRecord(tail[0], tail[1], tail[2], report)) return false;
    // A text that stops without a line end may have lost the end of its last line.
    constexpr size_t kFullLine = 69;
    const bool endsWithLineEnd = text.back() == '\n';
    return endsWithLineEnd || tail[2].size() >= kFullLine;
}

// Counts the sets of three-line records the element reader takes, and those it refuses.
void countRecords(const std::string& records, CatalogueCheck& check, const CalendarErrorReport& report) {
    std::istringstream in{records};
    for (;;) {
        const ElementSetRead read = readNextElementSet(in, report);
        if (read.outcome == SetRead::EndOfFile) break;
        // A mean motion of zero is the reader's "no satellite": lines that only look like elements.
        if (read.outcome == SetRead::Found && read.elements.meanMotion > 0.0) {
            ++check.readable;
        } else {
            ++check.unreadable;
            if (in.bad()) break;
        }
    }
}

// An OMM catalogue (CSV, JSON or XML) as the program will read it. A cut JSON or XML text no
// longer parses; a CSV text must end with its last line's end, since a row cut inside its
// last number would still read.
CatalogueCheck checkOmmCatalogue(std::string_view text, ElementFileFormat format, const CalendarErrorReport& report) {
    CatalogueCheck check;
    const OmmConversion converted = convertOmm(text, format);
    if (!converted.fileError.empty()) {
        check.refusal = "the download is not a whole OMM catalogue: " + converted.fileError;
        return check;
    }
    countRecords(converted.records, check, report);
    check.unreadable += static_cast<int32_t>(converted.refusals.size());
    if (check.readable == 0) {
        check.refusal = "the download holds no element set this program can read";
    } else if (format == ElementFileFormat::OmmCsv && text.back() != '\n') {
        check.refusal = "the download ends inside a row: it was cut off";
    }
    return check;
}

}  // namespace

CatalogueCheck checkElementCatalogue(std::string_view text, const CalendarErrorReport& report) {
    CatalogueCheck check;
    if (blank(text)) {
        check.refusal = "the download is empty";
        return check;
    }
    if (looksLikeHtml(text)) {
        check.refusal = "the server sent an HTML page, not element sets";
        return check;
    }
    const ElementFileFormat format = detectElementFileFormat(text.substr(0, 4096));
    if (format != ElementFileFormat::Tle) return checkOmmCatalogue(text, format, report);
    countRecords(std::string(text), check, report);
    if (check.readable == 0) {
        check.refusal = "the download holds no element set this program can read";
    } else if (!lastRecordComplete(text, report)) {
        check.refusal = "the download ends inside an element set: it was cut off";
    }
    return check;
}

}  // namespace quelvor
