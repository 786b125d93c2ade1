/*
 * Exercises the defaults-file code: readDefaults fills a Settings from QUELVOR.DEF in the hooks'
 * directory, writing that file and a sample element file when it is missing, and
 * saveDefaultsOnQuit re-reads the file, compares it with the current settings and, only when
 * something it tracks differs, calls the askToSave hook to draw the save screen and write the file
 * on a yes. The fixture points every hook at a lambda that records what it received, so each test
 * can check the file bytes, the screen and the side effects together. Keystrokes must be scripted
 * with keys() before the call that waits for them. Separate tests cover the line-one code tables,
 * range repair, and the colour and twilight rules.
 */
#include "foundation/defaults_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "foundation/startup.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "tests/test_support.h"
#include "textui/save_prompt.h"

namespace fs = std::filesystem;

namespace quelvor {
namespace {

using testing::readWholeFile;

// Binary mode keeps "\r", NUL and high bytes exactly as given; the temporary stream is closed at
// the end of the statement, so the file is complete before any later read.
void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Expected outputs and input files come from the "defaults" folder under QUELVOR_TEST_DATA_DIR.
std::string fixture(const char* name) { return readWholeFile(fs::path(QUELVOR_TEST_DATA_DIR) / "defaults" / name); }

// Settings text fields are fixed char arrays that may fill their whole size without a NUL; strnlen
// stops at size, so a full 20-byte field gives 20 characters and nothing past it. Trailing spaces
// are kept, which is why expected names such as "MIR         " carry their padding.
std::string text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Each case runs in a fresh empty directory with a headless console and hooks that
// record what they were given.
class DefaultsTest : public ::testing::Test {
protected:
    // The console owns the frontend after setFrontend, so headless_ is only a borrowed pointer
    // used to queue key scripts.
    void SetUp() override {
        dir_ = testing::freshTestDirectory("quelvor-defaults");
        hooks_.directory = dir_;
        auto fe = std::make_unique<HeadlessFrontend>();
        headless_ = fe.get();
        console_.setFrontend(std::move(fe));
        console_.setVideoMode(VideoMode::colourText);

        // Records each search as "file|name" and finds only names starting with "MIR", answering
        // with a 12-character padded name; any other name is not found. An empty searches_
        // therefore proves no search was attempted.
        hooks_.findSatellite = [this](std::string_view file, std::string_view name) -> std::optional<std::string> {
            searches_.push_back(std::string(file) + "|" + std::string(name));
            if (name.substr(0, 3) != "MIR") return std::nullopt;
            return "MIR         ";
        };
        // Keeps what readDefaults passed on, so tests see the latitude after repair rather than
        // the file's raw value.
        hooks_.setStationGeometry = [this](double lat, double alt) {
            geometryLatitude_ = lat;
            geometryAltitude_ = alt;
        };
        // Counts calls and answers with fontResult_, which a test can switch to Missing or Failed
        // before reading.
        hooks_.registerFont = [this](const std::string&) {
            ++fontCalls_;
            return fontResult_;
        };
        hooks_.showMessage = [this](int n) { messages_.push_back(n); };
        // Counts prompts and hands off to the real save prompt on the fixture's console, so the
        // drawn screen can be inspected afterwards.
        hooks_.askToSave = [this](const Settings& inFile, const DefaultsFileCodes& inFileCodes, const Settings& current,
                                  const DefaultsFileCodes& currentCodes) {
            ++prompts_;
            return askToSaveDefaults(console_, inFile, inFileCodes, current, currentCodes);
        };
        hooks_.showSaveResult = [this](bool saved) { showDefaultsSaved(console_, saved); };
    }
    void TearDown() override { fs::remove_all(dir_); }
    // A fatal assertion here returns only from this helper, not from the test; a bad script still
    // fails the test but the caller carries on.
    void keys(std::string_view script) {
        std::string error;
        ASSERT_TRUE(headless_->addScript(script, error)) << error;
    }
    // Row 18 from column 23 holds the save question, so its text is the marker that the prompt was
    // drawn. The screen keeps its contents between calls, which is why loops clear it before each
    // case.
    bool promptShown() const {
        return console_.screen().textAt(18, 23, 29) == "Save The Current Data (Y/N) [";
    }
    // Start-up read followed by the quit with the given answer.
    QuitStep readThenQuit(std::string_view answer) {
        // The answer is queued first so it is waiting when the quit step asks.
        keys(answer);
        readDefaults(settings_, hooks_);
        return saveDefaultsOnQuit(settings_, hooks_);
    }

