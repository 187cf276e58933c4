// Starts the suite's real binaries and collects what they did.

#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "support/streams.hpp"

// NAME=value entries. Of the test's own environment a program sees only PYTHONMALLOC, which the
// sanitize preset sets.
using Environment = std::vector<std::string>;

struct Command {
  std::string program{};
  std::string input{};
  Environment environment{};
  std::optional<std::string> started_as{};  // Argument zero, in place of the program's path.

  // Streams in place of the files that supply `input` and fill the Outcome.
  const Descriptor* in = nullptr;
  const Descriptor* out = nullptr;
  const Descriptor* err = nullptr;
};

struct Outcome {
  std::string out{};
  std::string err{};
  int status = 0;  // The exit status, or minus the signal that ended the program.

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome);

// A running program, killed if it is not waited for.
class Process {
 public:
  explicit Process(const Command& command);
  ~Process();

  [[nodiscard]] pid_t pid() const { return pid_; }
  Outcome wait();

 private:
  Descriptor out_ = file_holding("");
  Descriptor err_ = file_holding("");
  pid_t pid_ = 0;
};

inline Outcome run(const Command& command) { return Process{command}.wait(); }

// Loads a shared library into the program ahead of all others.
Environment preload(const std::filesystem::path& library);

// Makes `clock` give these readings, in nanoseconds; a negative one is a failure with that errno.
// The program is aborted if it takes more readings, or ends with status 0 having taken fewer.
Environment scripted_clock(clockid_t clock, const std::vector<std::int64_t>& readings);

// The start and end readings of trials with these durations, with a pause before each.
std::vector<std::int64_t> trial_readings(const std::vector<std::chrono::microseconds>& durations);

// No processor takes dependent steps at 50 a nanosecond, and load can only slow it down. A trial
// that reports less than this has not counted one by one.
constexpr double least_seconds_to_count(double steps) { return steps / 50e9; }

// The number that follows `label` in `text`.
double number_after(const std::string& label, const std::string& text);
