#include "numeric/simplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "numeric/module_state.h"
#include "numeric/num_types.h"

namespace milvastrin {
namespace {

class SimplexTest : public ::testing::Test {
 protected:
  void SetUp() override { ModuleState() = NumericModuleState(); }
};

TEST_F(SimplexTest, FindsTheMinimumOfAQuadratic) {
  const auto f = [](const TVector& b) { return (b[1] - 3) * (b[1] - 3) + (b[2] + 1) * (b[2] + 1); };
  TVector X{0, 1, 1};
  double Fmin = -1;
  MinimizeSimplex(f, 1, 2, X, 5000, 1e-8, Fmin);
  EXPECT_EQ(GetNumError(), 0);
  EXPECT_NEAR(X[1], 3, 1e-8);
  EXPECT_NEAR(X[2], -1, 1e-8);
  EXPECT_EQ(Fmin, f(X));
  EXPECT_EQ(X[0], 0);
}

TEST_F(SimplexTest, OneParameter) {
  const auto f = [](const TVector& b) { return (b[0] - 2) * (b[0] - 2); };
  TVector X{5};
  double Fmin = -1;
  MinimizeSimplex(f, 0, 0, X, 5000, 1e-10, Fmin);
  EXPECT_EQ(GetNumError(), 0);
  EXPECT_NEAR(X[0], 2, 1e-10);
}

TEST_F(SimplexTest, ObjectiveSeesZerosBelowLowerBound) {
  int calls = 0;
  const auto f = [&calls](const TVector& b) {
    ++calls;
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], 0);
    return (b[1] - 1) * (b[1] - 1) + b[2] * b[2];
  };
  TVector X{99, 4, 4, 77};  // elements outside Lb..Ub are neither read nor written
  double Fmin = -1;
  MinimizeSimplex(f, 1, 2, X, 5000, 1e-6, Fmin);
  EXPECT_EQ(X[0], 99);
  EXPECT_EQ(X[3], 77);
  EXPECT_GT(calls, 3);

  calls = 0;
  X = {99, 4, 4, 77};
  SetNumError(-5);
  MinimizeSimplex(f, 1, 2, X, 0, 1e-6, Fmin);
  EXPECT_EQ(calls, 1);
}