    fs::path dir_;
    Console console_;
    HeadlessFrontend* headless_ = nullptr;
    DefaultsHooks hooks_;
    Settings settings_;
    std::vector<std::string> searches_;
    std::vector<int> messages_;
    // The -999 starting values show that the geometry hook was never called.
    double geometryLatitude_ = -999.0, geometryAltitude_ = -999.0;
    int fontCalls_ = 0, prompts_ = 0;
    FontRegistration fontResult_ = FontRegistration::Registered;
};

TEST_F(DefaultsTest, MissingFileIsCreatedByteForByteWithTheSampleElements) {
    EXPECT_EQ(readDefaults(settings_, hooks_), DefaultsRead::Created);
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), fixture("created.DEF"));
    EXPECT_EQ(readWholeFile(dir_ / "NASA819.TXT"), fixture("created_NASA819.TXT"));
    EXPECT_EQ(geometryLatitude_, 34.7317);
    EXPECT_EQ(geometryAltitude_, 228.6);
    EXPECT_EQ(fontCalls_, 1);  // the font is registered on this path too
    EXPECT_TRUE(settings_.fontsRegistered);
    EXPECT_TRUE(settings_.defaultsRead);
    EXPECT_EQ(settings_.multiTrackCount, 6);
    // Counting the entries proves only the two expected files exist, so no temporary file was left
    // behind.
    EXPECT_EQ(fs::directory_iterator(dir_) != fs::directory_iterator(), true);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 2);  // no temporary file left behind
}

TEST_F(DefaultsTest, CreateNeverOverwritesAnElementFileOfTheDefaultName) {
    // The element file already exists under the default name, yet the defaults file is still
    // created in full.
    writeFile(dir_ / "NASA819.TXT", "my own elements\n");
    EXPECT_EQ(readDefaults(settings_, hooks_), DefaultsRead::Created);
    EXPECT_EQ(readWholeFile(dir_ / "NASA819.TXT"), "my own elements\n");
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), fixture("created.DEF"));
}

TEST_F(DefaultsTest, CreatedFileReadsBackToTheSameSettingsWithoutAPrompt) {
    // The first read creates the file; the second read of that file must report Read and give back
    // the same values.
    readDefaults(settings_, hooks_);
    Settings second;
    EXPECT_EQ(readDefaults(second, hooks_), DefaultsRead::Read);
    EXPECT_EQ(text(second.stationName, 20), "Huntsville,AL");
    EXPECT_EQ(second.stationLatitude, 34.7317);
    EXPECT_EQ(second.stationLongitude, 273.4033);
    EXPECT_EQ(text(second.satelliteName, 13), "MIR         ");
    EXPECT_EQ(second.multiTrackCount, 6);
    EXPECT_EQ(text(second.multiTrackNames[5], 13), "NOAA 9");
    // Nothing differs from the file, so the quit neither prompts nor rewrites it; the bytes still
    // match the fixture.
    EXPECT_EQ(saveDefaultsOnQuit(second, hooks_), QuitStep::Quit);
    EXPECT_FALSE(promptShown());
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), fixture("created.DEF"));
}

TEST_F(DefaultsTest, WestLongitudeAndZeroLatitudeAreReadAndSavedAsTheFileFormatSays) {
    writeFile(dir_ / "QUELVOR.DEF", fixture("west.DEF"));
    // The file's latitude is 0, which is repaired to 0.001, so the quit finds a difference and the
    // scripted yes writes west_saved.DEF.
    EXPECT_EQ(readThenQuit("y<Enter>"), QuitStep::Quit);
    EXPECT_EQ(text(settings_.stationName, 20), "Gatineau Park      ");
    EXPECT_EQ(settings_.stationLatitude, 0.001);
    // West longitude stays negative as read; the east value is 360 + (-86.5967) = 273.4033,
    // compared with a tolerance because of floating-point rounding.
    EXPECT_EQ(settings_.stationLongitude, -86.5967);
    EXPECT_NEAR(settings_.stationLongitudeEast, 273.4033, 1e-9);
    EXPECT_EQ(settings_.utcOffsetHours, -6);
    EXPECT_EQ(settings_.satelliteColor, 9);
    EXPECT_EQ(settings_.printerType, PrinterType::HpLaser75Dpi);
    EXPECT_EQ(settings_.visibility, Visibility::Optical);
    EXPECT_EQ(text(settings_.satelliteFileName, 13), "ELEMENTS.TXT");
    ASSERT_EQ(searches_.size(), 1u);
    // The element file named in the defaults is looked up in the defaults' own directory and
    // searched once, for the padded satellite name.
    EXPECT_EQ(searches_[0], (dir_ / "ELEMENTS.TXT").string() + "|MIR         ");  // the file of the defaults' folder
    EXPECT_EQ(settings_.multiTrackCount, 3);
    EXPECT_EQ(settings_.userSatelliteCount, 2);
    EXPECT_EQ(text(settings_.userSatelliteNames[1], 13), "SEASAT 1");
    // The repaired latitude differs from the file's 0, so the user was asked.
    EXPECT_TRUE(promptShown());
    EXPECT_EQ(console_.screen().textAt(24, 29, 22), "NEW DEFAULT DATA SAVED");
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), fixture("west_saved.DEF"));
}

