// The one place dates and times are formatted: dd/mm/yyyy and hh:mm:ss,
// whatever the host's regional settings.
#pragma once

#include <ctime>
#include <string>

std::string FormatDate(std::time_t when);
std::string FormatTime(std::time_t when);
// Date and time of day in minutes since the epoch of the local calendar.
double DateTimeMinutes(std::time_t when);
// The same for this moment, to the millisecond: measurements of production
// and cost restart and read within the same second.
double NowDateTimeMinutes();
