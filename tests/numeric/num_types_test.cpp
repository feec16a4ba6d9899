/*
 * Tests the array allocators, the per-thread error code, the fit parameter bounds, the minimizer
 * selector and three small float helpers. `ModuleState()` returns a writable reference to the
 * state these functions share. `SetUp` overwrites it with a default `NumericModuleState` before
 * every test, so codes, bounds and flags never carry over from one test to the next. The last test
 * shows that this state is held per thread.
 */
#include "numeric/num_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

#include "numeric/module_state.h"

namespace milvastrin {
namespace {

class NumTypesTest : public ::testing::Test {
 protected:
  // Without this reset, the zero-fill flag or the stored error code left by one test would change
  // the expected results of later ones.
  void SetUp() override { ModuleState() = NumericModuleState(); }
};

// The bound is the highest index, so the size is ub + 1: ub 32767 gives 32768 elements and ub 0
// gives one. A negative bound, or one above 32767, leaves the vector empty.
TEST_F(NumTypesTest, AllocationBounds) {
  struct Case {
    int32_t ub;
    size_t size;
  };
  // A bad bound releases a vector that held elements.
  const Case cases[] = {{-1, 0}, {32768, 0}, {-2147483647 - 1, 0}, {0, 1}, {32767, 32768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ub);
    // Each case starts with five elements, so a release to size 0 shows up as a change.
    TVector v(5, 1.0);
    AllocVector(v, c.ub);
    EXPECT_EQ(v.size(), c.size);
    TIntVector iv(5, 1);
    AllocIntVector(iv, c.ub);
    EXPECT_EQ(iv.size(), c.size);
  }
}

// Growing from {1, 2, 3} to ub 4 keeps the three values and appends zeros up to index 4. A smaller
// bound truncates.
TEST_F(NumTypesTest, ResizingKeepsOldElementsAndZeroesNewOnes) {
  TVector v;
  AllocVector(v, 2);
  v = {1, 2, 3};
  AllocVector(v, 4);
  EXPECT_EQ(v, (TVector{1, 2, 3, 0, 0}));
  AllocVector(v, 1);
  EXPECT_EQ(v, (TVector{1, 2}));

  TIntVector iv{7, 8};
  AllocIntVector(iv, 3);
  EXPECT_EQ(iv, (TIntVector{7, 8, 0, 0}));

  // Bounds (0, 0) give a 1x1 zero matrix. Growing pads every kept row with zeros and adds zero
  // rows.
  TMatrix m;
  AllocMatrix(m, 0, 0);
  EXPECT_EQ(m, (TMatrix{{0}}));
  m = {{1, 2}, {3, 4}};
  AllocMatrix(m, 2, 2);
  EXPECT_EQ(m, (TMatrix{{1, 2, 0}, {3, 4, 0}, {0, 0, 0}}));
  // Bounds (0, 1) give one row of two columns: the first bound indexes rows and the second indexes
  // columns.
  AllocMatrix(m, 0, 1);
  EXPECT_EQ(m, (TMatrix{{1, 2}}));
}

// One bound out of range empties the whole matrix, not only that dimension.
TEST_F(NumTypesTest, MatrixWithOneBadBoundIsReleased) {
  for (const auto& [ub1, ub2] : {std::pair{5, -1}, {-1, 5}, {32768, 0}, {0, 32768}}) {
    TMatrix m{{1, 2}, {3, 4}};
    AllocMatrix(m, ub1, ub2);
    EXPECT_TRUE(m.empty()) << ub1 << ", " << ub2;
  }
}

TEST_F(NumTypesTest, ZeroFillClearsKeptElements) {
  // With the flag set, every element reads 0 after the call, including those a resize would
  // otherwise keep.
  ModuleState().ZeroFillNewArrays = true;
  TVector v{1, 2};
  AllocVector(v, 3);
  EXPECT_EQ(v, (TVector{0, 0, 0, 0}));
  TMatrix m{{5}};
  AllocMatrix(m, 1, 1);
  EXPECT_EQ(m, (TMatrix{{0, 0}, {0, 0}}));
}

// `NumErrorResult` stores its code and returns its second argument. Reading the code does not
// clear it, and a later code 0 overwrites a stored failure.
TEST_F(NumTypesTest, ErrorCodeIsStoredAndReadWithoutClearing) {
  EXPECT_EQ(GetNumError(), 0);
  EXPECT_EQ(NumErrorResult(-3, LargestFloat), LargestFloat);
  EXPECT_EQ(GetNumError(), -3);
  EXPECT_EQ(GetNumError(), -3);
  SetNumError(-7);
  EXPECT_EQ(GetNumError(), -7);
  EXPECT_EQ(NumErrorResult(0, -2.5), -2.5);
  EXPECT_EQ(GetNumError(), 0);
}

// A pair is stored only for indices 0 to 10 (the limit read back at the end) and only when low <
// high. Equal bounds, inverted bounds and larger indices store nothing.
TEST_F(NumTypesTest, FitParamBounds) {
  struct Case {
    uint8_t i;
    double low, high;
    bool stored;
  };
  const Case cases[] = {
      {11, 0, 1, false}, {255, 0, 1, false}, {2, 5, 5, false},
      {2, 6, 5, false},  {10, 0, 1, true},   {0, -1e6, 1e6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.i));
    // Resetting per case keeps a pair stored by an earlier row from showing up in this one.
    ModuleState() = NumericModuleState();
    SetFitParamBounds(c.i, c.low, c.high);
    const NumericModuleState& s = ModuleState();
    // The first call creates both vectors even when it stores nothing.
    ASSERT_EQ(s.ParamLowBounds.size(), 11u);
    ASSERT_EQ(s.ParamHighBounds.size(), 11u);
    for (size_t j = 0; j <= 10; ++j) {
      // Only slot i may change; every other slot must stay 0.
      const bool here = c.stored && j == c.i;
      EXPECT_EQ(s.ParamLowBounds[j], here ? c.low : 0);
      EXPECT_EQ(s.ParamHighBounds[j], here ? c.high : 0);
    }
  }
  EXPECT_EQ(GetFitParamLimit(), 10);
}

// The default is 0 and `MinimizerSimplex` reads back as 1. Any byte, 200 included, is stored
// without a range check.
TEST_F(NumTypesTest, MinimizerStoresAnyByte) {
  EXPECT_EQ(GetMinimizer(), 0);
  SetMinimizer(MinimizerSimplex);
  EXPECT_EQ(GetMinimizer(), 1);
  SetMinimizer(200);
  EXPECT_EQ(GetMinimizer(), 200);
}

// Both zeros count as positive. `FloatMax` with NaN first gives the other argument, but with NaN
// second it gives NaN.
TEST_F(NumTypesTest, SmallOperations) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(FloatSign(0.0), 1);
  EXPECT_EQ(FloatSign(-0.0), 1);
  EXPECT_EQ(FloatSign(-1e-300), -1);
  EXPECT_EQ(FloatSign(3), 1);
  EXPECT_EQ(FloatMax(2, 2), 2);
  EXPECT_EQ(FloatMax(-1, 3), 3);
  EXPECT_EQ(FloatMax(3, -1), 3);
  EXPECT_EQ(FloatMax(nan, 4), 4);
  EXPECT_TRUE(std::isnan(FloatMax(4, nan)));
  double a = 1, b = -2;
  SwapFloats(a, b);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 1);
}

// A new thread sees defaults for all four values set here. Its own `SetNumError(-6)` leaves this
// thread's code at -3.
TEST_F(NumTypesTest, StateIsPerThread) {
  SetNumError(-3);
  SetMinimizer(MinimizerSimplex);
  SetFitParamBounds(1, 0, 100);
  ModuleState().WithBottom = true;
  int32_t otherCode = 1;
  uint8_t otherMinimizer = 1;
  size_t otherBounds = 1;
  bool otherBottom = true;
  // The lambda captures by reference, and `join` precedes the reads, so the thread's writes are
  // complete when they are checked.
  std::thread t([&] {
    otherCode = GetNumError();
    otherMinimizer = GetMinimizer();
    otherBounds = ModuleState().ParamLowBounds.size();
    otherBottom = ModuleState().WithBottom;
    SetNumError(-6);
  });
  t.join();
  EXPECT_EQ(otherCode, 0);
  EXPECT_EQ(otherMinimizer, 0);
  EXPECT_EQ(otherBounds, 0u);
  EXPECT_FALSE(otherBottom);
  EXPECT_EQ(GetNumError(), -3);
}

}  // namespace
}  // namespace milvastrin