// west.DEF has three multi-track lines: the heading after them ("     User Defined
// Satellite Names") was once read at start-up as a fourth name, which the quit path did
// not read, so the two readers disagreed about the list.
TEST_F(DefaultsTest, ShortMultiTrackListEndsAtTheHeadingAtStartUpAndAtQuit) {
    writeFile(dir_ / "QUELVOR.DEF", fixture("west.DEF"));
    readDefaults(settings_, hooks_);
    ASSERT_EQ(settings_.multiTrackCount, 3);
    EXPECT_EQ(text(settings_.multiTrackNames[0], 13), "MIR");
    EXPECT_EQ(text(settings_.multiTrackNames[2], 13), "GPS");
    keys("<Enter>");
    // Enter declines the save that the repaired latitude prompts for.
    saveDefaultsOnQuit(settings_, hooks_);
    EXPECT_TRUE(promptShown());  // the repaired latitude
    EXPECT_EQ(settings_.multiTrackCount, 3);
    EXPECT_EQ(console_.screen().textAt(10, 23, 12), std::string(12, ' '));  // the lists agree: not shown
    EXPECT_EQ(console_.screen().textAt(20, 23, 12), std::string(12, ' '));
    // Declining leaves the file byte-identical to what was written.
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), fixture("west.DEF"));
}

// An edited multi-track list is a change of its own: the prompt shows both lists, a yes
// writes the edited one in the file's layout and the next start-up reads it back.
TEST_F(DefaultsTest, EditedMultiTrackListIsOfferedSavedAndReadBack) {
    // fileRow is what row 10 shows for the file's list and newRow and newRow2 are rows 20 and 21
    // for the edited list: three names per row, later rows indented 13 spaces, an empty name shown
    // as "-" and an empty list as "(none)". The last case keeps the file's first five names but
    // has one name fewer.
    struct Case {
        std::vector<std::string> names;
        const char* fileRow;  // as the prompt shows the file's list
        const char* newRow;   // and the edited one
        const char* newRow2;
    } cases[] = {
        {{"ISS", "HST", "NOAA 15"}, "Multi-Track: MIR, NOAA 10, HST", "Multi-Track: ISS, HST, NOAA 15", ""},
        {{"ISS", "", "LANDSAT 7", "GPS BIIR-2", "MOLNIYA 2-9", "NOAA 15"}, "Multi-Track: MIR, NOAA 10, HST",
         "Multi-Track: ISS, -, LANDSAT 7", "             GPS BIIR-2, MOLNIYA 2-9, NOAA 15"},
        {{}, "Multi-Track: MIR, NOAA 10, HST", "Multi-Track: (none)", ""},
        {{"MIR", "NOAA 10", "HST", "SEASAT 1", "GPS"}, "Multi-Track: MIR, NOAA 10, HST", "Multi-Track: MIR, NOAA 10, HST",
         "             SEASAT 1, GPS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newRow);
        // Each list is offered twice: Enter declines and leaves the file alone, then a yes saves.
        for (const char* answer : {"<Enter>", "y<Enter>"}) {
            // The fixture and the settings are reset on every pass, so a save made by the previous
            // yes never leaks into the next case.
            writeFile(dir_ / "QUELVOR.DEF", fixture("created.DEF"));
            settings_ = Settings{};
            readDefaults(settings_, hooks_);
            for (size_t i = 0; i < c.names.size(); ++i) {
                // Clearing the slot first stops a shorter name keeping the tail of the longer name
                // read from the file, for example "HST" written over "NOAA 10".
                std::memset(settings_.multiTrackNames[i], 0, 13);
                std::memcpy(settings_.multiTrackNames[i], c.names[i].data(), c.names[i].size());
            }
            // Only the count marks where the list ends; slots past it still hold the file's names
            // and are ignored.
            settings_.multiTrackCount = static_cast<uint8_t>(c.names.size());
            console_.clearScreen();
            keys(answer);
            saveDefaultsOnQuit(settings_, hooks_);
            ASSERT_TRUE(promptShown());
            const TextScreen& s = console_.screen();
            EXPECT_EQ(s.textAt(10, 23, 30), c.fileRow);
            // Row 11 shows the rest of the file's six names, the same in every case.
            EXPECT_EQ(s.textAt(11, 23, 34), "             SEASAT 1, GPS, NOAA 9");
            // The width comes from the expected text, so an empty newRow2 compares zero columns.
            EXPECT_EQ(s.textAt(20, 23, static_cast<int>(std::strlen(c.newRow))), c.newRow);
            EXPECT_EQ(s.textAt(21, 23, static_cast<int>(std::strlen(c.newRow2))), c.newRow2);

            Settings again;
            readDefaults(again, hooks_);
            if (std::string(answer) == "<Enter>") {
                // Declining leaves the file exactly as the fixture wrote it.
                EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), fixture("created.DEF"));
                continue;
            }
            std::string saved = readWholeFile(dir_ / "QUELVOR.DEF");
            for (size_t i = 0; i < c.names.size(); ++i) {
                // Each name is written on its own line as " Satellite # k: name" with k counting
                // from 1; the empty second name of the second case still gets its numbered line.
                EXPECT_NE(saved.find(fmt::format("\n Satellite # {}: {}", i + 1, c.names[i])), std::string::npos) << i;
            }
            // No line is numbered past the new count, so a shorter list drops the file's extra
            // lines rather than keeping them.
            EXPECT_EQ(saved.find(fmt::format(" Satellite # {}:", c.names.size() + 1)), std::string::npos);
            // The user-defined heading and its first name, MIR, survive the rewrite of the list
            // above them.
            EXPECT_NE(saved.find("\n     User Defined Satellite Names\n MIR"), std::string::npos);
            ASSERT_EQ(again.multiTrackCount, c.names.size());
            for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(multiTrackName(again, static_cast<int>(i)), c.names[i]);
            console_.clearScreen();
            // The re-read settings equal the file just saved, so a second quit has nothing to
            // offer.
            saveDefaultsOnQuit(again, hooks_);
            EXPECT_FALSE(promptShown());  // the saved list is the file's now
        }
    }
}

