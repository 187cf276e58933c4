#include <Python.h>

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "evaluate.hpp"
#include "printing.hpp"
#include "support/process.hpp"

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;
using testing::StartsWith;

const std::string program = "bridgetally";
const std::string prompt = "Enter a number: ";
const std::string error_text = "Unhandled exception caught during execution: ";

Environment with_spies(const std::string& faulty = "") {
  return {"PYTHONPATH=" SPIES_DIR, "PYTHONDONTWRITEBYTECODE=1", "FAULTY=" + faulty};
}

// A wall clock that runs from `start` through trials of these durations.
Environment wall_clock(const std::vector<microseconds>& durations,
                       std::chrono::sys_time<std::chrono::nanoseconds> start = {}) {
  std::vector<std::int64_t> readings = trial_readings(durations);
  // The baseline; and before 3.10 the interpreter tries the clock once as it starts.
  readings.insert(readings.begin(), PY_VERSION_HEX < 0x030A0000 ? 2 : 1, 0);
  for (std::int64_t& reading : readings) reading += start.time_since_epoch().count();
  return scripted_clock(CLOCK_REALTIME, readings);
}

// Waits on the program's processor time, which does not depend on how busy the machine is.
void wait_until_counting(const Process& process) {
  clockid_t clock = 0;
  ASSERT_EQ(clock_getcpuclockid(process.pid(), &clock), 0);
  siginfo_t ended{};
  for (timespec used{}; used.tv_sec < 1; std::this_thread::sleep_for(10ms)) {
    checked(waitid(P_PID, static_cast<id_t>(process.pid()), &ended, WEXITED | WNOHANG | WNOWAIT));
    ASSERT_EQ(ended.si_pid, 0) << "the program has ended";
    checked(clock_gettime(clock, &used));
  }
}

TEST(Bridgetally, PrintsTheSquareOfWhatPythonReadsAsANumber) {
  const struct {
    const char* input;
    const char* line;
  } cases[] = {
      {"7\n", "The square of  7  is:  49\n"},
      {"0", "The square of  0  is:  0\n"},
      {"-3\n", "The square of  -3  is:  0\n"},
      {"  +001_2 \nrest\n", "The square of  12  is:  144\n"},
      {"-9223372036854775808\n", "The square of  -9223372036854775808  is:  0\n"},
  };
  for (const auto& [input, line] : cases) {
    SCOPED_TRACE(input);
    const Outcome outcome = run({.program = program, .input = input});
    EXPECT_THAT(outcome.out,
                MatchesRegex(prompt + line + "Time to calculate:  [0-9][0-9.e-]+  seconds\n"));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
  }
}

TEST(Bridgetally, BadInputGivesTheErrorLineAlone) {
  const struct {
    const char* input;
    const char* message;
  } cases[] = {
      {"seven\n", "invalid literal for int() with base 10: 'seven'"},
      {"3.9\n", "invalid literal for int() with base 10: '3.9'"},
      {"\n7\n", "invalid literal for int() with base 10: ''"},
      {"", "EOF when reading a line"},
      {"9223372036854775808\n", "Python int too large to convert to C long"},
      {"-9223372036854775809\n", "Python int too large to convert to C long"},
  };
  for (const auto& [input, message] : cases) {
    EXPECT_EQ(run({.program = program, .input = input}),
              (Outcome{.out = prompt + error_text + message + "\n", .status = 1}));
  }
}

TEST(Bridgetally, RoundsTheMeanToAMicrosecondAndTakesItModuloAMinute) {
  const struct {
    microseconds sum;
    const char* seconds;
  } cases[] = {
      {0us, "0.0"},           {150us, "2e-06"}, {250us, "2e-06"}, {251us, "3e-06"},
      {123400us, "0.001234"}, {6000s, "0.0"},   {7550s, "15.5"},
  };
  for (const auto& [sum, seconds] : cases) {
    std::vector durations(99, sum / 100);
    durations.push_back(sum / 100 + sum % 100);
    EXPECT_EQ(run({.program = program, .input = "2\n", .environment = wall_clock(durations)}),
              Outcome{.out = prompt + "The square of  2  is:  4\nTime to calculate:  " + seconds +
                             "  seconds\n"});
  }
}

