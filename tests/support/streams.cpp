#include "support/streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace {

Descriptor open_device(const char* path, int mode) {
  return Descriptor{checked(open(path, mode | O_NOCTTY | O_CLOEXEC))};
}

Descriptor open_device_of(const Descriptor& seat) {
  checked(unlockpt(seat.fd()));
  return open_device(ptsname(seat.fd()), O_RDWR);
}

}  // namespace

int checked(long result) {
  if (result == -1) throw std::system_error{errno, std::generic_category()};
  return static_cast<int>(result);
}

Descriptor::~Descriptor() {
  if (fd_ != -1) close(fd_);
}

Descriptor file_holding(std::string_view text) {
  const int fd = checked(memfd_create("file", MFD_CLOEXEC));
  checked(pwrite(fd, text.data(), text.size(), 0));
  return Descriptor{fd};
}

std::string contents(const Descriptor& file) {
  struct stat status {};
  checked(fstat(file.fd(), &status));
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  checked(pread(file.fd(), text.data(), text.size(), 0));
  return text;
}

Descriptor closed_stream() { return Descriptor{}; }
Descriptor full_device() { return open_device("/dev/full", O_WRONLY); }
Descriptor read_only_stream() { return open_device("/dev/null", O_RDONLY); }

Descriptor pipe_without_reader() {
  std::array<int, 2> ends{};
  checked(pipe2(ends.data(), O_CLOEXEC));
  const Descriptor reader{ends[0]};
  return Descriptor{ends[1]};
}

void redirect(int fd, const Descriptor& stream) {
  if (stream.fd() == -1) {
    close(fd);
  } else {
    dup2(stream.fd(), fd);
  }
}

RedirectedOutput::RedirectedOutput(const Descriptor& stream) : saved_{checked(dup(STDOUT_FILENO))} {
  std::fflush(stdout);
  redirect(STDOUT_FILENO, stream);
}

RedirectedOutput::~RedirectedOutput() {
  std::fflush(stdout);
  redirect(STDOUT_FILENO, saved_);
}

Terminal::Terminal() : seat_{open_device("/dev/ptmx", O_RDWR)}, device_{open_device_of(seat_)} {}

Descriptor Terminal::read_only_device() const { return open_device(ptsname(seat_.fd()), O_RDONLY); }

void Terminal::type(std::string_view keys) const {
  checked(write(seat_.fd(), keys.data(), keys.size()));
}

std::string Terminal::read_through(std::string_view ending) const {
  // Long enough that only a text which will never come runs into it, however busy the machine.
  constexpr int patience_ms = 300'000;

  std::string shown;
  while (!shown.ends_with(ending)) {
    pollfd screen{.fd = seat_.fd(), .events = POLLIN, .revents = 0};
    if (checked(poll(&screen, 1, patience_ms)) == 0) {
      throw std::runtime_error{"the terminal shows only \"" + shown + '"'};
    }
    char byte = 0;
    checked(read(seat_.fd(), &byte, 1));
    shown += byte;
  }
  return shown;
}
