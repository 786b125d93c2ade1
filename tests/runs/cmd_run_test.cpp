// `quelvor run` as a user meets it: the program itself, run in a scratch directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using quelvor::testing::readWholeFile;

using quelvor::testing::splitLines;
using Result = quelvor::testing::ProgramRun;

// Each test gets a new scratch directory holding the Mir sample as NASA819.TXT. Runs that give no
// --elements, such as kMirRun, take MIR from it.
class CommandRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = quelvor::testing::freshTestDirectory("quelvor_cmd");
        // The sample element file the program writes on its first start.
        fs::copy_file(std::string(QUELVOR_TEST_DATA_DIR) + "/run_mir.tle", dir_ / "NASA819.TXT");
    }
    // Removes the directory together with every file the runs wrote in it, such as SAT.000 or
    // QUELVOR.000.
    void TearDown() override { fs::remove_all(dir_); }
    // Puts the word "run" in front, so each test passes only the options of that command; the
    // result carries the exit status, standard output and standard error.
    Result run(const std::string& arguments) { return quelvor::testing::runProgram(dir_, "run " + arguments); }
    fs::path dir_;
};

// There is no --output here. On its own this run writes a numbered file and prints that file's
// name; tests append " --output -" when they want the table on standard output.
constexpr const char* kMirRun =
    "--mode tabular --satellite MIR --start 1991-03-07T20:09:00 --length 00:00:10:00 --passes all";

// ---- an independent look at Mir: a Keplerian ellipse from the mean elements, with its
// own sidereal time, ellipsoid and station geometry (none of the program's code).
struct Geodetic {
    // Latitude and longitude are in degrees, because geodetic() divides its radians by kDeg. The
    // height is in km above the kF ellipsoid.
    double latitude, longitude, altitudeKm;
};
struct Look {
    // Azimuth is in degrees clockwise from north in [0, 360), elevation is in degrees above the
    // local horizontal, and range is the straight distance in km.
    double azimuth, elevation, rangeKm;
};

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kMu = 398600.8;      // km^3/s^2
constexpr double kRe = 6378.135;      // km
// Flattening of the ellipsoid shared by geodetic() and lookFrom(); both square the eccentricity as
// e2 = f(2 - f).
constexpr double kF = 1.0 / 298.26;

// Minutes after the epoch (1991 day 66.83991262) of 7 March 1991, hh:mm:00 UTC.
double minutesAfterEpoch(int hour, int minute) { return (66.0 + (hour * 60 + minute) / 1440.0 - 66.83991262) * 1440.0; }

// Fills r with the inertial position in km at a given number of minutes after the epoch. The
// semi-major axis comes from the mean motion by Kepler's third law: 15.62090553 rev/day is about
// 0.0011360 rad/s, which gives a ≈ 6760 km. The mean anomaly advances linearly, with no drag or
// oblateness.
void twoBodyPosition(double minutes, double r[3]) {
    const double n = 15.62090553 * 2.0 * kPi / 86400.0;  // rad/s
    const double a = std::cbrt(kMu / (n * n));
    const double e = 0.0016936, i = 51.6076 * kDeg, node = 81.1752 * kDeg, w = 33.4172 * kDeg;
    const double m = 326.7419 * kDeg + n * minutes * 60.0;
    double ecc = m;
    // Newton's method for E - e sin E = M, starting from E = M. With e ≈ 0.0017 it settles in a
    // few passes, so the twenty passes are ample.
    for (int k = 0; k < 20; ++k) ecc -= (ecc - e * std::sin(ecc) - m) / (1.0 - e * std::cos(ecc));
    // Perifocal coordinates: x points toward perigee and y lies 90 degrees ahead of it in the
    // orbit plane.
    const double xp = a * (std::cos(ecc) - e), yp = a * std::sqrt(1.0 - e * e) * std::sin(ecc);
    const double cw = std::cos(w), sw = std::sin(w), cn = std::cos(node), sn = std::sin(node), ci = std::cos(i),
                 si = std::sin(i);
    // The perifocal vector is turned by the argument of perigee, the inclination and the node. The
    // z row has no node terms because the node turns about z.
    r[0] = (cn * cw - sn * sw * ci) * xp + (-cn * sw - sn * cw * ci) * yp;
    r[1] = (sn * cw + cn * sw * ci) * xp + (-sn * sw + cn * cw * ci) * yp;
    r[2] = (sw * si) * xp + (cw * si) * yp;
}