TEST_F(DefaultsTest, OnlyYesSaves) {
    struct Case {
        const char* answer;
        bool saves;
    } cases[] = {{"y<Enter>", true}, {"Y<Enter>", true}, {"yes<Enter>", true}, {"<Enter>", false},
                 {"n<Enter>", false}, {"N<Enter>", false}, {"x<Enter>", false}, {" y<Enter>", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        writeFile(dir_ / "QUELVOR.DEF", fixture("west.DEF"));
        // Settings are reset so each case starts from the same read of west.DEF.
        settings_ = Settings{};
        readThenQuit(c.answer);
        EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), c.saves ? fixture("west_saved.DEF") : fixture("west.DEF"));
    }
}

TEST_F(DefaultsTest, SaveScreenShowsFileAndCurrentValues) {
    writeFile(dir_ / "QUELVOR.DEF", fixture("created.DEF"));
    readDefaults(settings_, hooks_);
    // Only the visibility differs, which alone is enough to bring up the prompt.
    settings_.visibility = Visibility::AmateurRadio;
    keys("<Enter>");
    saveDefaultsOnQuit(settings_, hooks_);
    const TextScreen& s = console_.screen();
    EXPECT_EQ(prompts_, 1);
    EXPECT_EQ(s.textAt(1, 1, 1), "\xC9");  // the double frame
    EXPECT_EQ(s.textAt(4, 28, 20), "Current Default Data");
    EXPECT_EQ(s.textAt(5, 23, 32), "Tracking Station:  Huntsville,AL");
    EXPECT_EQ(s.textAt(6, 23, 30), "Default Data File: NASA819.TXT");
    EXPECT_EQ(s.textAt(7, 23, 36), "UTC Offset:  -5    Printer Type:   1");
    EXPECT_EQ(s.textAt(8, 23, 29), "Satellite Plotting Color:  14");
    EXPECT_EQ(s.textAt(9, 23, 25), "Visibility Flag:  LOS    ");
    // 0x1E is yellow on blue, the attribute of the file's rows on a colour adapter.
    EXPECT_EQ(s.attributeAt(9, 23), 0x1E);
    EXPECT_EQ(s.textAt(12, 27, 16), "New Default Data");
    EXPECT_EQ(s.textAt(17, 23, 25), "Visibility Flag:  HAM    ");
    EXPECT_EQ(s.attributeAt(17, 23), 0x17);  // grey on blue on a colour adapter
    EXPECT_EQ(s.attributeAt(18, 23), 0x9E);  // blinking yellow
    EXPECT_EQ(console_.cursorShape(), (CursorShape{0, 7}));
    // Enter declined, so the file is untouched.
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), fixture("created.DEF"));
}

