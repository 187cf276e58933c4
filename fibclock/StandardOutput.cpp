#include "StandardOutput.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "OsCallError.hpp"

namespace {

[[noreturn]] void throw_write_error() {
  const int error_number = errno;
  throw os_call_error{"<stdout>: commitBuffer", error_number};
}

}  // namespace

output_stream::output_stream() {
  static std::array<char, 8192> buffer;
  const int mode = isatty(STDOUT_FILENO) != 0 ? _IOLBF : _IOFBF;
  std::setvbuf(file_, buffer.data(), mode, buffer.size());
}

void output_stream::put_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  if (std::ferror(file_) != 0) throw_write_error();
}

void output_stream::flush() {
  if (std::fflush(file_) != 0 && errno != EPIPE) throw_write_error();
}

output_stream& standard_output() {
  static output_stream stream;
  return stream;
}
