#pragma once
// Evaluates the arithmetic of layout formulas once their names have become numbers. Never fails
// loudly: unbalanced parentheses give 0, and an unreadable part ends the evaluation with the value
// computed so far (0 standing for the unreadable factor).
#include <cstdint>
#include <string>
#include <string_view>

class TCalculator {
 public:
  long double Evaluate(std::string_view text);

 private:
  // 1-based position of the next character of Text.
  int32_t Cursor = 1;
  // The expression upper-cased, without characters of code 32 and below, ended by a 0 character.
  std::string Text;
  int32_t Depth = 0;

  unsigned char At(int32_t position) const;
  void SkipOne();
  long double Expression();
  long double Term();
  long double Factor();
  bool ReadNumber(long double& value);
  bool ReadConstant(long double& value);
  bool ReadFunction(long double& value);
};

long double Calc(std::string_view text);
