/*
 * Checks how arithmetic faults turn into Error exceptions with fixed texts. Extended and
 * CheckedDouble throw from their own operations, while plain double arithmetic only sets the
 * processor's status flags, which RaiseFaultFlags turns into an exception afterwards. FaultOf
 * reduces both ways to a string, so a check is one comparison. The flag tests depend on order:
 * clear the flags, do the arithmetic, then raise, because a flag stays set after the statement
 * that caused it.
 */
#include "store/fault.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace mirtal {
namespace {

// Only Error is caught, so an exception of another type escapes and fails the test. The call's
// result is discarded.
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
  EXPECT_EQ(FaultOf([] { Sqrt(Extended(-1)); }), "Invalid floating point operation");
  EXPECT_EQ(FaultOf([] { Exp(Extended(20000)); }), "Floating point overflow");
  // 1e600 is too large for a double but fits the extended range, so the product passes here and
  // faults on the next line, when it is narrowed.
  EXPECT_EQ(FaultOf([] { Extended(1e300) * Extended(1e300); }), "(no fault)");
  EXPECT_EQ(FaultOf([] { (Extended(1e300) * Extended(1e300)).ToDouble(); }),
            "Floating point overflow");
  EXPECT_EQ(FaultOf([] { CheckedDouble(1e300) * CheckedDouble(1e300); }),
            "Floating point overflow");
}

TEST(Extended, UnderflowQuietlyBecomesZero) {
  EXPECT_EQ(Exp(Extended(-100000)).ToDouble(), 0.0);
  // The product 1e-600 still fits the extended range; narrowing it to a double, whose least value
  // is about 5e-324, gives the zero.
  EXPECT_EQ((Extended(1e-300) * Extended(1e-300)).ToDouble(), 0.0);
}

TEST(Extended, HoldsSixtyFourBitsOfMantissa) {
  // 1 + 2^-60 is lost in a double but kept in extended precision.
  const Extended tiny = Extended(1) / Extended(1152921504606846976.0L);
  EXPECT_NE(((Extended(1) + tiny) - Extended(1)).value(), 0.0L);
  EXPECT_EQ(Cbrt(Extended(27)).value(), 3.0L);
  EXPECT_EQ(Power(Extended(2), Extended(10)).ToDouble(), 1024.0);
}

// Plain double code raises its faults through the status flags after the fact.
TEST(FaultFlags, RaiseWhatTheThreadsOwnArithmeticRaised) {
  // Volatile operands keep the compiler from working out the results itself, which would set no
  // flags at run time.
  volatile double zero = 0;
  volatile double big = 1e300;
  volatile double tiny = 1e-300;
  ClearFaultFlags();
  EXPECT_EQ(FaultOf([] { RaiseFaultFlags(); }), "(no fault)");
  volatile double r = 1 / zero;
  EXPECT_EQ(FaultOf([] { RaiseFaultFlags(); }), "Floating point division by zero");
  EXPECT_EQ(FaultOf([] { RaiseFaultFlags(); }), "(no fault)");  // raising clears them
  // Two flags are set at once, and the overflow is the one reported.
  r = big * big - big * big;                                    // overflow, then inf − inf
  EXPECT_EQ(FaultOf([] { RaiseFaultFlags(); }), "Floating point overflow");
  r = zero / zero;
  EXPECT_EQ(FaultOf([] { RaiseFaultFlags(); }), "Invalid floating point operation");
  r = tiny * tiny + 0.1;  // underflow and inexact pass
  EXPECT_EQ(FaultOf([] { RaiseFaultFlags(); }), "(no fault)");
  (void)r;
}

TEST(FaultFlags, AreKeptByEachThreadForItself) {
  volatile double zero = 0;
  ClearFaultFlags();
  std::string seen;
  std::thread other([&] {
    // A new thread starts with a copy of its creator's floating-point environment, so it clears
    // its own flags first.
    ClearFaultFlags();
    volatile double r = zero / zero;
    (void)r;
    seen = FaultOf([] { RaiseFaultFlags(); });
  });
  // The join must come before seen is read, since the other thread writes it.
  other.join();
  EXPECT_EQ(seen, "Invalid floating point operation");
  EXPECT_EQ(FaultOf([] { RaiseFaultFlags(); }), "(no fault)");
}

}  // namespace
}  // namespace mirtal