// Greenwich mean sidereal time (IAU 1982) at a Julian date, radians.
double gmst(double julianDate) {
    // Julian centuries since JD 2451545.0, the epoch J2000.0.
    const double t = (julianDate - 2451545.0) / 36525.0;
    // Seconds of sidereal time: 876600 hours of whole turns per century plus the 8640184.812866 s
    // drift, and the quadratic term.
    const double seconds = 67310.54841 + (876600.0 * 3600.0 + 8640184.812866) * t + 0.093104 * t * t;
    // The inner fmod folds the value to one day. Dividing by 240 turns seconds of time into
    // degrees, since 86400 s is 360 degrees. Adding 2π and taking fmod again brings a negative
    // angle into [0, 2π).
    return std::fmod(std::fmod(seconds, 86400.0) / 240.0 * kDeg + 2.0 * kPi, 2.0 * kPi);
}

// Turns the inertial vector about z by -theta into the Earth-fixed frame; the z component is
// unchanged.
void toEarthFixed(const double r[3], double theta, double out[3]) {
    out[0] = std::cos(theta) * r[0] + std::sin(theta) * r[1];
    out[1] = -std::sin(theta) * r[0] + std::cos(theta) * r[1];
    out[2] = r[2];
}

// Finds latitude by iteration. It starts from the geocentric angle atan2(z, p), and each pass
// recomputes the prime-vertical radius n, then the height h, then the latitude. For a point at x =
// {6760, 0, 0}, lat stays 0, n = kRe and h = 381.865 km.
Geodetic geodetic(const double x[3]) {
    const double e2 = kF * (2.0 - kF), p = std::hypot(x[0], x[1]);
    double lat = std::atan2(x[2], p), h = 0.0;
    for (int k = 0; k < 10; ++k) {
        const double n = kRe / std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
        h = p / std::cos(lat) - n;
        lat = std::atan2(x[2], p * (1.0 - e2 * n / (n + h)));
    }
    return {lat / kDeg, std::atan2(x[1], x[0]) / kDeg, h};
}

// The station's own ellipsoid position, with its height, is taken from the satellite. The
// difference vector is then projected onto the local east, north and up axes.
Look lookFrom(double latDeg, double lonDeg, double altKm, const double x[3]) {
    const double e2 = kF * (2.0 - kF), lat = latDeg * kDeg, lon = lonDeg * kDeg;
    const double n = kRe / std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
    // The z term uses n(1 - e2) because the ellipsoid's normal meets the axis away from its
    // centre.
    const double s[3] = {(n + altKm) * std::cos(lat) * std::cos(lon), (n + altKm) * std::cos(lat) * std::sin(lon),
                         (n * (1.0 - e2) + altKm) * std::sin(lat)};
    const double d[3] = {x[0] - s[0], x[1] - s[1], x[2] - s[2]};
    const double east = -std::sin(lon) * d[0] + std::cos(lon) * d[1];
    const double north = -std::sin(lat) * std::cos(lon) * d[0] - std::sin(lat) * std::sin(lon) * d[1] + std::cos(lat) * d[2];
    const double up = std::cos(lat) * std::cos(lon) * d[0] + std::cos(lat) * std::sin(lon) * d[1] + std::sin(lat) * d[2];
    const double range = std::sqrt(east * east + north * north + up * up);
    // atan2(east, north) measures clockwise from north. Values from west of north come out
    // negative and are moved into [0, 360).
    double az = std::atan2(east, north) / kDeg;
    if (az < 0) az += 360.0;
    return {az, std::asin(up / range) / kDeg, range};
}

