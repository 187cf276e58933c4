#include <gtest/gtest.h>

#include "FibanocciFunc.hpp"

namespace {

TEST(Recursion, GivesFibonacciNumbersAndLeavesNegativesAlone) {
  const mpz_class beyond_64_bits = -(mpz_class{1} << 80) - 5;
  const struct {
    mpz_class n;
    mpz_class result;
  } cases[] = {
      {0, 0}, {1, 1}, {2, 1}, {10, 55}, {20, 6765}, {-8, -8}, {beyond_64_bits, beyond_64_bits},
  };
  for (const auto& [n, result] : cases) EXPECT_EQ(recursion_quib(n), result) << n;
}

}  // namespace
