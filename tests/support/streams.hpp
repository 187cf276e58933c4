// Real files, pipes and terminals to stand at a program's standard streams.

#pragma once

#include <string>
#include <string_view>

// Returns the result of a system call, or throws std::system_error if that result is -1.
int checked(long result);

// Owns one file descriptor, or none.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_{fd} {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  [[nodiscard]] int fd() const { return fd_; }

 private:
  int fd_;
};

// A regular file without a name, positioned at its start.
Descriptor file_holding(std::string_view text);
std::string contents(const Descriptor& file);

// Outputs that lose whatever is written to them.
Descriptor closed_stream();
Descriptor full_device();
Descriptor read_only_stream();
Descriptor pipe_without_reader();

// Makes `stream` this process's descriptor `fd`, or closes `fd` for a closed stream.
void redirect(int fd, const Descriptor& stream);

// Sends this process's standard output to `stream` for as long as the object lives.
class RedirectedOutput {
 public:
  explicit RedirectedOutput(const Descriptor& stream);
  ~RedirectedOutput();

 private:
  Descriptor saved_;
};

// A pseudo-terminal, with the test in the user's seat.
class Terminal {
 public:
  Terminal();

  [[nodiscard]] const Descriptor& device() const { return device_; }
  [[nodiscard]] Descriptor read_only_device() const;
  void type(std::string_view keys) const;

  // Waits for `ending` to be shown, and returns all that was shown since the last call.
  [[nodiscard]] std::string read_through(std::string_view ending) const;

 private:
  Descriptor seat_;
  Descriptor device_;
};
