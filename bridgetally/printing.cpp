/*
 * Writes a line as a run of separate small writes, and turns Python objects into text for it.
 * print hands one error_code by reference down to the piece_stream that _printf makes for a single
 * piece. A failure does not stop the later pieces, and a later reason replaces an earlier one.
 */
#include "printing.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

// Keeps errno as the reason why output was lost, unless it is only that nobody is reading.
void note_failure(std::error_code& lost) {
  if (errno != EPIPE) lost = {errno, std::generic_category()};
}

// A stream that appends to a duplicate of descriptor 1, and notes each of its failures in `lost`.
class piece_stream {
 public:
  // A failed dup leaves file_ null just as a failed fdopen does, so the one null test reports
  // either, with errno still set by the call that failed.
  explicit piece_stream(std::error_code& lost) : lost_{lost}, duplicate_{dup(STDOUT_FILENO)} {
    if (duplicate_ != -1) file_ = fdopen(duplicate_, "a");
    if (file_ == nullptr) note_failure(lost_);
  }

  piece_stream(const piece_stream&) = delete;
  piece_stream& operator=(const piece_stream&) = delete;

  ~piece_stream() {
    if (file_ != nullptr) {
      // fclose also closes the duplicate, so close is needed only where fdopen gave no stream to
      // own it.
      if (std::fclose(file_) != 0) note_failure(lost_);
    } else if (duplicate_ != -1) {
      close(duplicate_);
    }
  }

  [[gnu::format(printf, 2, 0)]] void write(const char* format, std::va_list arguments) {
    if (file_ == nullptr) return;
    const int size = std::vfprintf(file_, format, arguments);
    if (size < 0 || (size > 0 && std::fflush(file_) != 0)) note_failure(lost_);
  }

 private:
  std::error_code& lost_;
  int duplicate_;
  std::FILE* file_ = nullptr;
};

[[gnu::format(printf, 2, 3)]] void _printf(std::error_code& lost, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  piece_stream{lost}.write(format, arguments);
  va_end(arguments);
}

void _put(std::error_code& lost, std::string_view text) {
  // Passing the text as an argument keeps a % in it from being read as a format. The precision
  // sets the bound, as a string_view need not end in a NUL.
  _printf(lost, "%.*s", static_cast<int>(text.size()), text.data());
}

void put_new_line(std::error_code& lost) { _printf(lost, "\n"); }

void _print_elements(std::error_code& lost, std::initializer_list<_Printable> items) {
  for (const _Printable& item : items) {
    // Comparing addresses finds the first item, so three items get two blanks.
    if (&item != items.begin()) _printf(lost, " ");
    _put(lost, item.text());
  }
}

}  // namespace

std::error_code print(std::initializer_list<_Printable> items) {
  std::error_code lost;
  _print_elements(lost, items);
  put_new_line(lost);
  return lost;
}

std::error_code print(const char* literal) { return print({_Printable{literal}}); }

std::string to_string(const py_ref& object) {
  try {
    const py_ref text = object.__getattr__("__str__").__call__();
    return std::string{python_runtime::PyUnicode_AsUTF8AndSize(text)};
  } catch (const bridge_error&) {
    return "No string method found on the python object.";
  }
}
