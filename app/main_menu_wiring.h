#pragma once
#include "app/program.h"
#include "foundation/startup.h"
#include "orbit/time_calendar.h"

namespace quelvor {

// Puts the main menu into start-up, with the satellite search, the run dispatcher,
// the clock and the command interpreter behind its dialogs. The records of the
// loaded satellite and the run live as long as the hooks; the program outlives them.
void wireMainMenu(StartupHooks& hooks, Program& program);

// A refused calendar date as plain lines on the text screen, then a wait for Enter
// (stderr would land in the middle of the drawn screen).
CalendarErrorReport calendarErrorOnScreen(Console& console);

}  // namespace quelvor
