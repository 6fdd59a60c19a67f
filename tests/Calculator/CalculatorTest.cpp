#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/Calculator/Calculator.h"

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

struct Case {
  const char* text;
  long double expected;
};

void ExpectCases(std::initializer_list<Case> cases, long double tolerance) {
  for (const Case& c : cases) {
    long double got = Calc(c.text);
    if (tolerance == 0)
      EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
    else
      EXPECT_NEAR(double(got), double(c.expected), double(tolerance)) << '"' << c.text << '"';
  }
}

TEST(Calculator, GrammarAndPrecedence) {
  ExpectCases(
      {
          {"1+2*3", 7},
          {"2^3^2", 64},  // "^" shares the precedence of "*" and "/" and goes left to right
          {"2*3^2", 36},
          {"2+3^2", 11},
          {"10-4-3", 3},
          {"8/4/2", 1},
          {"(2+3)*4", 20},
          {"((1+2))", 3},
          {"-3+5", 2},
          {"2*-3", -6},
          {"-(2)", -2},  // the sign before "(" is the subtraction of the expression
          {"-(2)*3", -6},
          {"-PI+PI", 0},
          {"1+-2", -1},
          {" 2 3 + 1 ", 24},  // blanks vanish before reading
          {"", 0},
      },
      0);
}

TEST(Calculator, NumberLiterals) {
  ExpectCases(
      {
          {".5", 0.5},
          {"-.5", -0.5},
          {"+.25", 0.25},
          {"5.", 5},
          {".", 0},
          {"1.E2", 100},
          {"1e2", 100},
          {"2.5E-1", 0.25},
          {"1E+2", 100},
          {"1E", 1},  // no exponent digits
          {"3E0", 3},
          {"1,5", 0},  // "," is no terminator: the number is not read
      },
      1e-15L);
  // Literals go through single precision; the rest of the arithmetic is extended.
  EXPECT_EQ(Calc("1.1"), static_cast<long double>(1.1f));
  EXPECT_EQ(Calc("1.1*3"), static_cast<long double>(1.1f) * 3);
  // Several points: the integer part stops at the first, later points are skipped.
  EXPECT_NEAR(double(Calc("1.2.3")), 1.23, 1e-6);
  EXPECT_EQ(Calc("1/0"), std::numeric_limits<long double>::infinity());
  EXPECT_TRUE(std::isnan(Calc("0/0")));
  EXPECT_EQ(Calc("1E5000"), std::numeric_limits<long double>::infinity());
}

TEST(Calculator, ConstantsAndTerminators) {
  ExpectCases(
      {
          {"PI", kPi},
          {"2*PI", 2 * kPi},
          {"pi/2", kPi / 2},
          {"E", std::exp(1.0L)},
          {"E+1", std::exp(1.0L) + 1},
          {"5PI", 0},  // a number must be followed by an operator, a ")" or the end
          {"PI2", 0},
          {"2(3)", 0},
          {"3ABS(2)", 0},
          {"EX", 0},
          {"2^0.5", std::sqrt(2.0L)},
      },
      1e-15L);
}

TEST(Calculator, FunctionsAndTheirDomains) {
  ExpectCases(
      {
          {"ARCTAN(1)", kPi / 4},
          {"COS(0)", 1},
          {"SIN(PI/2)", 1},
          {"TAN(PI/4)", 1},
          {"ABS(-2.5)", 2.5},
          {"EXP(1)", std::exp(1.0L)},
          {"LN(E)", 1},
          {"LN(-1)", -1},  // outside the domain the argument comes back
          {"LN(0)", 0},
          {"LOG(1000)", 3},
          {"LOG(-5)", -5},
          {"SQRT(16)", 4},
          {"SQRT(-4)", -4},
          {"SQR(3)", 9},
          {"SQR(-3)", 9},
          {"INT(2.5)", 2},  // halves go to the even neighbour
          {"INT(3.5)", 4},
          {"ROUND(-2.5)", -2},
          {"ROUND(2.6)", 3},
          {"FRAC(-2.75)", -0.75},
          {"TRUNC(-2.75)", -2},
          {"ARCSIN(1)", kPi / 2},
          {"ARCSIN(0.5)", kPi / 6},
          {"ARCSIN(-1)", -kPi / 2},
          {"ARCCOS(1)", 0},
          {"ARCCOS(0)", kPi / 2},
          {"ARCCOS(0.5)", kPi / 3},
          {"SIGN(0)", 1},
          {"SIGN(-3)", -1},
          {"NOT(0)", -1},
          {"NOT(5)", -6},
          {"NOT(5.7)", -6},
          {"NOT(-1)", 0},
          {"SAT(1.5)", 1},
          {"SAT(-1)", 0},
          {"SAT(0.25)", 0.25},
          {"INV(3)", -3},
          {"CROP(-2)", 0},
          {"CROP(2)", 2},
          {"SQRT(SQR(3)+SQR(4))", 5},
          {"ABS(-2)3", 2},  // what follows the read part is ignored
      },
      1e-7L);
  EXPECT_EQ(Calc("NOT(1E30)"), static_cast<long double>(std::numeric_limits<int64_t>::max()));
  EXPECT_TRUE(std::isnan(Calc("ARCSIN(2)")));
  // "SQR" would match the start of "SQRT(" but needs "(" right after its name.
  EXPECT_EQ(Calc("SQRT(9)"), 3);
  EXPECT_EQ(Calc("SQRT (9)"), 3);  // blanks are gone before names are matched
}

TEST(Calculator, MalformedInputGivesZeroOrThePartRead) {
  ExpectCases(
      {
          {"(1", 0},  // unbalanced
          {"1)", 0},
          {"SQRT(16", 0},
          {")1(", 0},        // balanced counts, wrong order: nothing readable
          {"(1))+((2)", 1},  // balanced counts: reads "(1)" and stops at ")"
          {"2+X", 2},
          {"X+2", 0},
          {"(1A)", 0},
          {"FOO(3)", 0},
          {"2*", 0},
          {"2+", 2},
          {"+", 0},
          {"-", 0},
          {"*3", 0},
          {"\xC0\xFF+1", 0},
      },
      0);
  // Nesting too deep to be meant ends the evaluation without exhausting the stack.
  std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_EQ(Calc(deep), 0);
  std::string calls;
  for (int i = 0; i < 50000; ++i) calls += "ABS(";
  calls += "2" + std::string(50000, ')');
  EXPECT_EQ(Calc(calls), 0);
  std::string shallow = std::string(50, '(') + "7" + std::string(50, ')');
  EXPECT_EQ(Calc(shallow), 7);
}

TEST(Calculator, ObjectEvaluatesAgain) {
  TCalculator calculator;
  EXPECT_EQ(calculator.Evaluate("(1"), 0);
  EXPECT_EQ(calculator.Evaluate("6/3"), 2);
  EXPECT_EQ(calculator.Evaluate("x"), 0);
  EXPECT_EQ(calculator.Evaluate("4^0.5"), 2);
}

}  // namespace
