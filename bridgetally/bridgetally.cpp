// Squares a number by counting, with an embedded Python interpreter to read the number, tell the
// time and average the trials. Every Python object is released straight after its last use.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "printing.hpp"
#include "python_bridge.hpp"

namespace {

constexpr std::int64_t trial_count = 100;
constexpr std::int64_t seconds_modulus = 60;

struct measurement {
  std::int64_t count = 0;
  py_ref duration;
};

// The bridge reports an arithmetic method that raised only by leaving its result empty.
void check_arithmetic(const py_ref& result) {
  if (!result) python_runtime::throw_python_exception_if_error_state();
}

py_ref calculate(const py_ref& left, const char* method, const py_ref& right) {
  py_ref result = left._call_single_arg_method(method, right);
  check_arithmetic(result);
  return result;
}

py_ref read_number(py_ref builtins) {
  const py_ref line =
      builtins.__getattr__("input").__call__(python_runtime::toPython("Enter a number: "));
  const py_ref int_type = last_use(builtins).__getattr__("int");
  return int_type.__call__(line);
}

py_ref time_stamp(const py_ref& datetime) {
  const py_ref now = datetime.__getattr__("datetime").__getattr__("now");
  return now.__call__();
}

py_ref zero_duration(const py_ref& datetime) {
  const py_ref baseline = time_stamp(datetime);
  return calculate(baseline, "__sub__", baseline);
}

// Converting n for every row belongs to the work that is timed. An n beyond 64 bits converts to
// -1 and leaves an error pending, which the time stamp after the count reports.
std::int64_t count_square(const py_ref& n) {
  std::int64_t count = 0;
  const std::int64_t rows = n.__index__();
  for (std::int64_t row = 0; row < rows; ++row) {
    const std::int64_t columns = n.__index__();
    for (std::int64_t column = 0; column < columns; ++column) {
      ++count;
      // The optimiser would fold this loop into one addition. This hides the value of the count
      // from it after every step, and emits no instruction.
      asm volatile("" : "+r"(count));
    }
  }
  return count;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): every Python object is a py_ref.
measurement run_trial(const py_ref& datetime, const py_ref& n) {
  const py_ref start = time_stamp(datetime);
  const std::int64_t count = count_square(n);
  const py_ref end = time_stamp(datetime);
  return {.count = count, .duration = calculate(end, "__sub__", start)};
}

// The count of the last trial, and the duration of all of them.
measurement run_trials(const py_ref& datetime, const py_ref& n) {
  measurement total{.duration = zero_duration(datetime)};
  for (std::int64_t trial = 0; trial < trial_count; ++trial) {
    const auto [count, duration] = run_trial(datetime, n);
    total.count = count;
    total.duration._call_single_arg_inplace_method("__add__", duration);
    check_arithmetic(total.duration);
  }
  return total;
}

py_ref total_seconds(py_ref duration) {
  const py_ref method = last_use(duration).__getattr__("total_seconds");
  return method.__call__();
}

std::error_code print_square(py_ref n, std::int64_t count) {
  std::string n_text = to_string(last_use(n));
  return print({"The square of ", std::move(n_text), " is: ", count});
}

std::error_code print_time(py_ref mean) {
  py_ref seconds = total_seconds(std::move(mean));
  py_ref remainder = calculate(last_use(seconds), "__mod__", py_ref{seconds_modulus});
  std::string seconds_text = to_string(last_use(remainder));
  return print({"Time to calculate: ", std::move(seconds_text), " seconds"});
}

// Returns the reason, if any of the result could not be written.
std::error_code run() {
  py_ref builtins = import_module("builtins");
  py_ref datetime = import_module("datetime");
  py_ref n = read_number(std::move(builtins));

  auto [count, sum] = run_trials(last_use(datetime), n);
  py_ref mean = calculate(last_use(sum), "__truediv__", py_ref{trial_count});

  const std::error_code square_lost = print_square(std::move(n), count);
  const std::error_code time_lost = print_time(std::move(mean));
  return square_lost ? square_lost : time_lost;
}

void report_lost_output(const std::error_code& reason) {
  std::fprintf(stderr, "bridgetally: cannot write to standard output: %s\n",
               reason.message().c_str());
}

}  // namespace

int main() {
  // The stamps are in local time, where a change to or from summer time would count as an hour.
  setenv("TZ", "UTC0", /*replace=*/1);

  try {
    if (const std::error_code lost = run()) {
      report_lost_output(lost);
      return EXIT_FAILURE;
    }
    python_runtime::_destroy_global();
    return EXIT_SUCCESS;
  } catch (const bridge_error& error) {
    const std::error_code lost =
        print({"Unhandled exception caught during execution:", error.what()});
    if (lost) report_lost_output(lost);
    return EXIT_FAILURE;
  }
}
