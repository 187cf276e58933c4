#include "DoubleText.hpp"

#include <gmpxx.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

constexpr int fraction_bits = 52;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << fraction_bits;
constexpr int exponent_bias = 1075;
constexpr int least_exponent = -1074;

template <int base, std::size_t largest_exponent>
const mpz_class& tabled_power(int exponent) {
  static const std::vector<mpz_class> table = [] {
    std::vector<mpz_class> powers;
    for (mpz_class power = 1; powers.size() <= largest_exponent; power *= base) {
      powers.push_back(power);
    }
    return powers;
  }();
  return table[static_cast<std::size_t>(exponent)];
}

const mpz_class& power_of_two(int exponent) { return tabled_power<2, 1100>(exponent); }
const mpz_class& power_of_ten(int exponent) { return tabled_power<10, 324>(exponent); }

// x == f * 2^q
struct binary_form {
  std::uint64_t f;
  int q;
};

// x == r / s, and what rounds to x lies between (r - m_minus) / s and (r + m_plus) / s.
struct interval {
  mpz_class r;
  mpz_class s;
  mpz_class m_plus;
  mpz_class m_minus;
};

binary_form decode(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t fraction = bits % hidden_bit;
  const auto biased_exponent = static_cast<int>(bits >> fraction_bits);
  if (biased_exponent == 0) return {.f = fraction, .q = least_exponent};
  return {.f = hidden_bit + fraction, .q = biased_exponent - exponent_bias};
}

interval rounding_interval(binary_form x) {
  // At a power of two the next double down is half as far away as the next one up, unless it is
  // subnormal. Everything is then doubled once more, to keep the smaller half-gap whole.
  const int lopsidedness = x.f == hidden_bit && x.q > least_exponent ? 2 : 1;
  const mpz_class& numerator = power_of_two(x.q >= 0 ? x.q : 0);
  const mpz_class& denominator = power_of_two(x.q >= 0 ? 0 : -x.q);
  return {.r = numerator * x.f * 2 * lopsidedness,
          .s = denominator * 2 * lopsidedness,
          .m_plus = numerator * lopsidedness,
          .m_minus = numerator};
}

// The decimal exponent, or one less: 8651 / 28738 lies just below log10(2).
int estimate_exponent(binary_form x) {
  const int floor_log2 = x.q + static_cast<int>(std::bit_width(x.f)) - 1;
  const int truncated = floor_log2 * 8651 / 28738;
  return floor_log2 >= 0 ? truncated + 1 : truncated;
}

// The least k, from the estimate up, such that the interval ends at or below 10^k.
int correct_exponent(const interval& x, int estimate) {
  const mpz_class top = x.r + x.m_plus;
  int k = estimate;
  while (k >= 0 ? top > x.s * power_of_ten(k) : top * power_of_ten(-k) > x.s) ++k;
  return k;
}

// Divides the interval by 10^k.
interval scale(interval x, int k) {
  if (k >= 0) {
    x.s *= power_of_ten(k);
  } else {
    const mpz_class& factor = power_of_ten(-k);
    x.r *= factor;
    x.m_plus *= factor;
    x.m_minus *= factor;
  }
  return x;
}

// The digits after the point of an x below 1. Each pass shifts one digit out of r / s, and the
// digits end once they, or they with the last one raised, have come inside the interval.
std::vector<int> generate_digits(interval x) {
  std::vector<int> digits;
  mpz_class digit;
  while (true) {
    x.r *= 10;
    x.m_plus *= 10;
    x.m_minus *= 10;
    mpz_tdiv_qr(digit.get_mpz_t(), x.r.get_mpz_t(), x.r.get_mpz_t(), x.s.get_mpz_t());
    digits.push_back(static_cast<int>(digit.get_si()));

    const bool low = x.r < x.m_minus;
    const bool high = x.r + x.m_plus > x.s;
    if (high && (!low || 2 * x.r >= x.s)) ++digits.back();
    if (low || high) return digits;
  }
}

// Puts the point after the first `whole` digits, with at least one digit on either side of it.
std::string with_point(std::string digits, std::size_t whole) {
  if (whole == 0) return "0." + digits;
  if (digits.size() <= whole) digits.resize(whole + 1, '0');
  digits.insert(whole, 1, '.');
  return digits;
}

std::string lay_out(const decimal_digits& number) {
  std::string digits;
  for (const int digit : number.digits) digits += static_cast<char>('0' + digit);

  if (number.exponent < 0 || number.exponent > 7) {
    return with_point(std::move(digits), 1) + 'e' + std::to_string(number.exponent - 1);
  }
  return with_point(std::move(digits), static_cast<std::size_t>(number.exponent));
}

}  // namespace

decimal_digits shortest_decimal_digits(double x) {
  if (x == 0) return {.digits = {0}, .exponent = 0};
  const binary_form binary = decode(x);
  interval exact = rounding_interval(binary);
  const int k = correct_exponent(exact, estimate_exponent(binary));
  return {.digits = generate_digits(scale(std::move(exact), k)), .exponent = k};
}

std::string shortest_double_text(double x) {
  if (std::isnan(x)) return "NaN";
  const std::string sign = std::signbit(x) ? "-" : "";
  if (std::isinf(x)) return sign + "Infinity";
  return sign + lay_out(shortest_decimal_digits(std::abs(x)));
}