// Each table row is checked against the independent ellipse: ground position and height, range,
// and the station's azimuth and elevation.
TEST_F(CommandRun, MirTableAgreesWithAnIndependentEllipse) {
    const Result r = run(std::string(kMirRun) + " --output -");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = splitLines(r.out);
    std::vector<std::string> steps;
    for (const std::string& line : lines)
        if (line.rfind(" Thr  07Mar91", 0) == 0) steps.push_back(line);
    ASSERT_EQ(steps.size(), 9u);

    double worstPosition = 0.0, worstRange = 0.0, worstAngle = 0.0;
    for (const std::string& line : steps) {
        // These are fixed column offsets for time, azimuth, elevation, range, latitude, longitude
        // and altitude. Any change to the table layout shifts them, and the parse fails or reads
        // the wrong figures.
        const int hour = std::stoi(line.substr(15, 2)), minute = std::stoi(line.substr(18, 2));
        const double az = std::stod(line.substr(26, 7)), el = std::stod(line.substr(35, 6)),
                     range = std::stod(line.substr(43, 8)), lat = std::stod(line.substr(53, 6)),
                     lon = std::stod(line.substr(61, 7)), alt = std::stod(line.substr(70, 5));
        double r3[3], x[3];
        twoBodyPosition(minutesAfterEpoch(hour, minute), r3);
        // The time of day is added to midnight's Julian date. For example, 20:09 is 1209/1440 =
        // 0.839583 day, giving JD 2448323.339583.
        const double jd = 2448322.5 + (hour * 60 + minute) / 1440.0;  // 1991-03-07 0h UTC is JD 2448322.5
        toEarthFixed(r3, gmst(jd), x);
        const Geodetic g = geodetic(x);
        // The coordinates the table's look angles are compared against: west longitude is negative
        // and altitude is in km.
        const Look look = lookFrom(34.7317, -86.5967, 0.2286, x);
        // Along the ground a degree of latitude is 111 km; of longitude, 111 km times cos(lat).
        const double ground = std::hypot((lat - g.latitude) * 111.0,
                                         std::remainder(lon - g.longitude, 360.0) * 111.0 * std::cos(lat * kDeg));
        worstPosition = std::max(worstPosition, std::hypot(ground, alt - g.altitudeKm));
        worstRange = std::max(worstRange, std::fabs(range - look.rangeKm));
        // The worst angle is only printed; the per-row half-degree checks below are what fail the
        // test.
        worstAngle = std::max({worstAngle, std::fabs(az - look.azimuth), std::fabs(el - look.elevation)});
        EXPECT_NEAR(az, look.azimuth, 0.5) << line;
        EXPECT_NEAR(el, look.elevation, 0.5) << line;
    }
    // sgp4's short-period terms and mean-to-osculating differences are tens of km at most.
    EXPECT_LT(worstPosition, 20.0);
    EXPECT_LT(worstRange, 20.0);
    // Prints the margins, so a passing run still shows how close the agreement was.
    std::printf("largest difference from the two-body ellipse: %.1f km in position, %.1f km in range, "
                "%.2f degrees in azimuth or elevation\n",
                worstPosition, worstRange, worstAngle);
}

TEST_F(CommandRun, NumberedFileHoldsWhatStandardOutputShows) {
    const Result toStdout = run(std::string(kMirRun) + " --output -");
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    const Result toFile = run(kMirRun);
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    // Without --output, the program writes SAT.000 and prints only its name; the file holds
    // exactly what standard output showed.
    EXPECT_EQ(toFile.out, "SAT.000\n");
    EXPECT_EQ(readWholeFile(dir_ / "SAT.000"), toStdout.out);
    // A further run takes the next free number and leaves SAT.000 in place.
    EXPECT_EQ(run(kMirRun).out, "SAT.001\n");
    // The command line never writes the defaults file.
    EXPECT_FALSE(fs::exists(dir_ / "QUELVOR.DEF"));
}