// Line 1 stores the printer type and the visibility as codes: each code reads back as the
// choice it was written from, and a code the program does not know reads as nothing.
TEST(DefaultsFileCodesTest, LineOneCodesRoundTripAndUnknownCodesReadAsNothing) {
    const struct {
        int code;
        PrinterType printer;
    } printers[] = {{1, PrinterType::EpsonFxMx9Pin}, {2, PrinterType::EpsonLq24Pin},  {3, PrinterType::HpLaser75Dpi},
                    {4, PrinterType::HpLaser100Dpi}, {5, PrinterType::HpLaser150Dpi}, {6, PrinterType::HpLaser300Dpi}};
    for (const auto& c : printers) {
        EXPECT_EQ(printerFileCode(c.printer), c.code);
        EXPECT_EQ(printerFromFileCode(c.code), c.printer) << c.code;
    }
    const struct {
        int code;
        Visibility visibility;
    } visibilities[] = {{1, Visibility::LineOfSight}, {2, Visibility::Optical}, {3, Visibility::AmateurRadio}};
    for (const auto& c : visibilities) {
        EXPECT_EQ(visibilityFileCode(c.visibility), c.code);
        EXPECT_EQ(visibilityFromFileCode(c.code), c.visibility) << c.code;
    }
    // Out-of-range codes on either side convert to an empty result rather than to a nearby choice.
    for (const int code : {0, -1, 7, 99999}) EXPECT_FALSE(printerFromFileCode(code)) << code;
    for (const int code : {0, -1, 4, 99}) EXPECT_FALSE(visibilityFromFileCode(code)) << code;
}

// Unknown codes are used as the first printer and line of sight, while the quit compares
// and shows the file's own codes: the save screen offers to write the known ones.
TEST_F(DefaultsTest, UnknownCodesOfLineOneAreUsedAsDefaultsAndShownAsTheFileHasThem) {
    std::string file = fixture("created.DEF");
    const size_t end = file.find('\n');
    // Line one is replaced with printer code 9 and visibility code 7, neither of which the tables
    // know.
    file.replace(0, end, "                   Color =  14 Printer Type =     9 Visibility =  7");
    writeFile(dir_ / "QUELVOR.DEF", file);
    keys("y<Enter>");
    readDefaults(settings_, hooks_);
    EXPECT_EQ(settings_.printerType, PrinterType::EpsonFxMx9Pin);
    EXPECT_EQ(settings_.visibility, Visibility::LineOfSight);
    EXPECT_EQ(saveDefaultsOnQuit(settings_, hooks_), QuitStep::Quit);
    ASSERT_TRUE(promptShown());
    const TextScreen& s = console_.screen();
    // The file row shows the printer code exactly as stored, 9, while the visibility row shows
    // LOS; the current row below shows code 1.
    EXPECT_EQ(s.textAt(7, 23, 36), "UTC Offset:  -5    Printer Type:   9");
    EXPECT_EQ(s.textAt(9, 23, 25), "Visibility Flag:  LOS    ");
    EXPECT_EQ(s.textAt(15, 23, 36), "UTC Offset:  -5    Printer Type:   1");
    const std::string saved = readWholeFile(dir_ / "QUELVOR.DEF");
    // After the yes, line one is written back with the known codes and matches the original
    // fixture's first line.
    EXPECT_EQ(saved.substr(0, saved.find('\n')), fixture("created.DEF").substr(0, end));
}

TEST_F(DefaultsTest, MonochromeSaveScreenUsesBlackAndBlinkingBlack) {
    writeFile(dir_ / "QUELVOR.DEF", fixture("created.DEF"));
    readDefaults(settings_, hooks_);
    // With an EGA adapter set, the save screen uses monochrome attributes: 0x10 is black on blue
    // and 0x90 is the same blinking. The UTC change is only there to force the prompt, and n
    // declines it.
    settings_.videoAdapter = VideoAdapter::Ega;
    settings_.utcOffsetHours = 2;
    keys("n<Enter>");
    saveDefaultsOnQuit(settings_, hooks_);
    EXPECT_EQ(console_.screen().attributeAt(13, 23), 0x10);
    EXPECT_EQ(console_.screen().attributeAt(18, 23), 0x90);
}

