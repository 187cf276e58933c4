#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "DoubleText.hpp"

namespace {

using limits = std::numeric_limits<double>;

mpq_class ten_to_the(long exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(std::abs(exponent)));
  return exponent >= 0 ? mpq_class{power} : mpq_class{1, power};
}

// Holds the digits of x against their definition, in exact rational arithmetic.
testing::AssertionResult has_right_digits(double x) {
  const mpq_class exact{x};
  const mpq_class gap_below = exact - mpq_class{std::nextafter(x, 0.0)};
  const mpq_class gap_above =
      x == limits::max() ? gap_below : mpq_class{std::nextafter(x, limits::max())} - exact;
  const auto inside = [&](const mpq_class& number) {
    return exact - gap_below / 2 < number && number < exact + gap_above / 2;
  };
  const auto failure = [&](const char* reason) {
    return testing::AssertionFailure() << testing::PrintToString(x) << " (bits "
                                       << std::bit_cast<std::uint64_t>(x) << "): " << reason;
  };

  const auto [digits, exponent] = shortest_decimal_digits(x);
  if (digits.front() == 0 || digits.back() == 0) return failure("a zero at either end");
  const mpq_class last_place = ten_to_the(exponent - std::ssize(digits));
  mpq_class chosen;
  for (const int digit : digits) {
    if (digit < 0 || digit > 9) return failure("not a digit");
    chosen = chosen * 10 + digit * last_place;
  }
  if (!inside(chosen)) return failure("not strictly inside the interval");

  const mpq_class shorter_below = chosen - digits.back() * last_place;
  if (inside(shorter_below) || inside(shorter_below + 10 * last_place)) {
    return failure("a shorter number is inside");
  }

  const mpq_class below = chosen - last_place;
  const mpq_class above = chosen + last_place;
  if ((inside(below) && abs(below - exact) < abs(chosen - exact)) ||
      (inside(above) && abs(above - exact) <= abs(chosen - exact))) {
    return failure("a neighbour is nearer, or as near and larger");
  }
  return testing::AssertionSuccess();
}

TEST(DoubleText, WritesTheHardCases) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {limits::infinity(), "Infinity"},
      {-limits::infinity(), "-Infinity"},
      {limits::quiet_NaN(), "NaN"},
      {-limits::signaling_NaN(), "NaN"},
      // The two forms, and the borders between them.
      {-0.09, "-9.0e-2"},
      {std::nextafter(0.1, 0.0), "9.999999999999999e-2"},
      {0.1, "0.1"},
      {1, "1.0"},
      {-1.5, "-1.5"},
      {750, "750.0"},
      {123.456, "123.456"},
      {9999999, "9999999.0"},
      {std::nextafter(1e7, 0.0), "9999999.999999998"},
      {1e7, "1.0e7"},
      {1.5e7, "1.5e7"},
      // The short number is an end of the interval.
      {1e23, "9.999999999999999e22"},
      {5e22, "4.9999999999999996e22"},
      {7e22, "7.0000000000000004e22"},
      // A tie.
      {0x1p50 + 0.25, "1.1258999068426243e15"},
      // The extremes.
      {limits::denorm_min(), "5.0e-324"},
      {limits::min(), "2.2250738585072014e-308"},
      {limits::max(), "1.7976931348623157e308"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(shortest_double_text(x), text);
}

TEST(DoubleText, DigitsAreRightInEveryBinade) {
  std::mt19937_64 random{35};
  std::uniform_real_distribution<double> mantissa{1.0, 2.0};
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    ASSERT_TRUE(has_right_digits(std::ldexp(1.0, exponent)));
    ASSERT_TRUE(has_right_digits(std::ldexp(std::nextafter(2.0, 0.0), exponent)));
    for (int sample = 0; sample < 25; ++sample) {
      ASSERT_TRUE(has_right_digits(std::ldexp(mantissa(random), exponent)));
    }
  }
}

TEST(DoubleText, DigitsAreRightAroundEveryPowerOfTen) {
  for (int exponent = -322; exponent <= 308; ++exponent) {
    const double x = ten_to_the(exponent).get_d();
    ASSERT_TRUE(has_right_digits(std::nextafter(x, 0.0)));
    ASSERT_TRUE(has_right_digits(x));
    ASSERT_TRUE(has_right_digits(std::nextafter(x, limits::max())));
  }
}

}  // namespace
