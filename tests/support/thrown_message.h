#pragma once

#include <string>

namespace mirtal::test {

inline constexpr const char* kNothingThrown = "(nothing thrown)";

// The what() of the Exception that `call` throws, or kNothingThrown; any other
// exception passes through to the test framework, which reports it.
template <class Exception, class Call>
std::string ThrownMessage(Call&& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.what();
  }
  return kNothingThrown;
}

}  // namespace mirtal::test