TEST_F(DefaultsTest, WhatBringsUpTheSavePrompt) {
    // Captureless lambdas convert to the plain function pointer stored here.
    struct Case {
        const char* what;
        void (*change)(Settings&);
        bool prompt;
    } cases[] = {
        {"nothing", [](Settings&) {}, false},
        {"station name", [](Settings& s) { std::memcpy(s.stationName, "Elsewhere", 10); }, false},
        {"longitude", [](Settings& s) { s.stationLongitude = 10.0; s.stationLongitudeEast = 10.0; }, false},
        {"satellite name", [](Settings& s) { std::memcpy(s.satelliteName, "HST", 4); }, false},
        {"visibility", [](Settings& s) { s.visibility = Visibility::Optical; }, true},
        {"latitude", [](Settings& s) { s.stationLatitude = 12.5; }, true},
        {"altitude", [](Settings& s) { s.stationAltitude = 100.0; }, true},
        {"UTC offset", [](Settings& s) { s.utcOffsetHours = 1; }, true},
        {"printer", [](Settings& s) { s.printerType = PrinterType::EpsonLq24Pin; }, true},
        {"colour", [](Settings& s) { s.satelliteColor = 2; }, true},
        {"file name", [](Settings& s) { std::memcpy(s.satelliteFileName, "OTHER.TXT", 10); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir_ / "QUELVOR.DEF", fixture("created.DEF"));
        settings_ = Settings{};
        console_.clearScreen();
        readDefaults(settings_, hooks_);
        c.change(settings_);
        keys("<Enter>");
        EXPECT_EQ(saveDefaultsOnQuit(settings_, hooks_), QuitStep::Quit);
        EXPECT_EQ(promptShown(), c.prompt);
        // A new frontend drops any unused script: when no prompt appeared, the Enter is still
        // queued and would otherwise answer the next case's prompt.
        headless_ = nullptr;
        auto fe = std::make_unique<HeadlessFrontend>();
        headless_ = fe.get();
        console_.setFrontend(std::move(fe));
    }
}

TEST_F(DefaultsTest, OutOfRangeValuesAreRepaired) {
    struct Case {
        const char* line1;
        const char* line2;
        // Worked repairs from the table: latitude 95 and 1e300 give 89.99, -90 gives -89.99 and 0
        // gives 0.001; longitude 400 and -400 give 0, while -0.5 is kept with east value 359.5;
        // altitude 10000 gives 9200 and -300 gives -275; UTC 30 and -24 give 0 while 23 is kept;
        // colours 16, 1 and 999 give 14; visibility codes 0, 4 and 99 read as code 1.
        double latitude, longitude, longitudeEast, altitude;
        int color, visibility, utc;
    } cases[] = {
        {"                   Color =  16 Printer Type =     1 Visibility =  0",
         " Pole                   95.0  400.0  10000.0  30", 89.99, 0.0, 0.0, 9200.0, 14, 1, 0},
        {"                   Color =   1 Printer Type =     1 Visibility =  4",
         " Pole                  -90.0  -400.0  -300.0  -24", -89.99, 0.0, 0.0, -275.0, 14, 1, 0},
        {"                   Color =   7 Printer Type =     1 Visibility =  3",
         " Equator                0.0  -0.5  0.0  23", 0.001, -0.5, 359.5, 0.0, 7, 3, 23},
        {"                   Color =   2 Printer Type =     1 Visibility =  1",
         " Big                  1e300  -1e300  1e300  -5", 89.99, 0.0, 0.0, 9200.0, 2, 1, -5},
        {"                   Color = 999 Printer Type = 99999 Visibility = 99",
         " NotNumbers           north  west", 34.7317, 273.4033, 273.4033, 228.6, 14, 1, -5},
        {"                   Color =  15 Printer Type =     1 Visibility =  2",
         " Infinite             inf  nan", 34.7317, 273.4033, 273.4033, 228.6, 15, 2, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line2);
        // The file has only three lines, so it never reaches a multi-track list.
        writeFile(dir_ / "QUELVOR.DEF", std::string(c.line1) + "\n" + c.line2 + "\n NASA819.TXT MIR\n");
        settings_ = Settings{};
        EXPECT_EQ(readDefaults(settings_, hooks_), DefaultsRead::Read);
        EXPECT_EQ(settings_.stationLatitude, c.latitude);
        EXPECT_EQ(settings_.stationLongitude, c.longitude);
        EXPECT_EQ(settings_.stationLongitudeEast, c.longitudeEast);
        EXPECT_EQ(settings_.stationAltitude, c.altitude);
        EXPECT_EQ(settings_.satelliteColor, c.color);
        EXPECT_EQ(visibilityFileCode(settings_.visibility), c.visibility);
        EXPECT_EQ(settings_.utcOffsetHours, c.utc);
        EXPECT_EQ(settings_.multiTrackCount, 0);  // fewer than four lines: no multi-track names
        EXPECT_EQ(geometryLatitude_, c.latitude);
    }
}

TEST_F(DefaultsTest, GarbageBinaryAndCutFilesNeverCrash) {
    std::string binary;
    // A fixed arithmetic pattern keeps the binary case the same on every run, so a failure
    // reproduces.
    for (int i = 0; i < 2000; ++i) binary.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    const std::string cases[] = {
        "",
        std::string(300, '\0'),
        binary,
        std::string(100000, 'x'),
        "                   Color =  14\n",
        "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n",
        fixture("created.DEF").substr(0, 150),
        "\r\n\r\n\r\n    Multi\r\n Satellite # 1: \xff\xfe\r\n",
    };
    for (const auto& bytes : cases) {
        writeFile(dir_ / "QUELVOR.DEF", bytes);
        settings_ = Settings{};
        // The file exists even when empty, so the result is Read, never Created, and the checks
        // below hold whatever the bytes were.
        EXPECT_EQ(readDefaults(settings_, hooks_), DefaultsRead::Read);
        EXPECT_GE(settings_.stationLatitude, -89.99);
        EXPECT_LE(settings_.stationLatitude, 89.99);
        EXPECT_NE(settings_.stationLatitude, 0.0);
        EXPECT_GE(settings_.stationLongitudeEast, 0.0);
        EXPECT_LE(settings_.stationLongitudeEast, 360.0);
        EXPECT_GE(settings_.satelliteColor, 2);
        EXPECT_LE(settings_.satelliteColor, 15);
        EXPECT_LE(settings_.multiTrackCount, 6);
        // A length below the array size proves each name field is NUL-terminated inside its array.
        EXPECT_LT(strnlen(settings_.stationName, 20), 20u);
        EXPECT_LT(strnlen(settings_.satelliteName, 13), 13u);
        keys("y<Enter>");
        // The yes saves whatever was repaired, and the next read must give back the same latitude.
        EXPECT_EQ(saveDefaultsOnQuit(settings_, hooks_), QuitStep::Quit);
        // Whatever was there, a save leaves a file that reads back whole.
        Settings again;
        EXPECT_EQ(readDefaults(again, hooks_), DefaultsRead::Read);
        EXPECT_EQ(again.stationLatitude, settings_.stationLatitude);
    }
}

TEST_F(DefaultsTest, SatelliteSearch) {
    writeFile(dir_ / "QUELVOR.DEF", fixture("created.DEF"));
    readDefaults(settings_, hooks_);
    EXPECT_EQ(text(settings_.satelliteName, 13), "MIR         ");

    std::string file = fixture("created.DEF");
    // The three-argument find includes the NUL after "MIR" in the pattern, so it matches only the
    // satellite name field, whose padding is NUL bytes.
    file.replace(file.find("MIR\0", 0, 4), 3, "XYZ");
    writeFile(dir_ / "QUELVOR.DEF", file);
    searches_.clear();
    Settings notFound;
    readDefaults(notFound, hooks_);
    // An unknown name is searched once and then left as 12 spaces.
    EXPECT_EQ(searches_.size(), 1u);
    EXPECT_EQ(text(notFound.satelliteName, 13), "            ");

    // A name of spaces is not searched at all and reads as the same 12 spaces.
    file.replace(file.find("XYZ"), 3, "   ");
    writeFile(dir_ / "QUELVOR.DEF", file);
    searches_.clear();
    Settings blank;
    readDefaults(blank, hooks_);
    EXPECT_TRUE(searches_.empty());
    EXPECT_EQ(text(blank.satelliteName, 13), "            ");
}

TEST_F(DefaultsTest, MissingFontIsReportedWithMessage17OncePerRun) {
    fontResult_ = FontRegistration::Missing;
    readDefaults(settings_, hooks_);
    readDefaults(settings_, hooks_);
    // Missing is reported with message 17 on every read because fontsRegistered stays false.
    EXPECT_EQ(messages_, std::vector<int>({17, 17}));  // not registered, so tried again
    fontResult_ = FontRegistration::Failed;
    messages_.clear();
    readDefaults(settings_, hooks_);
    EXPECT_TRUE(messages_.empty());  // other failures are silent
    fontResult_ = FontRegistration::Registered;
    readDefaults(settings_, hooks_);
    readDefaults(settings_, hooks_);
    // Calls: two with Missing, one with Failed, then only the first of the two Registered reads,
    // since a registered font is not registered again: 2 + 1 + 1 = 4.
    EXPECT_EQ(fontCalls_, 4);
}

TEST_F(DefaultsTest, QuitWithTheFileGoneRecreatesItAndGoesBackToTheMenu) {
    writeFile(dir_ / "QUELVOR.DEF", fixture("west.DEF"));
    readDefaults(settings_, hooks_);
    fs::remove(dir_ / "QUELVOR.DEF");
    // No keys are scripted: with the file gone there is nothing to compare, so it is recreated
    // from built-in defaults, the settings are reset and control goes back to the menu.
    EXPECT_EQ(saveDefaultsOnQuit(settings_, hooks_), QuitStep::BackToMenu);
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), fixture("created.DEF"));
    EXPECT_EQ(settings_.stationLatitude, 34.7317);  // built-in defaults again
}

