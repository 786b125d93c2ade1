/*
 * Provides the low-level text-screen drawing the dialogs build on: saving and restoring rectangles
 * of cells, filling characters or attributes, drawing borders and frames, and painting the main
 * screen with its status values. The cell routines read and write console cells directly and stop
 * the program outside text mode. The routines that write through writeTextAt take the console's
 * current colours instead. saveArea and restoreArea form a pair: the area keeps its clipped
 * corners and the cells row by row, and restoring walks them in the same order.
 */
#include "textui/screen_boxes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include <fmt/format.h>

#include "foundation/stop_program.h"
#include "textui/menus.h"
#include "textui/title_screen.h"

namespace quelvor {

namespace {

// Boxes are drawn into the text screen's memory, which a graphics mode does not show.
void requireTextMode(Console& con) {
    if (!con.inTextMode()) stopWithLine("BOX: not in text mode");
}

// Corners are inclusive; top past bottom or left past right means the rectangle holds no cells.
struct Rect {
    int top, left, bottom, right;
    bool empty() const { return top > bottom || left > right; }
};

// The part of a rectangle that lies on the screen.
Rect onScreen(int top, int left, int bottom, int right) {
    // Each side is clipped to the screen, so a rectangle lying wholly past one edge ends up empty;
    // for example, rows 30 to 35 on a shorter screen give a top greater than the bottom.
    return {std::max(top, 1), std::max(left, 1), std::min(bottom, kScreenRows), std::min(right, kScreenColumns)};
}

struct BorderChars {
    uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

BorderChars borderChars(int style) {
    if (style == kBorderSingle) return {196, 179, 218, 191, 192, 217};
    if (style == kBorderDouble) return {205, 186, 201, 187, 200, 188};
    // Any other style gives blanks, so drawBorder then wipes the edge characters while leaving
    // their attributes.
    return {' ', ' ', ' ', ' ', ' ', ' '};
}

void setChar(Console& con, int row, int col, uint8_t ch) {
    // Reading the cell first keeps its attribute, so only the character changes.
    Cell cell = con.readCell(row, col);
    cell.ch = ch;
    con.writeCell(row, col, cell);
}

}  // namespace

SavedAreaPtr saveArea(Console& con, int top, int left, int bottom, int right) {
    requireTextMode(con);
    Rect r = onScreen(top, left, bottom, right);
    // A failed allocation stops the program instead of returning, so callers always receive an
    // area.
    auto area = SavedAreaPtr(new (std::nothrow) SavedArea);
    if (!area) stopWithLine("ERROR (box_get) * NOT ENOUGH FREE RAM *, EXIT REQUIRED ");
    // An off-screen rectangle yields an area with no cells and zero corners; restoreArea then
    // writes nothing and reports 0 rows.
    if (r.empty()) return area;
    // The count is rows times columns of the clipped rectangle: rows 13 to 17 and columns 24 to 55
    // give 5 × 32 = 160 cells.
    size_t count = static_cast<size_t>(r.bottom - r.top + 1) * static_cast<size_t>(r.right - r.left + 1);
    area->cells.reset(new (std::nothrow) Cell[count]);
    if (!area->cells) stopWithLine("ERROR (box_get) * NOT ENOUGH FREE RAM *, EXIT REQUIRED ");
    // The clipped corners are stored, so restoring writes back exactly the cells that were copied.
    area->top = static_cast<int16_t>(r.top);
    area->left = static_cast<int16_t>(r.left);
    area->bottom = static_cast<int16_t>(r.bottom);
    area->right = static_cast<int16_t>(r.right);
    size_t i = 0;
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int col = r.left; col <= r.right; ++col) area->cells[i++] = con.readCell(row, col);
    }
    return area;
}

int restoreArea(Console& con, const SavedArea& area) {
    requireTextMode(con);
    if (!area.cells) return 0;
    size_t i = 0;
    for (int row = area.top; row <= area.bottom; ++row) {
        for (int col = area.left; col <= area.right; ++col) con.writeCell(row, col, area.cells[i++]);
    }
    // For example, an area from row 13 to row 17 returns 5.
    return area.bottom - area.top + 1;
}

int restoreAndFree(Console& con, SavedAreaPtr& area) {
    if (!area) return 0;
    int rows = restoreArea(con, *area);
    // The reset leaves the caller's pointer null, so a second call does nothing and returns 0.
    area.reset();
    return rows;
}

