#pragma once

#include <cstdio>
#include <string_view>

// The buffered stream on descriptor 1. On a terminal each line is written as it is handed over;
// anywhere else the lines wait for a flush. A failed write throws os_call_error.
class output_stream {
 public:
  output_stream(const output_stream&) = delete;
  output_stream& operator=(const output_stream&) = delete;

  void put_line(std::string_view text);

  // That a pipe's reader has gone is no failure: nobody is left to miss the output.
  void flush();

 private:
  friend output_stream& standard_output();
  output_stream();

  std::FILE* file_ = stdout;
};

// The one stream, set up by the first call.
output_stream& standard_output();