TEST_F(DefaultsTest, QuitWithAThreeLineFileDoesNotTrapTheUser) {
    writeFile(dir_ / "QUELVOR.DEF", fixture("created.DEF"));
    readDefaults(settings_, hooks_);
    std::string cut = fixture("created.DEF");
    size_t third = 0;
    // Each find starts just past the previous newline; after three passes, third indexes the byte
    // after the third line.
    for (int i = 0; i < 3; ++i) third = cut.find('\n', third) + 1;
    writeFile(dir_ / "QUELVOR.DEF", cut.substr(0, third));
    EXPECT_EQ(saveDefaultsOnQuit(settings_, hooks_), QuitStep::Quit);  // nothing changed: quit at once
    EXPECT_FALSE(promptShown());

    // A real change now brings up the prompt even though the file has no fourth line to compare
    // with.
    settings_.visibility = Visibility::Optical;
    keys("y<Enter>");
    EXPECT_EQ(saveDefaultsOnQuit(settings_, hooks_), QuitStep::Quit);
    EXPECT_TRUE(promptShown());
    std::string saved = readWholeFile(dir_ / "QUELVOR.DEF");
    EXPECT_NE(saved.find("Visibility =  2\n"), std::string::npos);
    // The save writes a whole file again, including the user-defined heading, so the next read
    // gets the new visibility.
    EXPECT_NE(saved.find("\n     User Defined Satellite Names\n"), std::string::npos);
    Settings again;
    EXPECT_EQ(readDefaults(again, hooks_), DefaultsRead::Read);
    EXPECT_EQ(again.visibility, Visibility::Optical);
}