TEST(Bridgetally, AChangeToOrFromSummerTimeLeavesTheMeanAlone) {
  for (const std::chrono::sys_days day : {2026y / 3 / 29, 2026y / 10 / 25}) {
    // The zone changes at 01:00 UTC, which falls within the first trial.
    Environment environment = wall_clock(std::vector<microseconds>(100, 5s), day + 1h - 3s);
    environment.emplace_back("TZ=CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(
        run({.program = program, .input = "2\n", .environment = environment}),
        Outcome{.out = prompt + "The square of  2  is:  4\nTime to calculate:  5.0  seconds\n"});
  }
}

TEST(Bridgetally, TakesEveryStepBetweenTheStamps) {
  const Outcome outcome = run({.program = program, .input = "5000\n"});
  EXPECT_GE(number_after("Time to calculate: ", outcome.out), least_seconds_to_count(5000 * 5000));
}

TEST(Bridgetally, LooksUpConvertsAndReleasesInOrder) {
  const std::string stamp = "module.datetime datetime.now ~datetime now() ~now ";
  const std::string subtraction = "stamp.__sub__ __sub__(stamp) ~__sub__ ~stamp ";
  const std::string trial = stamp + "index(n) index(n) index(n) " + stamp + subtraction +
                            "~stamp duration.__add__ ~duration __add__(duration) ~__add__ "
                            "~duration ";

  std::string events =
      "builtins.input input('Enter a number: ') ~input builtins.int int(line) ~int ~line ";
  events += stamp + subtraction;
  for (int i = 0; i < 100; ++i) events += trial;
  events +=
      "duration.__truediv__ __truediv__(100) ~__truediv__ ~duration str(n) ~n "
      "mean.total_seconds ~mean total_seconds() ~total_seconds "
      "seconds.__mod__ __mod__(60) ~__mod__ ~seconds str(remainder) ~remainder shutdown ";

  EXPECT_EQ(run({.program = program, .environment = with_spies()}),
            (Outcome{.out = "The square of  n  is:  4\nTime to calculate:  remainder  seconds\n",
                     .err = events}));
}

TEST(Bridgetally, FailingArithmeticEndsTheRunWithItsMessage) {
  const struct {
    const char* method;
    std::string out;
  } cases[] = {
      {"__sub__", error_text + "__sub__ failed\n"},
      {"__add__", error_text + "__add__ failed\n"},
      {"__truediv__", error_text + "__truediv__ failed\n"},
      {"__mod__", "The square of  n  is:  4\n" + error_text + "__mod__ failed\n"},
  };
  for (const auto& [method, out] : cases) {
    const Outcome outcome = run({.program = program, .environment = with_spies(method)});
    EXPECT_EQ(outcome.out, out);
    EXPECT_THAT(outcome.err, Not(HasSubstr("shutdown")));
    EXPECT_EQ(outcome.status, 1);
  }
}

TEST(Bridgetally, CtrlCEndsTheCountingWithoutAResult) {
  // 2^32: a bound narrowed to 32 bits would be 0, and the run would end by itself.
  Process process{{.program = program, .input = "4294967296\n"}};
  wait_until_counting(process);
  checked(kill(process.pid(), SIGINT));
  EXPECT_EQ(process.wait(), (Outcome{.out = prompt, .status = -SIGINT}));
}

TEST(Bridgetally, CtrlDOnATerminalNamesTheError) {
  const Terminal terminal;
  const Descriptor* const device = &terminal.device();
  Process process{{.program = program, .in = device, .out = device, .err = device}};
  EXPECT_EQ(terminal.read_through(prompt), prompt);
  terminal.type("\x04");
  // From 3.12 on, every error has a value, and this one's text is empty.
  const std::string message = PY_VERSION_HEX < 0x030C0000 ? "EOFError" : "";
  EXPECT_EQ(terminal.read_through("\r\n"), error_text + message + "\r\n");
  EXPECT_EQ(process.wait().status, 1);
}

