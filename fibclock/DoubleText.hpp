// The shortest decimal text of a double.
//
// The digits are the fewest that lie strictly inside the double's rounding interval; of those, the
// nearest; of two equally near, the larger. std::to_chars differs: it may take an end of the
// interval, and it breaks a tie towards the even digit.

#pragma once

#include <string>
#include <vector>

// The number 0.d1d2...dn * 10^exponent.
struct decimal_digits {
  std::vector<int> digits;
  int exponent = 0;
};

// For a finite x >= 0. Zero has the single digit 0 and the exponent 0.
[[nodiscard]] decimal_digits shortest_decimal_digits(double x);

// For every double: plain for zero and from 0.1 to just below 10^7 ("0.25", "100.0"), otherwise
// with an exponent ("9.0e-2", "1.5e7"), or "Infinity" or "NaN".
[[nodiscard]] std::string shortest_double_text(double x);