// A file without its fourth line gives no list at start-up; a list made in the menu then
// is a change to offer at quit, not something the missing lines silently swallow.
TEST_F(DefaultsTest, ListEditedOverAThreeLineFileIsOfferedAndSaved) {
    std::string cut = fixture("created.DEF");
    size_t third = 0;
    for (int i = 0; i < 3; ++i) third = cut.find('\n', third) + 1;
    writeFile(dir_ / "QUELVOR.DEF", cut.substr(0, third));
    readDefaults(settings_, hooks_);
    ASSERT_EQ(settings_.multiTrackCount, 0);
    std::strcpy(settings_.multiTrackNames[0], "ISS");
    std::strcpy(settings_.multiTrackNames[1], "HST");
    settings_.multiTrackCount = 2;
    // The list is filled in and flagged as edited, as the menu does, over a file that gave an
    // empty list.
    settings_.multiTrackEdited = true;
    keys("y<Enter>");
    EXPECT_EQ(saveDefaultsOnQuit(settings_, hooks_), QuitStep::Quit);
    ASSERT_TRUE(promptShown());
    EXPECT_EQ(console_.screen().textAt(10, 23, 19), "Multi-Track: (none)");
    // The 22-column read includes one trailing space after the edited list.
    EXPECT_EQ(console_.screen().textAt(20, 23, 22), "Multi-Track: ISS, HST ");
    Settings again;
    EXPECT_EQ(readDefaults(again, hooks_), DefaultsRead::Read);
    ASSERT_EQ(again.multiTrackCount, 2);
    EXPECT_EQ(text(again.multiTrackNames[0], 13), "ISS");
    EXPECT_EQ(text(again.multiTrackNames[1], 13), "HST");
}

TEST(SettingsRulesTest, SatelliteColourAndTwilight) {
    Settings s;
    // Index to colour: 0 gives 14, 1 to 5 give 2 to 6, 6 to 11 give 8 to 13, and 12 to 14 give 14,
    // so colour 7 is never chosen; -1 also gives 14.
    const int colours[] = {14, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 14, 14};
    for (int k = 0; k <= 14; ++k) {
        setSatelliteColor(s, k);
        EXPECT_EQ(s.satelliteColor, colours[k]) << "k=" << k;
        EXPECT_NE(s.satelliteColor, 7);
    }
    setSatelliteColor(s, -1);
    EXPECT_EQ(s.satelliteColor, 14);
    // Indices 0 to 16 give an angle of -(index + 3), for example 9 gives -12 and 16 gives -19; -1,
    // 17 and -50 fall back to -12.
    struct Case { int index; double angle; } twilight[] = {{1, -4}, {9, -12}, {16, -19}, {0, -3}, {-1, -12}, {17, -12}, {-50, -12}};
    for (const auto& t : twilight) {
        setTwilight(s, t.index);
        EXPECT_EQ(s.twilightAngle, t.angle) << t.index;
    }
}

}  // namespace
}  // namespace quelvor
