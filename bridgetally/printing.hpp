// Lines of blank-separated items, written to descriptor 1 piece by piece with nothing buffered.

#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "python_bridge.hpp"

// One item of a line, which owns its text. The conversions are implicit so that a call of print
// can simply list its values.
class _Printable {
 public:
  _Printable(std::int64_t value) : text_{std::to_string(value)} {}
  _Printable(const char* literal) : text_{literal} {}
  _Printable(std::string_view borrowed) : text_{borrowed} {}
  _Printable(std::string owned) : text_{std::move(owned)} {}

  [[nodiscard]] std::string_view text() const { return text_; }

 private:
  std::string text_;
};

// Writes the items with a blank between them, then a line end. A piece that cannot be written is
// skipped, and the result says why; that a pipe's reader has gone is not counted as an error.
[[nodiscard]] std::error_code print(std::initializer_list<_Printable> items);
[[nodiscard]] std::error_code print(const char* literal);

// The text that the object's __str__ gives, or a fixed fallback text if anything fails. Leaves no
// Python error pending.
[[nodiscard]] std::string to_string(const py_ref& object);
