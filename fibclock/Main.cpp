// Times one evaluation of the naive Fibonacci recursion on the process's CPU-time clock.

#include <gmpxx.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "CpuTime.hpp"
#include "FibanocciFunc.hpp"
#include "StandardOutput.hpp"

namespace {

constexpr int benchmark_argument = 35;

// 1.0, 2.0, ... up to average_divisor, each produced when it is asked for.
class one_to_ten {
 public:
  std::optional<double> next() {
    const double element = 1.0 + counter_;
    if (element > limit) return std::nullopt;
    counter_ += 1.0;
    return element;
  }

 private:
  static constexpr double limit = average_divisor + 0.5;
  double counter_ = 0.0;
};

const mpz_class& shared_result() {
  static const mpz_class result = recursion_quib(benchmark_argument);
  return result;
}

// The one shared result again for each element of one_to_ten, and null after the last.
class result_sequence {
 public:
  const mpz_class* next() { return elements_.next() ? &shared_result() : nullptr; }

 private:
  one_to_ten elements_;
};

void evaluate_and_print_value() {
  standard_output::set_up();
  const mpz_class& value = *result_sequence{}.next();
  standard_output::put_line(value.get_str());
}

// A write to a pipe whose reader has gone then fails, instead of killing the process.
[[gnu::constructor]] void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace

int main() {
  try {
    const cpu_reading start = cpu_time_picoseconds();
    evaluate_and_print_value();
    const cpu_reading end = cpu_time_picoseconds();

    print_average_time(start, end);
    standard_output::flush();
    return EXIT_SUCCESS;
  } catch (const std::exception& failure) {
    std::fflush(stdout);  // A value line that is still buffered belongs before the report.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, failure.what());
    return EXIT_FAILURE;
  }
}