TEST(Bridgetally, IgnoresAnotherPythonOnThePath) {
  namespace fs = std::filesystem;
  const fs::path decoy = DECOY_PYTHON_DIR;
  const fs::path modules =
      decoy / "lib" / ("python" Py_STRINGIFY(PY_MAJOR_VERSION) "." Py_STRINGIFY(PY_MINOR_VERSION));
  for (const fs::path& landmark : {decoy / "bin/python3", modules / "os.py"}) {
    fs::create_directories(landmark.parent_path());
    std::ofstream{landmark} << "not the Python that was linked\n";
    fs::permissions(landmark, fs::perms::owner_all);
  }

  const Outcome outcome = run(
      {.program = program, .input = "7\n", .environment = {"PATH=" + (decoy / "bin").string()}});
  EXPECT_THAT(outcome.out, HasSubstr("is:  49\n"));
  EXPECT_EQ(outcome.status, 0);
}

TEST(Bridgetally, UsesTheModulesBesideTheLibraryThatIsLoaded) {
  namespace fs = std::filesystem;
  Dl_info loaded{};
  ASSERT_NE(dladdr(Py_GetVersion(), &loaded), 0);
  const fs::path library = loaded.dli_fname;
  if (!library.filename().string().starts_with("libpython")) GTEST_SKIP() << "Python is static";
  const fs::path modules = to_string(evaluate("__import__('sysconfig').get_path('stdlib')"));

  const fs::path second = SECOND_PYTHON_DIR "/lib";
  fs::remove_all(second);
  fs::create_directories(second);
  fs::copy_file(library, second / library.filename());
  fs::create_directory_symlink(modules, second / modules.filename());

  const Outcome outcome =
      run({.program = program,
           .input = "7\n",
           .environment = {"LD_LIBRARY_PATH=" + second.string(), "PYTHONVERBOSE=1"}});
  EXPECT_THAT(outcome.err, HasSubstr((second / modules.filename() / "datetime.py").string()));
  EXPECT_EQ(outcome.status, 0);
}

TEST(Bridgetally, AnInterpreterThatCannotStartGivesTheErrorLine) {
  const Outcome outcome = run({.program = program, .environment = {"PYTHONHOME=/nonexistent"}});
  EXPECT_THAT(outcome.out, StartsWith(error_text + "The Python interpreter could not start: "));
  EXPECT_EQ(outcome.status, 1);
}

TEST(Bridgetally, ReportsLostOutput) {
  const struct {
    Descriptor out;
    std::string reason;
  } cases[] = {
      {full_device(), "No space left on device"},
      {closed_stream(), "Bad file descriptor"},
  };
  for (const auto& [out, reason] : cases) {
    EXPECT_EQ(run({.program = program, .input = "7\n", .out = &out}),
              (Outcome{.err = "bridgetally: cannot write to standard output: " + reason + "\n",
                       .status = 1}));
  }
}

TEST(Bridgetally, ReportsTheLossOfEitherLineAlone) {
  const struct {
    const char* lost_value;
    const char* other_line;
  } cases[] = {
      {"n", "Time to calculate:  remainder  seconds\n"},
      {"remainder", "The square of  n  is:  4\n"},
  };
  for (const auto& [lost_value, other_line] : cases) {
    const Outcome outcome = run({.program = program, .environment = with_spies(lost_value)});
    EXPECT_EQ(outcome.out, other_line);
    EXPECT_THAT(outcome.err, HasSubstr("bridgetally: cannot write to standard output: "));
    EXPECT_EQ(outcome.status, 1);
  }
}

TEST(Bridgetally, OutlivesAReaderThatHasGone) {
  const Descriptor out = pipe_without_reader();
  const Outcome outcome = run({.program = program, .input = "7\n", .out = &out});
  EXPECT_THAT(outcome.err, Not(HasSubstr("bridgetally:")));
  EXPECT_EQ(outcome.status, 0);
}

}  // namespace
