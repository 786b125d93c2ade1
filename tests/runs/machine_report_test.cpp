/*
 * Unit tests for the machine-readable output helpers and the element-catalogue check. They cover
 * RowReport's CSV and JSON rows, calendar line folding and escaping, the ISO and iCalendar time
 * strings, and checkElementCatalogue's verdicts on whole, cut, HTML, empty and OMM catalogues.
 * Each test calls the functions directly on strings and string streams, so no program is run and
 * no file is written.
 */
#include "runs/machine_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "runs/element_catalogue.h"
#include "tests/test_support.h"

namespace {

using namespace quelvor;

// Three columns, one of each kind, so each row exercises text quoting, bare numbers and bare flags
// together.
TEST(MachineReport, CsvQuotesWhatNeedsItAndJsonEscapesEveryName) {
    const std::vector<ReportColumn> columns = {{"name", ColumnKind::Text}, {"n", ColumnKind::Number}, {"v", ColumnKind::Flag}};
    std::ostringstream csv;
    {
        RowReport rows(csv, ReportFormat::Csv, columns);
        // Spaces and parentheses alone do not trigger quoting. A comma or a quote does, and inner
        // quotes are doubled. An empty number is an empty CSV cell, and rows end in CR LF.
        rows.row({"OPS 5712 (P/L 153)", "1.5", "true"});
        rows.row({"A, \"B\"", "", "false"});
    }
    EXPECT_EQ(csv.str(), "name,n,v\r\nOPS 5712 (P/L 153),1.5,true\r\n\"A, \"\"B\"\"\",,false\r\n");

    std::ostringstream json;
    {
        RowReport rows(json, ReportFormat::Json, columns);
        rows.row({"q\"\\\x01", "-2.25", "false"});
        rows.row({"caf\xc3\xa9 \xe9t\xe9", "", "true"});  // UTF-8, then Latin-1 bytes that are no UTF-8
    }
    EXPECT_EQ(json.str(),
              "[\n{\"name\":\"q\\\"\\\\\\u0001\",\"n\":-2.25,\"v\":false},\n"
              "{\"name\":\"caf\xc3\xa9 \\ufffdt\\ufffd\",\"n\":null,\"v\":true}\n]\n");

    // Overlong forms, surrogates and bytes past U+10FFFF are no characters either.
    std::ostringstream strict;
    {
        RowReport rows(strict, ReportFormat::Json, {{"name", ColumnKind::Text}});
        rows.row({"\xc1\xbf|\xed\xa0\x80|\xf5\xbc\xb0\xbc|\xf0\x9f\x9b\xb0"});
    }
    EXPECT_EQ(strict.str(), "[\n{\"name\":\"\\ufffd\\ufffd|\\ufffd\\ufffd\\ufffd|\\ufffd\\ufffd\\ufffd\\ufffd|\xf0\x9f\x9b\xb0\"}\n]\n");

    std::ostringstream empty;
    // This report is not in a scope, so finish alone must write the empty array "[]", and a second
    // finish must add nothing.
    RowReport none(empty, ReportFormat::Json, columns);
    none.finish();
    none.finish();
    EXPECT_EQ(empty.str(), "[]\n");
}

// Lines are at most 75 octets. Continuations start with CR LF and a space and carry 74 more
// octets, so 150 octets fold as 75, 74 and 1.
TEST(MachineReport, CalendarLinesFoldAt75OctetsOutsideCharacters) {
    EXPECT_EQ(foldCalendarLine(std::string(75, 'a')), std::string(75, 'a') + "\r\n");
    EXPECT_EQ(foldCalendarLine(std::string(76, 'a')), std::string(75, 'a') + "\r\n a\r\n");
    EXPECT_EQ(foldCalendarLine(std::string(75 + 74 + 1, 'b')),
              std::string(75, 'b') + "\r\n " + std::string(74, 'b') + "\r\n b\r\n");
    // A two-octet character that would straddle octet 75 moves whole to the next line.
    const std::string text = std::string(74, 'c') + "\xc3\xa9" + "d";
    // After 74 octets the two-octet é would end at octet 76, so it starts the continuation line
    // instead.
    EXPECT_EQ(foldCalendarLine(text), std::string(74, 'c') + "\r\n \xc3\xa9" + "d\r\n");
    // Commas, semicolons and backslashes gain a backslash, and a newline becomes \n.
    EXPECT_EQ(escapeCalendarText("a,b;c\\d\ne"), "a\\,b\\;c\\\\d\\ne");
}

TEST(MachineReport, IsoTimes) {
    CurrentTime now;
    now.year = 2022;
    now.month = 6;
    now.day = 15;
    now.utHours = 20.0 + 9.0 / 60.0 + 13.46 / 3600.0;
    // The tenths are truncated, not rounded: 13.46 s prints as 13.4.
    EXPECT_EQ(isoTimeTenths(now), "2022-06-15T20:09:13.4Z");
    // The split the table prints reaches 24 h just before midnight: that is the next day.
    now.month = 12;
    now.day = 31;
    now.utHours = 24.0 - 1e-9;
    EXPECT_EQ(isoTimeTenths(now), "2023-01-01T00:00:00.0Z");
    const double julianDate = 2459745.5 + (3.0 * 3600.0 + 12.0 * 60.0 + 45.7) / 86400.0;  // 2022-06-15 03:12:45.7
    // Whole seconds are truncated as well: 45.7 s prints as 45.
    EXPECT_EQ(isoTimeSeconds(julianDate), "2022-06-15T03:12:45Z");
    // The offset in hours moves the clock and is written as ±hh:mm. At -5 the time falls back to
    // 22:12 on the previous day.
    EXPECT_EQ(isoTimeSeconds(julianDate, -5), "2022-06-14T22:12:45-05:00");
    EXPECT_EQ(isoTimeSeconds(julianDate, 2), "2022-06-15T05:12:45+02:00");
    EXPECT_EQ(isoTimeMillis(julianDate), "2022-06-15T03:12:45.700Z");
    // A tenth of a microsecond before midnight rounds up to 00:00:00.000 on the 15th rather than
    // printing 23:59:59.999 on the 14th.
    EXPECT_EQ(isoTimeMillis(2459745.5 - 0.0000001 / 86400.0), "2022-06-15T00:00:00.000Z");
    EXPECT_EQ(icsTime(julianDate), "20220615T031245Z");
    // Unix second 0 converts back to 1970-01-01 at midnight.
    EXPECT_EQ(icsTime(julianDateOfUnixSeconds(0)), "19700101T000000Z");
}

// Two named three-line sets with CR LF endings, which the cut cases below trim.
constexpr const char* kSets =
    "ISS (ZARYA)\r\n"
    "1 25544U 98067A   22166.98291539  .00007389  00000+0  13721-3 0  9996\r\n"
    "2 25544  51.6447 342.5501 0004194 242.9750 255.0959 15.50021518344998\r\n"
    "ATLAS CENTAUR 2\r\n"
    "1 00694U 63047A   22166.79551804  .00001081  00000+0  13025-3 0  9998\r\n"
    "2 00694  30.3537 198.7884 0581993  33.4709 330.1317 14.03543338939450\r\n";

// readable counts the complete sets that were read. An empty refusal means the catalogue is taken,
// and any other refusal is matched by substring.
TEST(ElementCatalogue, OnlyACompleteCatalogueIsTaken) {
    const std::string sets = kSets;
    const std::string lastLine2 = "2 00694  30.3537 198.7884 0581993  33.4709 330.1317 14.03543338939450";
    struct Case {
        const char* what;
        std::string text;
        int readable;
        const char* refusal;  // empty: taken
    } cases[] = {
        {"two sets", sets, 2, ""},
        {"LF line ends", "ISS\n1 25544U 98067A   22166.98291539  .00007389  00000+0  13721-3 0  9996\n"
                         "2 25544  51.6447 342.5501 0004194 242.9750 255.0959 15.50021518344998\n", 1, ""},
        {"no line end after a whole last line", sets.substr(0, sets.size() - 2), 2, ""},
        {"cut inside the last line", sets.substr(0, sets.size() - 5), 2, "cut off"},
        {"cut after a name line", sets + "SL-3 R/B\r\n", 2, "cut off"},
        {"cut after line 1", sets.substr(0, sets.size() - lastLine2.size() - 2), 1, "cut off"},
        {"html", "\r\n<!DOCTYPE HTML PUBLIC>\n<html><body>Error</body></html>", 0, "HTML page"},
        {"html without doctype", "<HTML><HEAD><TITLE>404</TITLE></HEAD></HTML>", 0, "HTML page"},
        {"empty", "", 0, "empty"},
        {"blanks", " \r\n\r\n", 0, "empty"},
        {"prose", "No GP data found\r\n", 0, "no element set"},
        {"two-line sets without names", "1 25544U 98067A   22166.98291539  .00007389  00000+0  13721-3 0  9996\n"
                                        "2 25544  51.6447 342.5501 0004194 242.9750 255.0959 15.50021518344998\n",
         0, "no element set"},
    };
    for (const Case& c : cases) {
        const CatalogueCheck check = checkElementCatalogue(c.text);
        EXPECT_EQ(check.readable, c.readable) << c.what;
        if (std::string(c.refusal).empty())
            EXPECT_EQ(check.refusal, "") << c.what;
        else
            EXPECT_NE(check.refusal.find(c.refusal), std::string::npos) << c.what << ": " << check.refusal;
    }
    // A record the reader refuses among good ones is counted, not fatal.
    const CatalogueCheck mixed = checkElementCatalogue(
        "BAD\r\nX xxxxx\r\n2 yyyyy\r\n" + sets);
    // A malformed record among good ones only raises the unreadable count; the two good sets are
    // still taken, with no refusal.
    EXPECT_EQ(mixed.readable, 2);
    EXPECT_EQ(mixed.unreadable, 1);
    EXPECT_EQ(mixed.refusal, "");
}

// An OMM catalogue of the GP services is taken as its sets; cut or broken ones are not.
TEST(ElementCatalogue, OmmCataloguesAreTakenWhole) {
    // The same 30 sets in CSV, JSON and XML form. Cutting 40 bytes off the end is refused with
    // either wording, depending on where the cut lands in each format.
    for (const char* name : {"omm_catalogue.csv", "omm_catalogue.json", "omm_catalogue.xml"}) {
        const std::string text = quelvor::testing::readWholeFile(std::string(QUELVOR_TEST_DATA_DIR) + "/" + name);
        const CatalogueCheck whole = checkElementCatalogue(text);
        EXPECT_EQ(whole.readable, 30) << name;
        EXPECT_EQ(whole.refusal, "") << name;
        // Cut in the middle of its last set.
        const std::string refusal = checkElementCatalogue(text.substr(0, text.size() - 40)).refusal;
        EXPECT_TRUE(refusal.find("cut off") != std::string::npos || refusal.find("not a whole OMM") != std::string::npos)
            << name << ": " << refusal;
    }
    // An empty JSON array parses but holds no element set.
    EXPECT_NE(checkElementCatalogue("[]").refusal.find("no element set"), std::string::npos);
}

}  // namespace
