/*
 * Computes one formula string by recursive descent. Evaluate makes a compact upper-case copy in
 * Text, then Expression handles sums, Term the operators that bind tighter, and Factor a single
 * operand, coming back to Expression for whatever stands in parentheses. They share Cursor, and a
 * reader moves it only once it has recognised its item, so after a refusal the next reader can try
 * from the same place.
 */
#include "engine/Calculator/Calculator.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_System/TextConvert.h"

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
// Window files are written by hand and by mods: nesting this deep is never meant, and deeper
// recursion could exhaust the stack.
constexpr int32_t kMaxDepth = 200;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The end mark 0 counts as a terminator through c <= 32. An opening parenthesis does not, so the 2
// in "2(3)" is refused as a number.
bool IsTerminator(unsigned char c) {
  return c <= 32 || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}

// The arc tangent of a quotient rounded to single precision, as the function table asks.
long double ArcTanOfQuotient(long double x) {
  // For x = 0.6 the quotient is 0.6 / 0.8 = 0.75, whose arc tangent is the arc sine of 0.6.
  return Math_ArcTan(static_cast<float>(x / std::sqrt(1 - x * x)));
}

// The bitwise complement of the value cut to a 64-bit integer; values without an integer (too
// large, not a number) take the processor's "integer indefinite", the lowest int64.
long double BitwiseNot(long double x) {
  long double t = std::trunc(x);
  int64_t i = std::numeric_limits<int64_t>::min();
  // The upper bound is exclusive because 2^63 does not fit an int64. A NaN fails both comparisons
  // and keeps the lowest value. NOT(5.9) cuts to 5 and gives -6.
  if (t >= -9223372036854775808.0L && t < 9223372036854775808.0L) i = static_cast<int64_t>(t);
  return static_cast<long double>(~i);
}

// A name's position is its case number in ApplyFunction, so the two must change together.
const char* const kFunctionNames[21] = {"ARCTAN", "COS",    "SIN",  "TAN", "ABS",  "EXP",   "LN",
                                        "LOG",    "SQRT",   "SQR",  "INT", "FRAC", "TRUNC", "ROUND",
                                        "ARCSIN", "ARCCOS", "SIGN", "NOT", "SAT",  "INV",   "CROP"};

// Arguments outside a function's domain come back unchanged instead of raising an error: LN(-2) is
// -2 and SQRT(-4) is -4.
long double ApplyFunction(int index, long double x) {
  switch (index) {
    case 0:
      return Math_ArcTan(static_cast<float>(x));
    case 1:
      return std::cos(x);
    case 2:
      return std::sin(x);
    case 3: {
      long double c = std::cos(x);
      return c == 0 ? x : std::sin(x) / c;
    }
    case 4:
      return std::fabs(x);
    case 5:
      return std::exp(x);
    case 6:
      return x > 0 ? std::log(x) : x;
    case 7:
      return x > 0 ? std::log(x) / std::log(10.0L) : x;
    case 8:
      return x >= 0 ? std::sqrt(x) : x;
    case 9:
      return x * x;
    case 10:
    case 13:
      // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
      return std::nearbyint(x);
    case 11:
      return x - std::trunc(x);
    case 12:
      return std::trunc(x);
    case 14:
      // 1 is taken apart because the quotient would divide by sqrt(1 - 1) = 0.
      return x == 1 ? kPi / 2 : ArcTanOfQuotient(x);
    case 15:
      return x == 1 ? 0 : kPi / 2 - ArcTanOfQuotient(x);
    case 16:
      return x >= 0 ? 1 : -1;
    case 17:
      return BitwiseNot(x);
    case 18:
      return x < 0 ? 0 : (x > 1 ? 1 : x);
    case 19:
      return -x;
    case 20:
      return x < 0 ? 0 : x;
  }
  return x;
}

}  // namespace

unsigned char TCalculator::At(int32_t position) const {
  if (position < 1 || position > static_cast<int32_t>(Text.size())) return 0;
  return static_cast<unsigned char>(Text[position - 1]);
}

// Skips the character expected to be ")", whatever it is, but never the end of the text.
void TCalculator::SkipOne() {
  if (At(Cursor) != 0) ++Cursor;
}

// Text, Depth and Cursor are set anew, so one object can evaluate many formulas. Blanks vanish
// before parsing, which makes "1 0 + 2" equal 12.
long double TCalculator::Evaluate(std::string_view text) {
  Text.clear();
  Depth = 0;
  int32_t balance = 0;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '(') ++balance;
    if (c == ')') --balance;
    if (c > 32) Text.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : ch);
  }
  // Only the counts are compared, not the order.
  if (balance != 0) return 0;
  // No other 0 can be in Text, since codes up to 32 were dropped, so a 0 from At always means the
  // end.
  Text.push_back('\0');
  Cursor = 1;
  return Expression();
}

// Works from left to right: 10-4-3 is (10-4)-3 = 3.
long double TCalculator::Expression() {
  long double value = Term();
  for (;;) {
    unsigned char c = At(Cursor);
    if (c == '+') {
      ++Cursor;
      value += Term();
    } else if (c == '-') {
      ++Cursor;
      value -= Term();
    } else {
      return value;
    }
  }
}

