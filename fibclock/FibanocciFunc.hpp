#pragma once

#include <gmpxx.h>

// The Fibonacci number F(n), or n itself if n is negative, by the full double recursion. Its cost
// is what the benchmark measures, so it remembers nothing and takes no short cut for small values.
[[nodiscard]] mpz_class recursion_quib(mpz_class n);
