/*
 * Propagates one satellite of an element file to the given minutes since its epoch and prints
 * position and velocity, for the `propagate` subcommand. registerPropagateCommand fills a shared
 * PropagateOptions, and its callback turns a non-zero status from runPropagate into
 * CLI::RuntimeError. runPropagate checks the format and the file, chooses the satellite, and
 * builds one Propagator for all instants. For csv or json it emits rows through RowReport, using
 * stateColumns and stateRow, which must agree on the column order. For text it collects all lines
 * in one buffer and writes it at the end.
 */
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/element_notes.h"
#include "orbit/element_set.h"
#include "orbit/propagate.h"
#include "runs/machine_report.h"

namespace quelvor {

namespace {

// minutes keeps the command line's order and duplicates; each entry is propagated and printed in
// turn.
struct PropagateOptions {
    std::string elements;
    std::string satellite;
    std::vector<double> minutes;
    // One of text, csv or json, checked by runPropagate rather than by CLI11.
    std::string format = "text";
};

// Used for a bad --format. A missing file, an unreadable file or an unmatched name returns 1.
constexpr int kExitUsage = 2;

// Order and kinds must match what stateRow pushes: four text fields, six numbers, then the decayed
// flag.
std::vector<ReportColumn> stateColumns() {
    return {{"name", ColumnKind::Text},          {"catalogue_number", ColumnKind::Text},
            {"minutes", ColumnKind::Number},     {"time_utc", ColumnKind::Text},
            {"x_km", ColumnKind::Number},        {"y_km", ColumnKind::Number},
            {"z_km", ColumnKind::Number},        {"xdot_km_s", ColumnKind::Number},
            {"ydot_km_s", ColumnKind::Number},   {"zdot_km_s", ColumnKind::Number},
            {"decayed", ColumnKind::Flag}};
}

// The numbers of the text line, to the same eight decimals; a refused instant has none.
ReportRow stateRow(const ElementSet& elements, double minutes, const OrbitState* state) {
    // The instant is the epoch plus minutes / 1440 days; for example, 720 minutes adds half a day
    // to the epoch Julian date.
    ReportRow row = {recordName(elements), recordCatalogueNumber(elements), fmt::format("{:.8f}", minutes),
                     isoTimeMillis(elements.epochJulianDate + minutes / 1440.0)};
    // Entries 0 to 2 come from positionKm and 3 to 5 from velocityKmS[k - 3]. Without a state, all
    // six stay empty.
    for (int k = 0; k < 6; ++k)
        row.push_back(state ? fmt::format("{:.8f}", k < 3 ? state->positionKm[k] : state->velocityKmS[k - 3]) : "");
    // The flag is the inverse of having a state: a refused instant reads "true".
    row.push_back(state ? "false" : "true");
    return row;
}

constexpr const char* kPropagateHelp =
    "Finds the satellite --satellite names in an element file (two-line elements, or OMM as CSV, "
    "JSON or XML): the set with that catalogue number (25544, or Alpha-5 A0001), else the set whose "
    "whole name is the text in any case, else the first set found by the rule of the Satellite "
    "dialog (the first 11 characters, any case, compared from the first occurrence of their first "
    "character in the 12-character name; an empty text takes the first set); when the text was cut "
    "or matched several sets, standard error says which set was taken. It propagates the set with "
    "SGP4 or SDP4. Prints one line per instant: the minutes since the epoch, "
    "then x y z in km and xdot ydot zdot in km/s in the element set's inertial frame (true "
    "equator, mean equinox), space separated with 8 decimals. An instant the model refuses "
    "(decayed, perigee at or below 140 km, an element set it cannot carry, or more than 1e8 "
    "minutes from the epoch) prints the minutes followed by the word decayed. A missing element "
    "file or a name that matches nothing prints one line on standard error and exits with status 1.";

// Returns the exit status instead of throwing, so the callback decides how a failure ends the
// command.
int runPropagate(const PropagateOptions& options) {
    if (options.format != "text" && options.format != "csv" && options.format != "json") {
        std::fprintf(stderr, "quelvor propagate: bad --format \"%s\": expected text, csv or json (ics is for "
                             "quelvor run --mode passes)\n", options.format.c_str());
        return kExitUsage;
    }
    // Checked first so that a missing file gets its own message, before the content is examined.
    if (!std::ifstream(options.elements).is_open()) {
        std::fprintf(stderr, "quelvor propagate: cannot open element file %s\n", options.elements.c_str());
        return 1;
    }
    // Notes about the file go to standard error with the command's prefix. A non-empty return
    // means the file cannot be used at all.
    if (const std::string error = reportElementFileProblems(std::cerr, "quelvor propagate: ", options.elements);
        !error.empty()) {
        std::cerr << "quelvor propagate: cannot read " << options.elements << ": " << error << '\n';
        return 1;
    }
    const SatelliteChoice choice = chooseSatellite(options.elements, options.satellite);
    if (!choice.found) {
        std::cerr << "quelvor propagate: no satellite matching \"" << options.satellite << "\" in "
                  << options.elements << '\n';
        return 1;
    }
    // A note appears only when the search text was cut or matched several sets, per the help text.
    if (const std::string note = satelliteChoiceNote(choice, options.satellite); !note.empty())
        std::cerr << "quelvor propagate: " << note << '\n';
    const ElementSet& elements = choice.elements;
    // Built once and reused for every instant of --minutes.
    Propagator propagator(elements);
    if (options.format != "text") {
        RowReport rows(std::cout, options.format == "csv" ? ReportFormat::Csv : ReportFormat::Json, stateColumns());
        for (const double minutes : options.minutes) {
            const Propagation p = propagator.propagate(minutes);
            // A refused instant still gets a row: passing nullptr leaves the numbers blank and
            // sets decayed.
            rows.row(stateRow(elements, minutes, p.ok() ? &p.orbit : nullptr));
        }
        rows.finish();
        // Status 1 when writing to standard output failed at any point.
        return std::cout ? 0 : 1;
    }
    // All lines are built first and written in one fwrite, and the status follows from the final
    // flush.
    std::string out;
    for (const double minutes : options.minutes) {
        const Propagation p = propagator.propagate(minutes);
        if (!p.ok()) {
            // For example, minutes -5 refused by the model prints "-5.00000000 decayed".
            out += fmt::format("{:.8f} decayed\n", minutes);
            continue;
        }
        const OrbitState& state = p.orbit;
        out += fmt::format("{:.8f} {:.8f} {:.8f} {:.8f} {:.8f} {:.8f} {:.8f}\n", minutes,
                           state.positionKm[0], state.positionKm[1], state.positionKm[2],
                           state.velocityKmS[0], state.velocityKmS[1], state.velocityKmS[2]);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

void registerPropagateCommand(CLI::App& app) {
    auto options = std::make_shared<PropagateOptions>();
    CLI::App* command = app.add_subcommand("propagate", "Propagate one satellite of an element file");
    command->footer(kPropagateHelp);
    command->add_option("--elements", options->elements, "Element file: a name line and two element lines per set, or OMM CSV, JSON or XML")
        ->required();
    command->add_option("--satellite", options->satellite, "Catalogue number, whole name, or the first letters of the name")->required();
    // "--minutes 0,60,120" yields three entries split at the commas. Each piece is validated
    // separately, before PropagateOptions sees it.
    command
        ->add_option("--minutes", options->minutes, "Minutes since the element set's epoch, comma separated")
        ->required()
        ->delimiter(',')
        ->check(CLI::Validator(
            [](std::string& text) {
                double value = 0.0;
                // lexical_cast refuses text that is not a number, and isfinite also refuses inf
                // and nan. Every propagated minute is therefore finite.
                if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
                    return std::string("not a finite number: ") + text;
                return std::string();
            },
            "NUMBER"));
    command->add_option("--format", options->format,
                        "text (default): the lines above; csv or json: the same numbers as rows with the "
                        "satellite's name, catalogue number and the instant in ISO 8601 UTC");
    command->callback([options] {
        // A non-zero status leaves through CLI::RuntimeError. Status 0 returns normally.
        const int status = runPropagate(*options);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace quelvor
