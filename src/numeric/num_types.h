#pragma once
// Common ground of the numerical library: its array types, constants, the
// per-thread error code and fitting options, and three small operations.
// Arrays count from 0; every routine takes explicit index bounds.

#include <cstdint>
#include <vector>

namespace milvastrin {

using Float = double;
using TVector = std::vector<double>;
using TIntVector = std::vector<int32_t>;
using TMatrix = std::vector<TVector>;

inline constexpr int32_t ArrayIndexLimit = 32767;
// IEEE 754 double: the largest finite value to 16 digits (two ulps below
// it), 2^-52, ln 2^-1022 (the smallest normal number) and ln LargestFloat.
inline constexpr double LargestFloat = 1.797693134862315E+308;
inline constexpr double MachineEpsilon = 2.220446049250313E-16;
inline constexpr double MinLog = -708.3964185322641;
inline constexpr double MaxLog = 709.782712893384;

// Error codes: 0 success, negative failures (meaning depends on the family).
inline constexpr int32_t NumOk = 0;

// Minimizer codes.
inline constexpr uint8_t MinimizerSimplex = 1;

// Resize to indices 0..Ub keeping old elements and zeroing new ones; a bound
// below 0 or above ArrayIndexLimit releases the array (makes it empty).
void AllocVector(TVector& V, int32_t Ub);
void AllocIntVector(TIntVector& V, int32_t Ub);
void AllocMatrix(TMatrix& A, int32_t Ub1, int32_t Ub2);

// The error code is per thread: independent fits may run on several threads.
int32_t GetNumError();
void SetNumError(int32_t code);
double NumErrorResult(int32_t code, double value);

void SetMinimizer(uint8_t kind);
uint8_t GetMinimizer();
uint8_t GetFitParamLimit();
void SetFitParamBounds(uint8_t i, double low, double high);

double FloatMax(double a, double b);
int32_t FloatSign(double x);
void SwapFloats(double& a, double& b);

}  // namespace milvastrin
