#include "support/process.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace {

[[noreturn]] void become(const Command& command) {
  // Whoever started the tests may have left these ignored.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGPIPE, SIG_DFL);

  // Ends a runaway count. Unlike a timeout, a limit on processor time does not feel the load.
  const rlimit processor_seconds{.rlim_cur = 120, .rlim_max = 120};
  setrlimit(RLIMIT_CPU, &processor_seconds);

  Environment environment = command.environment;
  if (const char* const allocator = std::getenv("PYTHONMALLOC")) {
    environment.push_back(std::string{"PYTHONMALLOC="} + allocator);
  }
  std::vector<char*> entries;
  for (std::string& entry : environment) entries.push_back(entry.data());
  entries.push_back(nullptr);

  const std::string path = PROGRAM_DIR "/" + command.program;
  std::string name = command.started_as.value_or(path);
  const std::array<char*, 2> arguments{name.data(), nullptr};
  execve(path.c_str(), arguments.data(), entries.data());
  std::_Exit(127);
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome) {
  return stream << "out " << std::quoted(outcome.out) << ", err " << std::quoted(outcome.err)
                << ", status " << outcome.status;
}

Process::Process(const Command& command) : pid_{checked(fork())} {
  if (pid_ != 0) return;
  const Descriptor input = file_holding(command.input);
  redirect(STDIN_FILENO, command.in != nullptr ? *command.in : input);
  redirect(STDOUT_FILENO, command.out != nullptr ? *command.out : out_);
  redirect(STDERR_FILENO, command.err != nullptr ? *command.err : err_);
  become(command);
}

Process::~Process() {
  if (pid_ == 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

Outcome Process::wait() {
  int status = 0;
  checked(waitpid(std::exchange(pid_, 0), &status, 0));
  return {.out = contents(out_),
          .err = contents(err_),
          .status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)};
}

Environment preload(const std::filesystem::path& library) {
  // The folder is named apart because LD_PRELOAD cannot hold a path with a blank in it.
  return {"LD_LIBRARY_PATH=" + library.parent_path().string(),
          "LD_PRELOAD=" + library.filename().string(),
          "ASAN_OPTIONS=verify_asan_link_order=0"};  // It would insist on being loaded first.
}

Environment scripted_clock(clockid_t clock, const std::vector<std::int64_t>& readings) {
  std::string script;
  for (const std::int64_t reading : readings) script += ' ' + std::to_string(reading);
  Environment environment = preload(SCRIPTED_CLOCK);
  environment.push_back("CLOCK_ID=" + std::to_string(clock));
  environment.push_back("CLOCK_READINGS=" + script);
  return environment;
}

std::vector<std::int64_t> trial_readings(const std::vector<std::chrono::microseconds>& durations) {
  std::vector<std::int64_t> readings;
  std::chrono::nanoseconds now{0};
  for (const std::chrono::microseconds duration : durations) {
    now += std::chrono::seconds{1};
    readings.push_back(now.count());
    now += duration;
    readings.push_back(now.count());
  }
  return readings;
}

double number_after(const std::string& label, const std::string& text) {
  const std::size_t position = text.find(label);
  if (position == std::string::npos) throw std::runtime_error{"no " + label + " in " + text};
  return std::stod(text.substr(position + label.size()));
}
