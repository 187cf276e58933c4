/*
 * Sends lines through C's stdout with a chosen buffer, so a failed write may surface only at a
 * later put_line or flush; set_up must run before any output.
 */
#include "StandardOutput.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "OsCallError.hpp"

namespace standard_output {
namespace {

constexpr std::string_view write_location = "<stdout>: commitBuffer";

}  // namespace

void set_up() {
  // Static because stdout keeps using the buffer after this function returns.
  static std::array<char, 8192> buffer;
  const int mode = isatty(STDOUT_FILENO) != 0 ? _IOLBF : _IOFBF;
  std::setvbuf(stdout, buffer.data(), mode, buffer.size());
}

void put_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  if (std::ferror(stdout) != 0) throw os_call_error{write_location, errno};
}

void flush() {
  if (std::fflush(stdout) != 0 && errno != EPIPE) throw os_call_error{write_location, errno};
}

}  // namespace standard_output