TEST_F(CommandRun, SettingsComeFromTheDefaultsFileAndOptionsOverride) {
    std::vector<std::string> defaults = splitLines(readWholeFile(std::string(QUELVOR_TEST_DATA_DIR) + "/batch_user30.def"));
    char station[80];
    // Built in the defaults file's fixed layout: a left-justified name 20 wide, then numeric
    // fields. 283.16 east is the same 76.84 west used in the station database line further down.
    std::snprintf(station, sizeof station, " %-20s %12.7f %12.7f %9.2f %3d", "Greenbelt,MD", 38.99, 283.16, 50.0, -5);
    defaults[1] = station;
    {
        // This block closes the stream, so the file is complete before it is read back and before
        // the program runs.
        std::ofstream out(dir_ / "QUELVOR.DEF");
        for (const std::string& line : defaults) out << line << '\n';
    }
    // Snapshot of the defaults file, so the check at the end can show that no command-line run
    // rewrote it.
    const std::string before = readWholeFile(dir_ / "QUELVOR.DEF");
    // The station of the file; the satellite MIR named in it is found without --satellite.
    Result r = run("--mode tabular --start 1991-03-07T20:09:00 --length 00:00:02:00 --passes all --output -");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Tracking Station:  Greenbelt,MD"), std::string::npos) << r.out;
    // West longitudes are negative on the command line.
    const Result west =
        run("--mode tabular --lat 51.5 --lon -0.1 --alt 20 --utc-offset 0 --start 1991-03-07T20:09:00 "
            "--length 00:00:02:00 --passes all --visibility ham --frequency 437000000 --output -");
    ASSERT_EQ(west.status, 0) << west.err;
    EXPECT_NE(west.out.find("Phs Dopp"), std::string::npos);
    // A different station, plus ham visibility with a frequency, which adds the phase and Doppler
    // columns, so the table must differ from the file-station run.
    EXPECT_NE(west.out, r.out);
    // A station given by coordinates is named by them, not by the file's place.
    EXPECT_NE(west.out.find("Tracking Station:  51.5000N 0.1000W"), std::string::npos) << west.out;
    EXPECT_EQ(readWholeFile(dir_ / "QUELVOR.DEF"), before);
}

TEST_F(CommandRun, StationByNameFromTheStationDatabase) {
    // The database of the current directory comes before the one the program ships.
    std::ofstream(dir_ / "QUELVOR.CTY") << "'Greenbelt,MD' -76.84 38.99 50\n"
                                           "'Moscow,RU' 37.6156 55.7522 144\n";
    const std::string span = " --start 1991-03-07T20:09:00 --length 00:00:02:00 --passes all --output -";
    // Lower-case "moscow" finds 'Moscow,RU', and the header shows the name in capitals.
    const Result named = run("--mode tabular --station moscow" + span);
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("Tracking Station:  MOSCOW,RU"), std::string::npos) << named.out;
    // The same place by its coordinates gives the same figures under another name.
    const Result byCoordinates = run("--mode tabular --lat 55.7522 --lon 37.6156 --alt 144" + span);
    ASSERT_EQ(byCoordinates.status, 0) << byCoordinates.err;
    // body cuts the header, which names the station, and compares only the rows from the first
    // dated line on.
    auto body = [](const std::string& text) { return text.substr(text.find(" Thr  07Mar91")); };
    EXPECT_EQ(body(named.out), body(byCoordinates.out));
    // --alt changes the found place.
    const Result higher = run("--mode tabular --station moscow --alt 3000" + span);
    ASSERT_EQ(higher.status, 0) << higher.err;
    EXPECT_NE(higher.out.find("MOSCOW,RU"), std::string::npos);
    EXPECT_NE(body(higher.out), body(named.out));

    const Result missing = run("--mode tabular --station atlantis" + span);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no place matching \"atlantis\""), std::string::npos) << missing.err;
}