void fillChars(Console& con, int top, int left, int bottom, int right, uint8_t ch) {
    requireTextMode(con);
    Rect r = onScreen(top, left, bottom, right);
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int col = r.left; col <= r.right; ++col) setChar(con, row, col, ch);
    }
}

void setAttributes(Console& con, int top, int left, int bottom, int right) {
    requireTextMode(con);
    // One attribute, taken once from the console's current colours, goes to every cell in the
    // rectangle.
    uint8_t attr = con.currentAttribute();
    Rect r = onScreen(top, left, bottom, right);
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int col = r.left; col <= r.right; ++col) {
            Cell cell = con.readCell(row, col);
            cell.attr = attr;
            con.writeCell(row, col, cell);
        }
    }
}

void drawBorder(Console& con, int top, int left, int bottom, int right, int style) {
    requireTextMode(con);
    BorderChars b = borderChars(style);
    // The corners are used as given here, with no clipping to the screen.
    for (int col = left; col <= right; ++col) {
        setChar(con, top, col, col == left ? b.topLeft : col == right ? b.topRight : b.horizontal);
    }
    // Edges go clockwise: the top left to right, the right side down, the bottom right to left,
    // then the left side up. The corners are set only by the top and bottom passes, so the side
    // loops skip the end rows.
    for (int row = top + 1; row < bottom; ++row) setChar(con, row, right, b.vertical);
    for (int col = right; col >= left; --col) {
        setChar(con, bottom, col, col == right ? b.bottomRight : col == left ? b.bottomLeft : b.horizontal);
    }
    for (int row = bottom - 1; row > top; --row) setChar(con, row, left, b.vertical);
}

void clearArea(Console& con, int top, int left, int bottom, int right) {
    Rect r = onScreen(top, left, bottom, right);
    if (r.empty()) return;
    // One run of blanks as wide as the clipped rectangle is written per row, and it takes the
    // current text and background colours.
    std::string blanks(static_cast<size_t>(r.right - r.left + 1), ' ');
    for (int row = r.top; row <= r.bottom; ++row) con.writeTextAt(row, r.left, blanks);
}

void drawFramedScreen(Console& con, int r, int c, int r2, int c2) {
    int width = c2 - c + 1;
    // A frame narrower than two columns has no room for both corners and draws nothing.
    if (width < 2) return;
    auto line = [width](char leftCh, char fill, char rightCh) {
        std::string s(static_cast<size_t>(width), fill);
        s.front() = leftCh;
        s.back() = rightCh;
        return s;
    };
    // The frame sits one row and one column outside r and c: drawFramedScreen(con, 2, 2, 25, 80)
    // puts a 79-wide top line at row 1 from column 1 and the bottom line at row 25.
    con.writeTextAt(r - 1, c - 1, line('\xC9', '\xCD', '\xBB'));
    std::string middle = line('\xBA', ' ', '\xBA');
    for (int row = r; row < r2; ++row) con.writeTextAt(row, c - 1, middle);
    con.writeTextAt(r2, c - 1, line('\xC8', '\xCD', '\xBC'));
}

void drawMainScreen(TextUi& ui, const Settings& settings, std::string_view satelliteNameField) {
    Console& con = ui.console;
    requireTextMode(con);
    bool mono = settings.monochrome;
    // Monochrome uses a different text and background pair and fills with blanks instead of the
    // shade character.
    con.setTextColor(mono ? 0 : 7);
    con.setBackgroundColor(mono ? 7 : 1);
    con.clearScreen();
    drawBorder(con, 1, 1, 25, 80, kBorderSingle);
    fillChars(con, 2, 2, 24, 79, mono ? ' ' : 176);

    // The boxes take the scheme of the screen's mode; the caller's scheme comes back after.
    const BoxColors callers = ui.colors;
    BoxColors scheme = mono ? kMonochromeBoxColors : kColourBoxColors;
    // Only the logo box gets body colour 12 in colour mode; the scheme's own body colour is put
    // back before the other boxes are drawn.
    if (!mono) scheme.bodyColor = 12;
    ui.colors = scheme;
    // The saved areas showBox returns are dropped at once, so nothing under these boxes is kept
    // for restoring.
    showBox(ui, 1, 24, {"", kLogoLines[0], kLogoLines[1], kLogoLines[2], kLogoLines[3], "        Version 2.80         ", ""});
    scheme.bodyColor = mono ? kMonochromeBoxColors.bodyColor : kColourBoxColors.bodyColor;
    ui.colors = scheme;
    showBox(ui, 10, 13, {"\xB4 M A I N    M E N U \xC3", std::string(53, ' '), ""});
    showBox(ui, 16, 10,
             {"\xB4 CURRENT STATUS BOX \xC3", "Tracking Station =                      Twilight =",
              "Latitude (deg)   =              Longitude  (deg) =",
              "Altitude (m)     =              UTC Offset (hrs) =",
              "Current Satellite   =               File:                  ", "Current Output Mode =",
              "Current Time Mode   =          Visibility =", ""});
    ui.colors = callers;
    drawStatusValues(con, settings, satelliteNameField);
}

