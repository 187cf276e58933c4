// The buffered stream on descriptor 1. A write that fails throws os_call_error.

#pragma once

#include <string_view>

namespace standard_output {

// Comes before the first line. On a terminal each line is then written as it is handed over;
// anywhere else the lines wait for a flush.
void set_up();

void put_line(std::string_view text);

// That a pipe's reader has gone is no failure here: nobody is left to miss the output.
void flush();

}  // namespace standard_output