// The three operators share one level and run from left to right, so 2*3^2 is (2*3)^2 = 36. Cursor
// moves past the operator before each Factor call, so the loop ends even when the operand is
// unreadable.
long double TCalculator::Term() {
  long double value = Factor();
  for (;;) {
    unsigned char c = At(Cursor);
    if (c == '*') {
      ++Cursor;
      value *= Factor();
    } else if (c == '/') {
      ++Cursor;
      value /= Factor();
    } else if (c == '^') {
      ++Cursor;
      long double exponent = Factor();
      value = Math_Power(static_cast<double>(value), static_cast<double>(exponent));
    } else {
      return value;
    }
  }
}

long double TCalculator::Factor() {
  long double value = 0;
  // Tested before Depth is raised, so the decrement at the end stays paired. Cursor does not move
  // here.
  if (Depth >= kMaxDepth) return 0;
  ++Depth;
  if (At(Cursor) == '(') {
    ++Cursor;
    value = Expression();
    SkipOne();
  } else if (ReadNumber(value) || ReadConstant(value) || ReadFunction(value)) {
  } else {
    // Cursor stays on the unreadable part. In "2+?" the callers find no operator there and return
    // 2. In "-(3)" the sign is no number, so this gives 0, and Expression then takes the sign as a
    // subtraction: 0-3 = -3.
    value = 0;
  }
  --Depth;
  return value;
}

// Collects the characters first and commits to value and Cursor only at the end. A missing digit
// beside the point is filled in: ".5" becomes "0.5", "-.5" becomes "-0.5" and "5." becomes "5.0".
bool TCalculator::ReadNumber(long double& value) {
  unsigned char first = At(Cursor);
  if (!(first == '+' || first == '-' || first == '.' || IsDigit(first))) return false;
  std::string collected;
  int32_t position = Cursor + 1;
  if (first == '.') {
    collected = "0.";
  } else {
    collected.push_back(static_cast<char>(first));
    if ((first == '+' || first == '-') && At(position) == '.') collected.push_back('0');
  }
  for (;;) {
    unsigned char c = At(position);
    if (IsDigit(c) || c == '.') {
      collected.push_back(static_cast<char>(c));
      ++position;
    } else if (c == 'E') {
      if (collected.back() == '.') collected.push_back('0');
      collected.push_back('E');
      ++position;
      unsigned char sign = At(position);
      if (sign == '+' || sign == '-') {
        collected.push_back(static_cast<char>(sign));
        ++position;
      }
    } else {
      break;
    }
  }
  size_t e = collected.find('E');
  if (collected.back() == '.' && e == std::string::npos) collected.push_back('0');
  if (!IsTerminator(At(position))) return false;

  // Mantissa and exponent are converted apart: "1.5E2" gives 1.5 * 10^2 = 150. Without an E, e is
  // npos and substr takes the whole text.
  value = ParseFloat(std::string_view(collected).substr(0, e));
  if (e != std::string::npos) {
    size_t i = e + 1;
    bool negative = false;
    if (i < collected.size() && (collected[i] == '+' || collected[i] == '-'))
      negative = collected[i++] == '-';
    if (i < collected.size() && IsDigit(static_cast<unsigned char>(collected[i]))) {
      // Saturated: far beyond the range of extended floats anyway.
      int32_t exponent = 0;
      // Growth stops once the exponent passes 100000, so it reaches at most 1000009 and cannot
      // overflow an int32.
      for (; i < collected.size() && IsDigit(static_cast<unsigned char>(collected[i])); ++i)
        exponent = exponent > 100000 ? exponent : exponent * 10 + (collected[i] - '0');
      value *= std::pow(10.0L, static_cast<long double>(negative ? -exponent : exponent));
    }
  }
  Cursor = position;
  return true;
}

bool TCalculator::ReadConstant(long double& value) {
  // The terminator test keeps the E of "EXP(" from being taken as the constant.
  if (At(Cursor) == 'E' && IsTerminator(At(Cursor + 1))) {
    value = std::exp(1.0L);
    Cursor += 1;
    return true;
  }
  if (At(Cursor) == 'P' && At(Cursor + 1) == 'I' && IsTerminator(At(Cursor + 2))) {
    value = kPi;
    Cursor += 2;
    return true;
  }
  return false;
}

bool TCalculator::ReadFunction(long double& value) {
  unsigned char first = At(Cursor);
  if (first < 'A' || first > 'Z') return false;
  for (int index = 0; index < 21; ++index) {
    const char* name = kFunctionNames[index];
    int32_t length = static_cast<int32_t>(std::strlen(name));
    // The parenthesis must follow the name directly, so a name that only begins like a table entry
    // does not match.
    bool match = At(Cursor + length) == '(';
    for (int32_t i = 0; match && i < length; ++i)
      match = At(Cursor + i) == static_cast<unsigned char>(name[i]);
    if (!match) continue;
    Cursor += length + 1;
    long double argument = Expression();
    value = ApplyFunction(index, argument);
    SkipOne();
    return true;
  }
  return false;
}

long double Calc(std::string_view text) {
  TCalculator calculator;
  return calculator.Evaluate(text);
}