TEST_F(SimplexTest, IterationLimits) {
  struct Case {
    const char* name;
    int32_t maxIter;
    double tol;
    int expectedCalls;
    int32_t code;
  };
  // The start costs 3 evaluations for two parameters, every iteration 1 or 2.
  const Case cases[] = {
      {"MaxIter 0", 0, 1e-6, 1, 0},
      {"MaxIter -5", -5, 1e-6, 1, 0},
      {"Tol 0", 40, 0, -1, -1},
      {"one iteration", 1, 1e-6, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    const auto f = [&calls](const TVector& b) {
      ++calls;
      return (b[0] - 3) * (b[0] - 3) + (b[1] + 1) * (b[1] + 1);
    };
    TVector X{1, 1};
    double Fmin = -1;
    SetNumError(-5);
    MinimizeSimplex(f, 0, 1, X, c.maxIter, c.tol, Fmin);
    EXPECT_EQ(GetNumError(), c.code);
    if (c.expectedCalls > 0) {
      EXPECT_EQ(calls, c.expectedCalls);
      EXPECT_EQ(X, (TVector{1, 1}));
      EXPECT_EQ(Fmin, 8);
    } else {
      EXPECT_GE(calls, 3 + c.maxIter);
      EXPECT_LE(calls, 3 + 2 * c.maxIter);
    }
  }
}

TEST_F(SimplexTest, DegenerateSimplexReturnsAtOnce) {
  // All-zero start: every vertex is the same point, Dmax is 0.
  int calls = 0;
  const auto quadratic = [&calls](const TVector& b) {
    ++calls;
    return (b[0] - 1) * (b[0] - 1) + (b[1] - 1) * (b[1] - 1);
  };
  TVector X{0, 0};
  double Fmin = -1;
  MinimizeSimplex(quadratic, 0, 1, X, 100, 1e-6, Fmin);
  EXPECT_EQ(GetNumError(), 0);
  EXPECT_EQ(X, (TVector{0, 0}));
  EXPECT_EQ(Fmin, 2);
  EXPECT_EQ(calls, 5);  // 3 vertices, reflection, contraction

  // A flat objective: best = worst = vertex 0, (1.5, 2), which is replaced by
  // the reflection (0.5, 3) and then by the contraction (0.75, 2.75).
  const auto flat = [](const TVector&) { return 4.0; };
  struct Case {
    int32_t maxIter;
    int32_t code;
  };
  for (const Case& c : {Case{100, 0}, Case{1, -1}}) {
    SCOPED_TRACE(c.maxIter);
    X = {1, 2};
    MinimizeSimplex(flat, 0, 1, X, c.maxIter, 1e-6, Fmin);
    EXPECT_EQ(GetNumError(), c.code);
    EXPECT_EQ(X, (TVector{0.75, 2.75}));
    EXPECT_EQ(Fmin, 4);
  }
}

// An objective defined by a table of points; it records where it was called.
struct Scripted {
  std::map<std::vector<double>, double> values;
  int32_t lb = 0;
  std::vector<std::vector<double>> calls;
  double operator()(const TVector& b) {
    std::vector<double> key(b.begin() + lb, b.end());
    calls.push_back(key);
    const auto it = values.find(key);
    return it == values.end() ? 100 : it->second;
  }
};

TEST_F(SimplexTest, StepsFollowTheAcceptanceRules) {
  struct Case {
    const char* name;
    TVector start;
    std::map<std::vector<double>, double> values;
    int32_t maxIter;
    std::vector<std::vector<double>> calls;
    TVector result;
    double fmin;
    int32_t code;
  };
  const Case cases[] = {
      // Vertices 3 (best) and 2; reflection 4 beats the best, expansion 6 only
      // ties it, so 4 replaces 2. The second iteration's reflection 5 and
      // contraction 3.5 fail: shrink, no evaluation.
      {"expansion tie keeps the reflection",
       {2},
       {{{3}, 1}, {{2}, 2}, {{4}, 0.5}, {{6}, 1}},
       2,
       {{3}, {2}, {4}, {6}, {5}, {3.5}},
       {4},
       0.5,
       -1},
      // Expansion 6 beats the best and is written in the last iteration,
      // but the result is the best vertex as the iteration started.
      {"better vertex of the last iteration is not returned",
       {2},
       {{{3}, 1}, {{2}, 2}, {{4}, 0.5}, {{6}, 0.1}},
       1,
       {{3}, {2}, {4}, {6}},
       {3},
       1,
       -1},
      // Reflection 4 (0.5) is no better than the best (0) but not above the
      // worst (1): it replaces 2 first, and the contraction goes towards it.
      {"contraction towards the replaced worst",
       {2},
       {{{3}, 0}, {{2}, 1}, {{4}, 0.5}, {{3.5}, 0.2}},
       1,
       {{3}, {2}, {4}, {3.5}},
       {3},
       0,
       -1},
      // Reflection 4 and contraction 2.5 both fail: the vertex 2 shrinks to
      // 2.5 but keeps its old value 1. The next contraction 2.75 (5) is above
      // that stale value, so it shrinks again instead of being accepted.
      {"shrink keeps the old values",
       {2},
       {{{3}, 0}, {{2}, 1}, {{4}, 5}, {{2.5}, 10}, {{3.5}, 7}, {{2.75}, 5}},
       2,
       {{3}, {2}, {4}, {2.5}, {3.5}, {2.75}},
       {3},
       0,
       -1},
      // Two parameters: the reflection (3, 3) is not better than the best
      // but better than the middle vertex, so it replaces the worst (2, 2);
      // the next reflection is taken from the new vertex set.
      {"reflection better than a non-worst vertex",
       {2, 2},
       {{{3, 2}, 1}, {{2, 3}, 3}, {{2, 2}, 5}, {{3, 3}, 2}},
       2,
       {{3, 2}, {2, 3}, {2, 2}, {3, 3}, {4, 2}, {2.5, 2.75}},
       {3, 2},
       1,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted f{c.values, 0, {}};
    TVector X = c.start;
    const auto ub = static_cast<int32_t>(X.size()) - 1;
    double Fmin = -1;
    MinimizeSimplex(std::ref(f), 0, ub, X, c.maxIter, 1e-9, Fmin);
    EXPECT_EQ(f.calls, c.calls);
    EXPECT_EQ(X, c.result);
    EXPECT_EQ(Fmin, c.fmin);
    EXPECT_EQ(GetNumError(), c.code);
  }
}

}  // namespace
}  // namespace milvastrin
