#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include "support/process.hpp"

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using testing::MatchesRegex;

const std::string prompt = "Enter a number: ";

// Every test holds for the program under both of its names.
class Tally : public testing::TestWithParam<std::string> {
 protected:
  static Outcome refusal(const std::string& message) {
    return {.out = prompt, .err = GetParam() + ": " + message + "\n", .status = 1};
  }
};

INSTANTIATE_TEST_SUITE_P(, Tally, testing::Values("tallyloop", "tallytwin"),
                         [](const auto& instance) { return instance.param; });

TEST_P(Tally, PrintsTheSquareOfTheLeadingNumber) {
  const struct {
    const char* input;
    const char* line;
  } cases[] = {
      {"7\n", "The square of 7 is: 49 \n"},
      {"0", "The square of 0 is: 0 \n"},
      {"-3", "The square of -3 is: 0 \n"},
      {"-2147483648", "The square of -2147483648 is: 0 \n"},
      {"\n \t\n  +12abc", "The square of 12 is: 144 \n"},
      {"000000000000000000000000010", "The square of 10 is: 100 \n"},
      {"3.9", "The square of 3 is: 9 \n"},
      {"0x1A", "The square of 0 is: 0 \n"},
  };
  for (const auto& [input, line] : cases) {
    SCOPED_TRACE(input);
    const Outcome outcome = run({.program = GetParam(), .input = input});
    EXPECT_THAT(outcome.out,
                MatchesRegex(prompt + line + "Time to calculate: [0-9]+\\.[0-9]{6} seconds \n"));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
  }
}

TEST_P(Tally, RefusesWhatItCannotCount) {
  const std::string unreadable = "no number was read: enter a whole number, such as 1000";
  const std::string out_of_range =
      "the number is out of range: enter one from -2147483648 to 46340";
  const std::string too_large =
      " is too large: the largest number whose square can be counted is 46340";
  const struct {
    const char* input;
    std::string message;
  } cases[] = {
      {"", unreadable},
      {"seven\n", unreadable},
      {"-\n", unreadable},
      {"2147483648", out_of_range},
      {"-2147483649", out_of_range},
      {"4294967303", out_of_range},            // 2^32 + 7
      {"18446744073709551623", out_of_range},  // 2^64 + 7
      {"46341", "46341" + too_large},
      {"2147483647", "2147483647" + too_large},
  };
  for (const auto& [input, message] : cases) {
    EXPECT_EQ(run({.program = GetParam(), .input = input}), refusal(message)) << input;
  }
}

TEST_P(Tally, AcceptsTheLargestNumberWhoseSquareFits) {
  // All the trials would take minutes, so a broken clock stops the run after the first.
  EXPECT_EQ(run({.program = GetParam(),
                 .input = "46340",
                 .environment = scripted_clock(CLOCK_PROCESS_CPUTIME_ID, {0, -EINVAL})}),
            refusal("the processor clock is unavailable"));
}

TEST_P(Tally, ReportsAfterThePromptUnderTheNameItWasStartedAs) {
  const Descriptor file = file_holding("");
  run({.program = GetParam(), .started_as = "some/where/alias", .out = &file, .err = &file});
  EXPECT_THAT(contents(file), testing::StartsWith(prompt + "alias: "));
}

TEST_P(Tally, AveragesTheSecondsOfAHundredTrialsInOrder) {
  const struct {
    microseconds first_half;
    microseconds second_half;
    const char* mean;
  } cases[] = {
      {0us, 0us, "0.000000"},
      {250ms, 250ms, "0.250000"},
      {590123us, 590123us, "0.590123"},  // Summing in a float would give 0.590122.
      {100s, 51s, "75.500000"},
      {3us, 2us, "0.000002"},  // Summing whole ticks would give 0.000003.
  };
  for (const auto& [first_half, second_half, mean] : cases) {
    std::vector durations(50, first_half);
    durations.resize(100, second_half);
    const Environment clock = scripted_clock(CLOCK_PROCESS_CPUTIME_ID, trial_readings(durations));
    EXPECT_EQ(run({.program = GetParam(), .input = "0", .environment = clock}),
              Outcome{.out = prompt + "The square of 0 is: 0 \nTime to calculate: " + mean +
                             " seconds \n"});
  }
}

TEST_P(Tally, GivesNoResultIfAnyClockReadingIsUnavailable) {
  for (const std::size_t broken : {0U, 1U, 198U, 199U}) {
    std::vector readings = trial_readings(std::vector(100, 1us));
    readings.at(broken) = -EINVAL;
    EXPECT_EQ(run({.program = GetParam(),
                   .input = "7",
                   .environment = scripted_clock(CLOCK_PROCESS_CPUTIME_ID, readings)}),
              refusal("the processor clock is unavailable"))
        << "reading " << broken;
  }
}

TEST_P(Tally, TakesEveryStepBetweenTheReadings) {
  const Outcome outcome = run({.program = GetParam(), .input = "3000"});
  EXPECT_GE(number_after("Time to calculate: ", outcome.out), least_seconds_to_count(3000 * 3000));
}

TEST_P(Tally, ReportsLostOutputUnlessTheReaderHasGone) {
  const std::string report = GetParam() + ": cannot write to standard output: ";
  const Terminal terminal;
  const struct {
    Descriptor out;
    Outcome outcome;
  } cases[] = {
      {full_device(), {.err = report + "No space left on device\n", .status = 1}},
      {closed_stream(), {.err = report + "Bad file descriptor\n", .status = 1}},
      {terminal.read_only_device(), {.err = report + "Bad file descriptor\n", .status = 1}},
      {pipe_without_reader(), {.status = -SIGPIPE}},
  };
  for (const auto& [out, outcome] : cases) {
    EXPECT_EQ(run({.program = GetParam(), .input = "7", .out = &out}), outcome);
  }
}

TEST_P(Tally, ShowsThePromptOnATerminalBeforeItWaits) {
  const Terminal terminal;
  Process process{{.program = GetParam(), .in = &terminal.device(), .out = &terminal.device()}};
  EXPECT_EQ(terminal.read_through(prompt), prompt);
  terminal.type("7\n");
  EXPECT_EQ(terminal.read_through(" \r\n"), "7\r\nThe square of 7 is: 49 \r\n");
  EXPECT_EQ(process.wait(), Outcome{});
}

}  // namespace
