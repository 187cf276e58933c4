#include "FibanocciFunc.hpp"

// NOLINTNEXTLINE(misc-no-recursion): the recursion is the benchmark.
mpz_class recursion_quib(mpz_class n) {
  if (n <= 1) return n;
  mpz_class sum = recursion_quib(n - 1);
  sum += recursion_quib(n - 2);
  return sum;
}