TEST_F(CommandRun, BatchOfUserSatellites) {
    fs::copy_file(std::string(QUELVOR_TEST_DATA_DIR) + "/catalogue-1000.tle", dir_ / "catalogue.tle");
    // The defaults file holds the user's list of satellites, which --select user takes from the
    // catalogue.
    std::ofstream(dir_ / "QUELVOR.DEF") << readWholeFile(std::string(QUELVOR_TEST_DATA_DIR) + "/batch_user30.def");
    const Result r = run("--mode batch --elements catalogue.tle --select user --start 2022-06-16T00:00:00 "
                         "--length 00:00:02:00 --passes all");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "QUELVOR.000\n");
    const std::vector<std::string> lines = splitLines(readWholeFile(dir_ / "QUELVOR.000"));
    // The output file has 15 header lines, then one line per selected satellite found (24 here).
    ASSERT_EQ(lines.size(), 15u + 24u);
    // Names are padded to a fixed 12-column field.
    EXPECT_EQ(lines[15].substr(0, 13), " ECHOSTAR 14 ");
    EXPECT_EQ(lines.back().substr(0, 13), " THOR 5      ");
}

TEST_F(CommandRun, ErrorsGiveOneLineAndTheirExitStatus) {
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"--mode tabular --elements missing.tle", 2, "cannot open the element file"},
        {"--mode tabular --satellite NOSUCH", 2, "no satellite matching"},
        {"--mode tabular --start 2026-02-30T00:00:00", 2, "bad --start"},
        {"--mode tabular --start 2026-01-01", 2, "bad --start"},
        {"--mode tabular --length 1:00", 2, "bad --length"},
        {"--mode tabular --length 00:00:00:00 --start 2026-01-01T00:00:00", 2, "the start is not before the stop"},
        {"--mode tabular --step 0", 2, "--step"},
        {"--mode tabular --lat 95", 2, "--lat"},
        {"--mode batch --elements empty.tle --start 2026-01-01T00:00:00", 4, "NOT compatible"},
        {"--satellite MIR", 2, "--mode is required"},
        {"--mode orbit", 2, "bad --mode"},
        {"--mode tabular --visibility radar", 2, "bad --visibility"},
        {"--mode tabular --lat north", 2, "bad --lat"},
        {"--mode tabular --utc-offset 5.5", 2, "--utc-offset"},
        {"--mode tabular --sattelite MIR", 2, "unexpected argument"},
    };
    // An empty element file opens fine, so the batch case reaches the compatibility check and
    // exits 4 rather than 2.
    std::ofstream(dir_ / "empty.tle") << "";
    for (const Case& c : cases) {
        const Result r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << ": " << r.err;
        // Exactly one newline means one error line and nothing else on standard error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.arguments << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << ": " << r.err;
    }
    // A re-entry shows the fixed message's two lines, then the one-line error.
    fs::copy_file(std::string(QUELVOR_TEST_DATA_DIR) + "/run_decaying.tle", dir_ / "decay.tle");
    // The decaying set stops the table with status 5. Only the presence of the re-entry text is
    // checked, not its line count.
    const Result decay = run("--mode tabular --elements decay.tle --satellite DEC --start 1991-03-07T20:09:00 --output -");
    EXPECT_EQ(decay.status, 5);
    EXPECT_NE(decay.err.find("Re-Entry is Imminent"), std::string::npos) << decay.err;
}

// Every usage error of the command line, whether the option parser or a command finds it,
// exits 2 with its message; an unknown command never starts the interactive program.
TEST_F(CommandRun, UsageErrorsExitTwoAndUnknownCommandsSaySo) {
    struct Case {
        const char* arguments;
        int status;
        const char* says;
    } cases[] = {
        {"orbit show", 2, "unknown command or option \"orbit\"; the commands are run, propagate, elements"},
        {"elements", 2, "A subcommand is required"},
        {"--no-such-option", 2, "unknown command or option \"--no-such-option\""},
        {"run --mode tabular --mode batch", 2, "--mode"},
        {"propagate --minutes", 2, "--minutes"},
        {"run --help", 0, ""},
    };
    for (const Case& c : cases) {
        // runProgram is called directly, without the "run" prefix, so the command word itself is
        // what is parsed.
        const quelvor::testing::ProgramRun r = quelvor::testing::runProgram(dir_, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << ": " << r.err;
        // The interactive program's closing text must not appear, which shows that none of these
        // arguments started it.
        EXPECT_EQ(r.out.find("Thank you for using QUELVOR"), std::string::npos) << c.arguments;
    }
}

}  // namespace
