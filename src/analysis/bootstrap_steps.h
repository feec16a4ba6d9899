#pragma once
// The steps of the bootstrap: one refit (on the calling thread's numerical
// state), the spread of the refitted values and the limits built from it.

#include <optional>
#include <span>

#include "model/assay_model.h"
#include "numeric/num_types.h"

namespace milvastrin {

// Straight-line refit of Y*[1..n]: (targetY − B[0]) / B[1], or nothing when the
// fit fails. B needs indices 0..1, V 0..1 × 0..1. A slope of exactly 0 traps.
std::optional<Extended> LinearRefitEstimate(const TVector& X, const TVector& Ystar, int n,
                                            Extended targetY, TVector& B, TMatrix& V);

// Hill refit of Y*[1..n] with the curve without a bottom. It starts at B[1] =
// the largest Y*, clamped to the bounds 0..100 of B[1] (a start outside them
// would stop the simplex at once). Nothing when the fit fails or the curve
// does not cross targetY (top at or below it).
// B needs indices 0..9, V 0..9 × 0..9. An estimate that cannot be computed
// traps.
std::optional<Extended> HillRefitEstimate(const TVector& X, const TVector& Ystar, int n,
                                          Extended targetY, double paramTwoHigh, TVector& B,
                                          TMatrix& V);

// Progress bar position before refit k of 1000: k·100/1000 to the nearest
// integer, ties to even.
int RefitProgressPosition(int k);

// √((Σe² − (Σe)²/m) / (m − 1)) of the m estimates in order; 0 when rounding
// alone drives the radicand below zero. A sum that overflows traps.
Extended BootstrapSD(std::span<const Extended> estimates);

// CILowX/CIHighX = X50 ∓ s·t with t = StudentQuantile(999, 0.975), and
// CILow/CIHigh = their inverse dose transforms after removing the shift.
// When a transform traps, none of the four is written.
void SetConfidenceLimits(CompoundResult& record, Extended s, DoseScale xScale, Extended shift);

}  // namespace milvastrin
