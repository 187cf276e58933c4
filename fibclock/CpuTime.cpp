#include "CpuTime.hpp"

#include <cerrno>

#include "DoubleText.hpp"
#include "OsCallError.hpp"
#include "StandardOutput.hpp"

namespace {

constexpr double ten_to_the(int exponent) {
  double product = 1.0;
  for (int i = 0; i < exponent; ++i) product *= 10.0;
  return product;
}

constexpr double picoseconds_per_second = ten_to_the(12);

// GMP's own conversion truncates, so it serves only where the machine's, which rounds, cannot.
double to_double(const mpz_class& value) {
  return value.fits_slong_p() ? static_cast<double>(value.get_si()) : value.get_d();
}

}  // namespace

mpz_class cpu_reading::picoseconds() const {
  return mpz_class{time.tv_sec} * 1'000'000'000'000 + mpz_class{time.tv_nsec} * 1000;
}

cpu_reading cpu_time_picoseconds() {
  cpu_reading reading{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &reading.time) == -1) {
    throw os_call_error{"clock_gettime", errno};
  }
  return reading;
}

void print_average_time(const cpu_reading& start, const cpu_reading& end) {
  // One division by 1e13 would change the last digits of some times.
  const double seconds =
      to_double(end.picoseconds() - start.picoseconds()) / picoseconds_per_second;
  const double average = seconds / average_divisor;
  standard_output::put_line("AVERAGE TIME: " + shortest_double_text(average) + " SECS");
}
