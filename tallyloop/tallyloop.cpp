// Squares a number by counting, and reports the mean processor time of a trial.

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

namespace {

constexpr std::int32_t trial_count = 100;
constexpr double ticks_per_second = CLOCKS_PER_SEC;
constexpr std::clock_t clock_unavailable = -1;

// The integer square root of the largest count.
constexpr std::int32_t largest_n = 46340;

[[noreturn]] void fail(const std::string& message) {
  std::fflush(stdout);  // A prompt that is still buffered belongs before the message.
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  std::exit(EXIT_FAILURE);
}

std::int32_t read_number() {
  // "%d" would wrap 4294967303 round to 7. The widest conversion saturates instead, so a number of
  // any length is seen to be out of range.
  long long typed = 0;
  if (std::scanf("%lld", &typed) != 1) {
    fail("no number was read: enter a whole number, such as 1000");
  }
  if (!std::in_range<std::int32_t>(typed)) {
    fail("the number is out of range: enter one from " +
         std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
         std::to_string(largest_n));
  }
  if (typed > largest_n) {
    fail(std::to_string(typed) +
         " is too large: the largest number whose square can be counted is " +
         std::to_string(largest_n));
  }
  return static_cast<std::int32_t>(typed);
}

// Makes the optimiser produce the count here and then forget its value. Emits no instruction.
void pin(std::int32_t& count) { asm volatile("" : "+r"(count)); }

void count_square(std::int32_t n, std::int32_t& count) {
  for (std::int32_t row = 0; row < n; ++row) {
    for (std::int32_t column = 0; column < n; ++column) {
      ++count;
      pin(count);  // Or both loops would be folded into n * n.
    }
  }
}

double seconds_between(std::clock_t start, std::clock_t end) {
  if (start == clock_unavailable || end == clock_unavailable) {
    fail("the processor clock is unavailable");
  }
  return static_cast<double>(end - start) / ticks_per_second;
}

}  // namespace

int main() {
  std::printf("Enter a number: ");
  const std::int32_t n = read_number();

  std::int32_t count = 0;
  std::array<double, trial_count> trial_seconds{};
  for (double& seconds : trial_seconds) {
    count = 0;
    pin(count);  // Or the reset would drift into the timed interval.

    const std::clock_t start = std::clock();
    count_square(n, count);
    const std::clock_t end = std::clock();

    seconds = seconds_between(start, end);
  }
  const double sum = std::accumulate(trial_seconds.begin(), trial_seconds.end(), 0.0);
  const double mean = sum / trial_count;

  std::printf("The square of %d is: %d \n", n, count);
  std::printf("Time to calculate: %f seconds \n", mean);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    fail(std::string{"cannot write to standard output: "} + std::strerror(errno));
  }
  return EXIT_SUCCESS;
}
