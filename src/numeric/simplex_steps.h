#pragma once
// The Nelder-Mead iteration behind MinimizeSimplex, as a template over the
// objective and the number of varied parameters: a fit that knows both calls
// its objective directly, and with kNPar fixed the loops over the vertices
// unroll. kNPar = 0 takes the number from Lb..Ub. Every instance performs the
// same operations in the same order, so all give the same results.
//
// Sources. J. A. Nelder and R. Mead, A simplex method for function
// minimization, Computer Journal 7 (1965) 308-313, in this variant:
// reflection through the centroid M of the other vertices with α = 1
// (2M - W), expansion to 3Pr - 2M, i.e. γ = 3 in the paper's
// P** = γP* + (1 - γ)M where it suggests γ = 2, accepted when it beats the
// best vertex (the paper's test, not the later one against the reflected
// point), a single contraction (M + W)/2 towards the worst vertex after it
// may have been replaced by the reflected one (β = 1/2), else a shrink of all
// vertices halfway towards the best. Start: the given point and one vertex
// per parameter with that coordinate times 1.5 (a zero coordinate would
// never move). Stop: after MaxIter iterations or when no coordinate of the
// worst vertex differs from the best one's by Tol or more (not the paper's
// test on the spread of the values); no restart.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "numeric/num_types.h"

namespace milvastrin {

inline constexpr int32_t SimplexIterationLimitError = -1;
inline constexpr double SimplexStartFactor = 1.5;

template <int32_t kNPar, class Objective>
void MinimizeSimplexSteps(const Objective& Func, int32_t Lb, int32_t Ub, TVector& X,
                          int32_t MaxIter, double Tol, double& Fmin) {
  // The objective sees vectors 0..Ub whose elements below Lb are 0, whatever X
  // holds there; Pr and Pt are such vectors and are reused for every call.
  TVector Pr, Pt;
  AllocVector(Pr, Ub);
  AllocVector(Pt, Ub);

  if (MaxIter < 1 || Ub < Lb) {
    for (int32_t j = Lb; j <= Ub; ++j) Pt[j] = X[j];
    Fmin = Func(Pt);
    SetNumError(NumOk);
    return;
  }

  const int32_t NPar = kNPar > 0 ? kNPar : Ub - Lb + 1;
  const size_t n = static_cast<size_t>(NPar);
  const size_t vertices = n + 1;
  // One block: the vertex matrix (row r is vertex Lb + r, column c is
  // parameter Lb + c), then the vertex values, then the centroid.
  constexpr size_t kFixedWork = kNPar > 0 ? (kNPar + 1) * kNPar + (kNPar + 1) + kNPar : 1;
  std::array<double, kFixedWork> fixedWork{};
  std::vector<double> work;
  if (kNPar == 0) work.assign(vertices * n + vertices + n, 0);
  double* const P = kNPar > 0 ? fixedWork.data() : work.data();
  double* const F = P + vertices * n;
  double* const M = F + vertices;
  auto row = [P, n](size_t r) { return P + r * n; };

  for (size_t r = 0; r < vertices; ++r)
    for (size_t c = 0; c < n; ++c) row(r)[c] = X[Lb + c];
  for (size_t r = 0; r < n; ++r) row(r)[r] *= SimplexStartFactor;

  for (size_t r = 0; r < vertices; ++r) {
    for (size_t c = 0; c < n; ++c) Pt[Lb + c] = row(r)[c];
    F[r] = Func(Pt);
  }

  auto replaceWorst = [&](size_t worst, const TVector& Q, double v) {
    for (size_t c = 0; c < n; ++c) row(worst)[c] = Q[Lb + c];
    F[worst] = v;
  };

  int64_t k = 1;
  size_t best = 0;
  double Dmax = 0;
  do {
    best = 0;
    size_t worst = 0;
    for (size_t r = 1; r < vertices; ++r) {
      if (F[r] < F[best])
        best = r;
      else if (F[r] > F[worst])
        worst = r;
    }

    for (size_t c = 0; c < n; ++c) {
      double sum = 0;
      for (size_t r = 0; r < vertices; ++r)
        if (r != worst) sum += row(r)[c];
      M[c] = sum / NPar;
    }

    for (size_t c = 0; c < n; ++c) Pr[Lb + c] = 2 * M[c] - row(worst)[c];
    const double Fr = Func(Pr);

    if (Fr < F[best]) {
      for (size_t c = 0; c < n; ++c) Pt[Lb + c] = 3 * Pr[Lb + c] - 2 * M[c];
      const double Ft = Func(Pt);
      if (Ft < F[best])
        replaceWorst(worst, Pt, Ft);
      else
        replaceWorst(worst, Pr, Fr);
    } else {
      bool someAbove = false;
      for (size_t r = 0; r < vertices; ++r)
        if (r != worst && F[r] > Fr) {
          someAbove = true;
          break;
        }
      if (someAbove) {
        replaceWorst(worst, Pr, Fr);
      } else {
        if (Fr <= F[worst]) replaceWorst(worst, Pr, Fr);
        for (size_t c = 0; c < n; ++c) Pt[Lb + c] = 0.5 * (M[c] + row(worst)[c]);
        const double Ft = Func(Pt);
        if (Ft <= F[worst]) {
          replaceWorst(worst, Pt, Ft);
        } else {
          // The values are deliberately not recomputed after a shrink.
          for (size_t r = 0; r < vertices; ++r)
            for (size_t c = 0; c < n; ++c) row(r)[c] = 0.5 * (row(best)[c] + row(r)[c]);
        }
      }
    }

    Dmax = 0;
    for (size_t c = 0; c < n; ++c) {
      const double d = std::fabs(row(worst)[c] - row(best)[c]);
      if (d > Dmax) Dmax = d;
    }
    ++k;
  } while (Dmax >= Tol && k <= MaxIter);

  // best is the vertex found best when the last iteration started; a better
  // vertex written during that iteration is not returned.
  for (size_t c = 0; c < n; ++c) X[Lb + c] = row(best)[c];
  Fmin = F[best];
  SetNumError(k > MaxIter ? SimplexIterationLimitError : NumOk);
}

}  // namespace milvastrin
