// Preloaded into a program to script one of its clocks; see scripted_clock() in process.hpp.

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr long nanoseconds_per_second = 1'000'000'000;

// Both stay unset while the loader, or a sanitizer, starts up.
clockid_t scripted_id = -1;
char* script = nullptr;

[[noreturn]] void fail(const char* complaint) {
  std::fprintf(stderr, "scripted clock: %s\n", complaint);
  std::abort();
}

void check_script_is_used_up(int status, void* /*unused*/) {
  if (status == 0 && *script != '\0') fail("too few readings were taken");
}

[[gnu::constructor]] void load_script() {
  const char* const id = std::getenv("CLOCK_ID");
  script = std::getenv("CLOCK_READINGS");
  if (id == nullptr || script == nullptr) fail("there is no script");
  scripted_id = static_cast<clockid_t>(std::strtol(id, nullptr, 10));
  on_exit(check_script_is_used_up, nullptr);
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock_id, timespec* tp) noexcept {
  if (clock_id != scripted_id) return static_cast<int>(syscall(SYS_clock_gettime, clock_id, tp));
  if (*script == '\0') fail("too many readings were taken");

  const long reading = std::strtol(script, &script, 10);
  if (reading < 0) {
    errno = static_cast<int>(-reading);
    return -1;
  }
  *tp = {.tv_sec = reading / nanoseconds_per_second, .tv_nsec = reading % nanoseconds_per_second};
  return 0;
}

// The C library's own clock() would bypass the function above.
extern "C" std::clock_t clock() noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) == -1) return -1;
  return now.tv_sec * CLOCKS_PER_SEC + now.tv_nsec / (nanoseconds_per_second / CLOCKS_PER_SEC);
}
