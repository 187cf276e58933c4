// The process's CPU-time clock, and the time line made of two of its readings.

#pragma once

#include <gmpxx.h>

#include <ctime>

// The time is divided by this although the function is evaluated only once. That is the
// benchmark's definition: changing it would make recorded figures incomparable.
inline constexpr double average_divisor = 10.0;

// Keeps the time as the clock gave it, so that no arithmetic falls inside a measured interval.
struct cpu_reading {
  std::timespec time;

  [[nodiscard]] mpz_class picoseconds() const;
};

// Reads the clock with one call, or throws os_call_error.
[[nodiscard]] cpu_reading cpu_time_picoseconds();

// Hands the line "AVERAGE TIME: ... SECS" to standard output.
void print_average_time(const cpu_reading& start, const cpu_reading& end);
