#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "CpuTime.hpp"
#include "support/process.hpp"

namespace {

using testing::MatchesRegex;

const std::string program = "fibclock";
const std::string value_line = "9227465\n";
const std::string any_time_line = "AVERAGE TIME: [0-9]+\\.[0-9]+(e-[0-9]+)? SECS";

// F(36) - 1 additions and twice as many subtractions: one whole recursion.
const std::string first_reading = "clock after 0 additions and 0 subtractions";
const std::string second_reading = "clock after 14930351 additions and 29860702 subtractions";

Environment cpu_clock(const std::vector<std::int64_t>& readings) {
  return scripted_clock(CLOCK_PROCESS_CPUTIME_ID, readings);
}

TEST(TimeLine, ShowsATenthOfTheElapsedSeconds) {
  const struct {
    cpu_reading start;
    cpu_reading end;
    std::string seconds;
  } cases[] = {
      {{{5, 7}}, {{5, 7}}, "0.0"},
      {{{1, 999'999'999}}, {{2, 0}}, "1.0e-10"},
      {{{1L << 62, 0}}, {{1L << 62, 900'000'000}}, "9.0e-2"},
      {{}, {{2, 468'013'579}}, "0.2468013579"},
      {{}, {{4, 123'456'789}}, "0.41234567889999996"},  // 0.4123456789 with a single division.
      // Picoseconds are rounded to a double within 64 bits, and truncated beyond them.
      {{}, {{4'611'686, 18'427'393}}, "461168.6018427393"},
      {{}, {{9'223'372, 36'854'777}}, "922337.2036854776"},
  };
  for (const auto& [start, end, seconds] : cases) {
    const Descriptor file = file_holding("");
    {
      const RedirectedOutput redirected{file};
      print_average_time(start, end);
    }
    EXPECT_EQ(contents(file), "AVERAGE TIME: " + seconds + " SECS\n");
  }
}

TEST(Fibclock, PrintsTheValueAndTheTimeBetweenItsTwoReadings) {
  EXPECT_EQ(run({.program = program, .environment = cpu_clock({900'000'000, 3'400'000'000})}),
            Outcome{.out = value_line + "AVERAGE TIME: 0.25 SECS\n"});
}

TEST(Fibclock, TimesOneWholeRecursionAndHoldsItsLinesBackFromAFile) {
  const Outcome outcome = run({.program = program, .environment = preload(CALL_TRACE)});
  EXPECT_THAT(outcome.out, MatchesRegex(first_reading + "\n" + second_reading + "\n" + value_line +
                                        any_time_line + "\n"));
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

TEST(Fibclock, ShowsTheValueOnATerminalBeforeTheSecondReading) {
  const Terminal terminal;
  ASSERT_EQ(
      run({.program = program, .environment = preload(CALL_TRACE), .out = &terminal.device()}),
      Outcome{});
  EXPECT_THAT(terminal.read_through("SECS\r\n"),
              MatchesRegex(first_reading + "\r\n9227465\r\n" + second_reading + "\r\n" +
                           any_time_line + "\r\n"));
}

TEST(Fibclock, ReportsAFailedFirstReadingUnderTheNameItWasStartedAs) {
  const struct {
    const char* started_as;
    std::string name;
  } cases[] = {{"fibclock", "fibclock"}, {"some/where/alias", "alias"}, {"", ""}};
  for (const auto& [started_as, name] : cases) {
    EXPECT_EQ(
        run({.program = program, .environment = cpu_clock({-EINVAL}), .started_as = started_as}),
        (Outcome{.err = name + ": clock_gettime: invalid argument (Invalid argument)\n",
                 .status = 1}));
  }
}

TEST(Fibclock, DeliversTheValueBeforeReportingAFailedSecondReading) {
  const Descriptor file = file_holding("");
  EXPECT_EQ(
      run({.program = program, .environment = cpu_clock({0, -EFAULT}), .out = &file, .err = &file}),
      Outcome{.status = 1});
  EXPECT_EQ(contents(file), value_line + "fibclock: clock_gettime: failed (Bad address)\n");
}

TEST(Fibclock, ReportsLostOutputUnlessTheReaderHasGone) {
  const std::string report = "fibclock: <stdout>: commitBuffer: ";
  const struct {
    Descriptor out;
    Outcome outcome;
  } cases[] = {
      {full_device(),
       {.err = report + "resource exhausted (No space left on device)\n", .status = 1}},
      {closed_stream(), {.err = report + "invalid argument (Bad file descriptor)\n", .status = 1}},
      {pipe_without_reader(), {}},
  };
  for (const auto& [out, outcome] : cases) {
    EXPECT_EQ(run({.program = program, .out = &out}), outcome);
  }
}

TEST(Fibclock, StopsAtOnceIfATerminalRefusesTheValue) {
  const Terminal terminal;
  const Descriptor out = terminal.read_only_device();
  // The script has no second reading, so going on would abort the program.
  EXPECT_EQ(run({.program = program, .environment = cpu_clock({0}), .out = &out}),
            (Outcome{.err = "fibclock: <stdout>: commitBuffer: invalid argument "
                            "(Bad file descriptor)\n",
                     .status = 1}));
}

}  // namespace
