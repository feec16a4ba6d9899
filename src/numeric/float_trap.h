#pragma once
// The arithmetic faults that end a calculation: division by zero, an invalid
// operation (0/0, the root or logarithm of a negative number) and overflow.
// They are raised by explicit checks at the operation, never by hardware traps,
// and carry the texts the user sees in the error report.

#include <cmath>
#include <stdexcept>
#include <string>

namespace milvastrin {

enum class FloatTrapKind { DivisionByZero, InvalidOperation, Overflow };

inline const char* FloatTrapText(FloatTrapKind kind) {
  switch (kind) {
    case FloatTrapKind::DivisionByZero:
      return "Division by zero";
    case FloatTrapKind::InvalidOperation:
      return "Invalid floating point operation";
    case FloatTrapKind::Overflow:
      return "Floating point overflow";
  }
  return "Invalid floating point operation";
}

class FloatingPointError : public std::runtime_error {
 public:
  explicit FloatingPointError(FloatTrapKind kind)
      : std::runtime_error(FloatTrapText(kind)), kind_(kind) {}
  FloatTrapKind Kind() const { return kind_; }

 private:
  FloatTrapKind kind_;
};

// a / b as the unmasked hardware would do it: x/0 traps as a division by zero,
// 0/0 (or NaN/0) as an invalid operation, an infinite quotient of finite
// operands as an overflow.
// The throw stays out of line so that the division itself inlines into the
// model evaluations.
[[noreturn, gnu::cold, gnu::noinline]] inline void RaiseFloatTrap(FloatTrapKind kind) {
  throw FloatingPointError(kind);
}

template <class T>
T TrappedDivide(T a, T b) {
  if (b == 0) [[unlikely]]
    RaiseFloatTrap(a == 0 || std::isnan(a) ? FloatTrapKind::InvalidOperation
                                           : FloatTrapKind::DivisionByZero);
  const T q = a / b;
  if (std::isinf(q) && std::isfinite(a) && std::isfinite(b)) [[unlikely]]
    RaiseFloatTrap(FloatTrapKind::Overflow);
  return q;
}

// ln x: a negative argument is invalid, ln 0 is the pole (division by zero).
template <class T>
T TrappedLog(T x) {
  if (x < 0 || std::isnan(x)) throw FloatingPointError(FloatTrapKind::InvalidOperation);
  if (x == 0) throw FloatingPointError(FloatTrapKind::DivisionByZero);
  return std::log(x);
}

// A result that left the finite range raises the overflow trap.
template <class T>
T CheckedFinite(T x) {
  if (std::isinf(x)) throw FloatingPointError(FloatTrapKind::Overflow);
  if (std::isnan(x)) throw FloatingPointError(FloatTrapKind::InvalidOperation);
  return x;
}

}  // namespace milvastrin
