#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/thrown_message.h"

// Expects `statement` to throw `exception` with exactly `message` as its what().
#define EXPECT_THROW_MSG(statement, exception, message)                                         \
  EXPECT_EQ(::mirtal::test::ThrownMessage<exception>([&] { statement; }), std::string(message)) \
      << "in: " #statement

namespace mirtal::test {

// Names each row of a parameter table after its `name`, so that a failing row
// says what it is.
struct RowName {
  template <class Param>
  std::string operator()(const testing::TestParamInfo<Param>& info) const {
    return info.param.name;
  }
};

}  // namespace mirtal::test
