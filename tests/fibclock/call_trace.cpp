// Preloaded into fibclock. At each reading of the CPU-time clock it writes a line to standard
// output, past the program's buffer, with the GMP operations made since the reading before.

#include <dlfcn.h>
#include <gmp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <utility>

namespace {

long additions = 0;
long subtractions = 0;

template <typename Function>
Function* next_definition(const char* symbol) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, symbol));
}

}  // namespace

void mpz_add(mpz_ptr sum, mpz_srcptr left, mpz_srcptr right) {
  static auto* const add = next_definition<decltype(mpz_add)>("__gmpz_add");
  ++additions;
  add(sum, left, right);
}

void mpz_sub_ui(mpz_ptr difference, mpz_srcptr left, unsigned long right) {
  static auto* const subtract = next_definition<decltype(mpz_sub_ui)>("__gmpz_sub_ui");
  ++subtractions;
  subtract(difference, left, right);
}

extern "C" int clock_gettime(clockid_t clock_id, timespec* tp) noexcept {
  if (clock_id == CLOCK_PROCESS_CPUTIME_ID) {
    dprintf(STDOUT_FILENO, "clock after %ld additions and %ld subtractions\n",
            std::exchange(additions, 0), std::exchange(subtractions, 0));
  }
  return static_cast<int>(syscall(SYS_clock_gettime, clock_id, tp));
}