namespace {

const char* lookDirectionText(LookDirection direction) {
    switch (direction) {
        case LookDirection::North: return ": North  ";
        case LookDirection::East: return ": East   ";
        case LookDirection::South: return ": South  ";
        case LookDirection::West: return ": West   ";
    }
    // A value outside the listed directions falls back to North.
    return ": North  ";
}

const char* visibilityText(Visibility visibility) {
    switch (visibility) {
        case Visibility::LineOfSight: return "LOS    ";
        case Visibility::Optical: return "Optical";
        case Visibility::AmateurRadio: return "HAM    ";
    }
    return "LOS    ";
}

}  // namespace

void drawStatusValues(Console& con, const Settings& s, std::string_view satelliteNameField) {
    con.setTextColor(14);
    con.setBackgroundColor(s.monochrome ? 7 : 1);
    con.writeTextAt(17, 31, fieldText(s.stationName, sizeof s.stationName));
    // Twilight is shown as a negative number of degrees, three past the index: an index of 3 shows
    // -6.
    con.writeTextAt(17, 63, fmt::format("{:3d}\xF8", -(3 + s.twilightIndex)));
    con.writeTextAt(18, 31, fmt::format("{:7.4f}", s.stationLatitude));
    // Longitudes over 180 are shown as negative west values, so 200.0 prints as -160.0000.
    con.writeTextAt(18, 62, fmt::format("{:8.4f}", s.stationLongitude > 180.0 ? s.stationLongitude - 360.0 : s.stationLongitude));
    con.writeTextAt(19, 31, fmt::format("{:6.1f}", s.stationAltitude));
    con.writeTextAt(19, 62, fmt::format("{:3d}", s.utcOffsetHours));
    // The name field is cut to at most 12 characters.
    con.writeTextAt(20, 34, satelliteNameField.substr(0, std::min<size_t>(satelliteNameField.size(), 12)));
    con.writeTextAt(20, 54, fieldText(s.satelliteFileName, sizeof s.satelliteFileName));

    const bool multi = s.satelliteSet == SatelliteSet::Multi;
    const RunOptions& run = s.run;
    std::string mode;
    if (multi) {
        // Any multi-satellite display other than Tabular Output reads as Ground Track.
        mode = run.multiTrack == MultiTrackDisplay::TabularOutput ? "Tabular Output" : "Ground Track          ";
    } else {
        switch (run.mode) {
            case RunMode::AnalyticalSolution: mode = "Analytical Solution   "; break;
            case RunMode::GroundTracks: mode = "Ground Track          "; break;
            case RunMode::OrthographicView: mode = "Orthographic View     "; break;
            case RunMode::TabularOutput:
                mode = std::string("Tabular Output") +
                       (run.tableDestination == OutputDestination::File ? " File  " : " Screen");
                break;
            case RunMode::StarBackground: mode = "Star Background       "; break;
            case RunMode::BatchMode: mode = "Batch Mode            "; break;
            // None leaves the label empty, so an empty string is written at that place.
            case RunMode::None: break;
        }
    }
    con.writeTextAt(21, 34, mode);
    std::string detail;
    if (multi) {
        detail = ": Multi ";
    } else if (run.mode == RunMode::StarBackground) {
        detail = lookDirectionText(run.sky.lookDirection);
    } else {
        detail = ": Single ";
    }
    con.writeTextAt(21, 58, detail);
    if (!multi && (run.mode == RunMode::AnalyticalSolution || run.mode == RunMode::BatchMode)) {
        // For Analytical Solution and Batch Mode, the selection label overwrites the ": Single "
        // text just written at the same column.
        con.writeTextAt(21, 58, run.satelliteSelection == SatelliteSelection::UserDefined ? "User Def." : "All Sat. ");
    }
    // Any time mode other than DeltaTime reads as Real.
    con.writeTextAt(22, 34, run.timeMode == TimeMode::DeltaTime ? "Delta" : "Real ");
    con.writeTextAt(22, 58, visibilityText(s.visibility));
}

}  // namespace quelvor
