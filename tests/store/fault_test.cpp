#include "store/fault.h"

#include <gtest/gtest.h>

namespace mirtal {
namespace {

std::string FaultOf(auto&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no fault)";
}

TEST(Extended, FaultsLikeAnUnmaskedFloatingPointUnit) {
  EXPECT_EQ(FaultOf([] { Extended(1) / Extended(0); }), "Floating point division by zero");
  EXPECT_EQ(FaultOf([] { Extended(0) / Extended(0); }), "Invalid floating point operation");
  EXPECT_EQ(FaultOf([] { Ln(Extended(0)); }), "Floating point division by zero");
  EXPECT_EQ(FaultOf([] { Ln(Extended(-1)); }), "Invalid floating point operation");
  EXPECT_EQ(FaultOf([] { Cbrt(Extended(-8)); }), "Invalid floating point operation");
  EXPECT_EQ(FaultOf([] { Cbrt(Extended(0)); }), "Floating point division by zero");
  EXPECT_EQ(FaultOf([] { Sqrt(Extended(-1)); }), "Invalid floating point operation");
  EXPECT_EQ(FaultOf([] { Exp(Extended(20000)); }), "Floating point overflow");
  EXPECT_EQ(FaultOf([] { Extended(1e300) * Extended(1e300); }), "(no fault)");
  EXPECT_EQ(FaultOf([] { (Extended(1e300) * Extended(1e300)).ToDouble(); }),
            "Floating point overflow");
  EXPECT_EQ(FaultOf([] { CheckedDouble(1e300) * CheckedDouble(1e300); }),
            "Floating point overflow");
}

TEST(Extended, UnderflowQuietlyBecomesZero) {
  EXPECT_EQ(Exp(Extended(-100000)).ToDouble(), 0.0);
  EXPECT_EQ((Extended(1e-300) * Extended(1e-300)).ToDouble(), 0.0);
}

TEST(Extended, HoldsSixtyFourBitsOfMantissa) {
  // 1 + 2^-60 is lost in a double but kept in extended precision.
  const Extended tiny = Extended(1) / Extended(1152921504606846976.0L);
  EXPECT_NE(((Extended(1) + tiny) - Extended(1)).value(), 0.0L);
  // The cube root is e^((1/3) * ln 27): a unit of the 64th bit above 3, which a double
  // loses.
  EXPECT_EQ(Cbrt(Extended(27)).value(), 3.0L + 0x1p-62L);
  EXPECT_EQ(Cbrt(Extended(27)).ToDouble(), 3.0);
  EXPECT_EQ(Power(Extended(2), Extended(10)).ToDouble(), 1024.0);
}

}  // namespace
}  // namespace mirtal
