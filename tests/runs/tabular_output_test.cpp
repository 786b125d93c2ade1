/*
 * Checks, column by column, the text records that the tabular run output writes: the file, screen
 * and batch line layouts, their headings, the revolution separators and the small field formatters
 * beneath them. Each line test builds one fixed Sample, turns it into a TableStep of pointers plus
 * a Doppler value, and compares 1-based column ranges with expected text through expectColumns.
 * The expected columns also pin the units and the rounding. Range comes in metres and prints in
 * kilometres. Altitude, ham range, phase and Doppler print cut to whole numbers. A value too wide
 * for its column prints as asterisks.
 */
#include "runs/tabular_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelvor {
namespace {

// Thursday 5 March 2026, 07:08:09.46 UTC, a satellite west of Greenwich, south of the
// equator, visible, with a declination of -0 30 00.
struct Sample {
    CurrentTime now;
    SatelliteState state;
    Sample() {
        now.month = 3;
        now.day = 5;
        now.year = 2026;
        // This is 7 h 8 min 9.46 s in decimal hours; every layout expects 07:08:09.4, so the tenth
        // of a second is cut, not rounded up to .5.
        now.utHours = 7.0 + 8.0 / 60.0 + 9.46 / 3600.0;
        state.azimuth = 123.456;
        state.elevation = 5.5;
        // In metres: the layouts print it as 1234.57 km, or 1234 in the ham layout.
        state.range = 1234567.8;
        state.subLatitude = -12.3456;
        // An east longitude above 180, so the lines print it as -160 (west).
        state.subLongitudeEast = 200.0;
        state.altitudeKm = 345.9;
        state.visible = true;
        state.raHours = 5;
        state.raMinutes = 6;
        state.raSeconds = 7;
        // decSign carries the sign by itself, so with decDegrees 0 the declination still prints as
        // -00:30:00.
        state.decSign = -1;
        state.decDegrees = 0;
        state.decMinutes = 30;
        state.decSeconds = 0;
        state.phase = 200.7f;
        state.revolution = 1234;
    }
    // The step holds pointers into this Sample, so it is valid only while the Sample lives.
    TableStep step(double doppler = 0.0) const { return {&now, &state, doppler}; }
};

// One expected field: the text that must sit in columns first to last of a line.
struct Column {
    int first, last;  // 1-based, inclusive
    std::string text;
};

// ASSERT_GE returns from this helper only, so a short line stops the checks of the remaining
// columns but not the test; the 1-based range becomes a substr offset and length, e.g. columns
// 44-51 give substr(43, 8).
void expectColumns(const std::string& line, const std::vector<Column>& columns, const char* what) {
    for (const Column& c : columns) {
        ASSERT_GE(static_cast<int>(line.size()), c.last) << what << ": line too short: [" << line << "]";
        EXPECT_EQ(line.substr(static_cast<size_t>(c.first - 1), static_cast<size_t>(c.last - c.first + 1)), c.text)
            << what << " columns " << c.first << "-" << c.last << " of [" << line << "]";
    }
}

TEST(TableLines, FileLayoutsColumnByColumn) {
    Sample s;
    // Worked values: azimuth 123.456 gives " 123.46", 1234567.8 m gives " 1234.57", 200 east gives
    // "-160.00", and altitude 345.9 is cut to "  345".
    const std::string latLon = tableFileLine(TableLayout::LatitudeLongitude, s.step());
    EXPECT_EQ(latLon.size(), 78u);
    expectColumns(latLon,
                  {{1, 1, " "}, {2, 4, "Thr"}, {5, 6, "  "}, {7, 8, "05"}, {9, 11, "Mar"}, {12, 13, "26"},
                   {14, 14, " "}, {15, 25, " 07:08:09.4"}, {26, 26, " "}, {27, 33, " 123.46"}, {36, 41, "  5.50"},
                   {44, 51, " 1234.57"}, {54, 59, "-12.35"}, {62, 68, "-160.00"}, {71, 75, "  345"}, {76, 77, "  "},
                   {78, 78, "Y"}},
                  "lat/long file");

    const std::string raDec = tableFileLine(TableLayout::RaDec, s.step());
    EXPECT_EQ(raDec.size(), 78u);
    expectColumns(raDec,
                  {{2, 4, "Thr"}, {6, 7, "05"}, {8, 10, "Mar"}, {11, 12, "26"}, {13, 23, " 07:08:09.4"},
                   {24, 25, "  "}, {26, 32, " 123.46"}, {34, 39, "  5.50"}, {42, 49, " 1234.57"},
                   {52, 59, "05:06:07"}, {60, 60, " "}, {61, 69, "-00:30:00"}, {71, 75, "  345"}, {78, 78, "Y"}},
                  "ra/dec file");

    // The ham layout rounds azimuth to one decimal (123.456 to 123.5) and cuts range, phase 200.7
    // and Doppler -3456.9 to whole numbers.
    const std::string ham = tableFileLine(TableLayout::Ham, s.step(-3456.9));
    EXPECT_EQ(ham.size(), 70u);
    expectColumns(ham,
                  {{1, 1, " "}, {2, 3, "05"}, {4, 6, "Mar"}, {7, 8, "26"}, {9, 19, " 07:08:09.4"}, {21, 25, "123.5"},
                   {27, 31, "  5.5"}, {34, 38, " 1234"}, {40, 45, "-12.35"}, {47, 53, "-160.00"}, {55, 59, "  345"},
                   {61, 63, "200"}, {65, 70, " -3456"}},
                  "ham file");
}

TEST(TableLines, ScreenLayoutsAre79ColumnsWide) {
    Sample s;
    // Screen lines differ from file lines: they have no leading blank, latitude and longitude keep
    // four decimals, and range takes nine columns.
    const std::string latLon = tableScreenLine(TableLayout::LatitudeLongitude, s.step());
    EXPECT_EQ(latLon.size(), 79u);
    expectColumns(latLon,
                  {{1, 3, "Thr"}, {5, 6, "05"}, {7, 9, "Mar"}, {10, 11, "26"}, {13, 23, " 07:08:09.4"},
                   {27, 32, "123.46"}, {35, 40, "  5.50"}, {42, 50, "  1234.57"}, {52, 59, "-12.3456"},
                   {61, 69, "-160.0000"}, {71, 75, "  345"}, {77, 79, "Y  "}},
                  "lat/long screen");

    // Here the date runs together as 05Mar26, and the visible flag sits at column 77.
    const std::string raDec = tableScreenLine(TableLayout::RaDec, s.step());
    EXPECT_EQ(raDec.size(), 79u);
    expectColumns(raDec,
                  {{1, 3, "Thr"}, {5, 11, "05Mar26"}, {12, 22, " 07:08:09.4"}, {26, 31, "123.46"},
                   {34, 39, "  5.50"}, {41, 49, "  1234.57"}, {51, 58, "05:06:07"}, {60, 68, "-00:30:00"},
                   {70, 74, "  345"}, {77, 77, "Y"}},
                  "ra/dec screen");

    // Northward, the screen line leaves the sign column blank while the file line writes '+'.
    s.state.decSign = 1;
    s.state.decDegrees = 7;
    expectColumns(tableScreenLine(TableLayout::RaDec, s.step()), {{60, 68, " 07:30:00"}}, "north screen");
    expectColumns(tableFileLine(TableLayout::RaDec, s.step()), {{61, 69, "+07:30:00"}}, "north file");

    // Without visibility the flag column holds a blank instead of Y.
    s.state.visible = false;
    expectColumns(tableScreenLine(TableLayout::LatitudeLongitude, s.step()), {{77, 77, " "}}, "screen not visible");
    expectColumns(tableFileLine(TableLayout::LatitudeLongitude, s.step()), {{78, 78, " "}}, "file not visible");
}

TEST(TableLines, BatchLayoutColumnByColumn) {
    Sample s;
    // The name comes already padded to 12; the declination sign gets a column of its own, 69,
    // ahead of the unsigned value.
    const std::string line = batchLine("NOAA 10     ", s.step());
    EXPECT_EQ(line.size(), 79u);
    expectColumns(line,
                  {{1, 1, " "}, {2, 13, "NOAA 10     "}, {14, 14, " "}, {15, 16, "05"}, {17, 19, "Mar"},
                   {20, 21, "26"}, {22, 32, " 07:08:09.4"}, {33, 34, "  "}, {35, 40, "123.46"}, {42, 47, "  5.50"},
                   {50, 57, " 1234.57"}, {60, 67, "05:06:07"}, {69, 69, "-"}, {70, 77, "00:30:00"}, {79, 79, "Y"}},
                  "batch");
    // A name longer than the column is cut to its first 12 characters.
    expectColumns(batchLine("ABCDEFGHIJKLMNOP", s.step()), {{2, 13, "ABCDEFGHIJKL"}, {14, 14, " "}}, "long name");
}

TEST(TableLines, FieldsThatDoNotFitPrintAsterisks) {
    Sample s;
    s.state.range = 100000.0e3;  // 100000.00 km needs 9 columns
    // 123456 km needs six columns, where altitude has five.
    s.state.altitudeKm = 123456.0;
    expectColumns(tableFileLine(TableLayout::LatitudeLongitude, s.step()),
                  {{44, 51, "********"}, {71, 75, "*****"}}, "lat/long");
    expectColumns(tableFileLine(TableLayout::RaDec, s.step()), {{42, 49, "********"}}, "ra/dec");
    expectColumns(batchLine("X", s.step()), {{50, 57, "********"}}, "batch");
    // Ham range is a five-column integer, so 100000 overflows it too.
    expectColumns(tableFileLine(TableLayout::Ham, s.step()), {{34, 38, "*****"}}, "ham range");
    // The largest value that fits is printed as is.
    s.state.range = 99999.99e3;
    expectColumns(tableFileLine(TableLayout::LatitudeLongitude, s.step()), {{44, 51, "99999.99"}}, "fits");

    // The formatters fill their whole width with asterisks: -1234.50 needs 8 of 6 columns,
    // -1000000 needs 8 of 6, and 100 needs 3 of 2.
    EXPECT_EQ(fixedField(-1234.5, 6, 2), "******");
    EXPECT_EQ(integerField(-1000000, 6), "******");
    EXPECT_EQ(twoDigits(100), "**");
    // An out-of-range month fills the three-letter month column with asterisks.
    s.now.month = 13;
    expectColumns(tableFileLine(TableLayout::LatitudeLongitude, s.step()), {{9, 11, "***"}}, "month 13");
}

TEST(TableLines, YearsPrintModulo100) {
    struct Case {
        int32_t year;
        const char* printed;
    } cases[] = {{2026, "26"}, {2000, "00"}, {1999, "99"}, {2105, "05"}, {1991, "91"}};
    // Only the last two digits print, so 2105 gives 05.
    for (const Case& c : cases) EXPECT_EQ(twoDigitYear(c.year), c.printed) << c.year;
}

TEST(TableLines, LongitudeFoldsWestAbove180) {
    struct Case {
        double east, printed;
    } cases[] = {{200.0, -160.0}, {180.0, 180.0}, {359.5, -0.5}, {0.0, 0.0}, {90.0, 90.0}};
    // Only values above 180 fold to east minus 360: 200 gives -160 and 359.5 gives -0.5, while 180
    // itself stays 180.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(signedLongitude(c.east), c.printed) << c.east;
}

TEST(TableLines, RevolutionSeparators) {
    // The number is right-aligned in five columns after "# ", hence two blanks before 1234 and one
    // before 56789; the screen form starts one column earlier and is padded to 79.
    EXPECT_EQ(revolutionSeparatorFile(1234), std::string(31, ' ') + "-- Rev #  1234 --");
    const std::string screen = revolutionSeparatorScreen(56789);
    EXPECT_EQ(screen.size(), 79u);
    EXPECT_EQ(screen.substr(0, 47), std::string(30, ' ') + "-- Rev # 56789 --");
}

TEST(TableHeadings, FileHeadingRecords) {
    TableHeadingInfo info{"Huntsville,AL", "NASA819.TXT", "MIR              ",
                          "1 16609U 86 17  A 91 66.83991262  .00046826  00000-0  52346-3 0  3023",
                          "2 16609  51.6076  81.1752 0016936  33.4172 326.7419 15.62090553289296", -12.0, Visibility::LineOfSight, "", ""};
    // A file heading is 15 records; record 10 is the first element line, indented by five blanks.
    std::vector<std::string> los = tableFileHeading(info, TableLayout::LatitudeLongitude);
    ASSERT_EQ(los.size(), 15u);
    EXPECT_EQ(los[0], " ");
    EXPECT_EQ(los[1], "");
    EXPECT_EQ(los[3], std::string(30, ' ') + "QUELVOR  Version 2.80 ");
    EXPECT_EQ(los[5], std::string(20, ' ') + "Tracking Station:  Huntsville,AL       ");
    EXPECT_EQ(los[6], std::string(24, ' ') + "[ Line Of Sight (LOS) Visibility ] ");
    EXPECT_EQ(los[7], std::string(30, ' ') + "Satellite: MIR              ");
    EXPECT_EQ(los[9], std::string(30, ' ') + "Satellite Data Set:");
    EXPECT_EQ(los[10].substr(0, 7), "     1 ");
    EXPECT_EQ(los[10].size(), 75u);
    EXPECT_EQ(los[13], "     Date      Time (UTC)   Azim     Elev     Range    Lat    Long      Alt  V ");
    EXPECT_EQ(los[14], std::string(15, ' ') + "HR:MN:Sec    Deg      Deg      Km       Deg    Deg       Km     ");

    // Only Optical visibility shows the twilight angle, in five columns with one decimal.
    info.visibility = Visibility::Optical;
    info.twilightAngle = -6.0;
    std::vector<std::string> optical = tableFileHeading(info, TableLayout::RaDec);
    EXPECT_EQ(optical[6], std::string(24, ' ') + "[ Optical Visibility ]  Twilight Setting =  -6.0");
    EXPECT_EQ(optical[13], "     Date    Time (UTC)   Azim     Elev   Range    Ra        Dec        Alt  V ");
    EXPECT_EQ(optical[14], std::string(13, ' ') + "HR:MN:Sec    Deg      Deg    Km       HH:MM:SS  DD:MM:SS   Km   ");

    // AmateurRadio visibility gets the same LOS caption as LineOfSight.
    info.visibility = Visibility::AmateurRadio;
    std::vector<std::string> ham = tableFileHeading(info, TableLayout::Ham);
    EXPECT_EQ(ham[6], std::string(24, ' ') + "[ Line Of Sight (LOS) Visibility ] ");
    EXPECT_EQ(ham[13], "   Date  Time (UTC) Azim  Elev   Range Lat    Long    Alt   Phs Dopp         ");
    EXPECT_EQ(ham[14], std::string(9, ' ') + "HR:MN:Sec  Deg   Deg    Km    Deg    Deg     Km    256  Hz        ");
}

TEST(TableHeadings, BatchHeadingRecords) {
    // Batch headings are built without satellite or element lines and show the input file name on
    // record 8.
    TableHeadingInfo info{"Huntsville,AL", "NASA819.TXT", "", "", "", -12.0, Visibility::Optical, "", ""};
    std::vector<std::string> h = batchFileHeading(info);
    ASSERT_EQ(h.size(), 15u);
    EXPECT_EQ(h[3], std::string(30, ' ') + "QUELVOR  Version 2.80");
    EXPECT_EQ(h[5], std::string(20, ' ') + "Tracking Station: Huntsville,AL        ");
    EXPECT_EQ(h[6], std::string(20, ' ') + "[ Optical Visibility ]  Twilight Setting =  -12.0");
    EXPECT_EQ(h[8], std::string(20, ' ') + "Input File: NASA819.TXT  ");
    EXPECT_EQ(h[9], " ");
    EXPECT_EQ(h[11], " Satellite    Date    Time (UTC)  Azim     Elev   Range    Ra        Dec      V");
    EXPECT_EQ(h[12], "                      HR:MN:Sec   Deg      Deg    Km       HH:MM:SS  DD:MM:SS  ");
}

}  // namespace
}  // namespace quelvor
