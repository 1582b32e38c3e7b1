#include "core/fault.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/gtest_extra.h"

namespace mirtal {
namespace {

TEST(Extended, FaultsLikeAnUnmaskedFloatingPointUnit) {
  EXPECT_THROW_MSG(Extended(1) / Extended(0), Error, "Floating point division by zero");
  EXPECT_THROW_MSG(Extended(0) / Extended(0), Error, "Invalid floating point operation");
  EXPECT_THROW_MSG(Ln(Extended(0)), Error, "Floating point division by zero");
  EXPECT_THROW_MSG(Ln(Extended(-1)), Error, "Invalid floating point operation");
  EXPECT_THROW_MSG(Cbrt(Extended(-8)), Error, "Invalid floating point operation");
  EXPECT_THROW_MSG(Cbrt(Extended(0)), Error, "Floating point division by zero");
  EXPECT_THROW_MSG(Sqrt(Extended(-1)), Error, "Invalid floating point operation");
  EXPECT_THROW_MSG(Exp(Extended(20000)), Error, "Floating point overflow");
  EXPECT_NO_THROW(Extended(1e300) * Extended(1e300));
  EXPECT_THROW_MSG((Extended(1e300) * Extended(1e300)).ToDouble(), Error,
                   "Floating point overflow");
  EXPECT_THROW_MSG(CheckedDouble(1e300) * CheckedDouble(1e300), Error, "Floating point overflow");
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

// Plain double code raises its faults through the status flags after the fact.
TEST(FaultFlags, RaiseWhatTheThreadsOwnArithmeticRaised) {
  volatile double zero = 0;
  volatile double big = 1e300;
  volatile double tiny = 1e-300;
  ClearFaultFlags();
  EXPECT_NO_THROW(RaiseFaultFlags());
  volatile double r = 1 / zero;
  EXPECT_THROW_MSG(RaiseFaultFlags(), Error, "Floating point division by zero");
  EXPECT_NO_THROW(RaiseFaultFlags());  // raising clears them
  r = big * big - big * big;           // overflow, then inf − inf
  EXPECT_THROW_MSG(RaiseFaultFlags(), Error, "Floating point overflow");
  r = zero / zero;
  EXPECT_THROW_MSG(RaiseFaultFlags(), Error, "Invalid floating point operation");
  r = tiny * tiny + 0.1;  // underflow and inexact pass
  EXPECT_NO_THROW(RaiseFaultFlags());
  (void)r;
}

TEST(FaultFlags, AreKeptByEachThreadForItself) {
  volatile double zero = 0;
  ClearFaultFlags();
  std::string seen;
  std::thread other([&] {
    ClearFaultFlags();
    volatile double r = zero / zero;
    (void)r;
    seen = test::ThrownMessage<Error>([] { RaiseFaultFlags(); });
  });
  other.join();
  EXPECT_EQ(seen, "Invalid floating point operation");
  EXPECT_NO_THROW(RaiseFaultFlags());
}

}  // namespace
}  // namespace mirtal
