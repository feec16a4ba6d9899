// Inverse of the regularized incomplete beta function: a normal-based first
// guess when both parameters exceed 1, interval halving until the bracket is
// close, then at most eight safeguarded Newton steps. Upper tails are handled
// in the reflected problem I_(1-x)(b, a) = 1 - y, which keeps x small.
//
// Sources. The first guess is A&S 26.5.22: x = a / (a + b e^(2w)) with
// w = y_p sqrt(h + λ)/h - (1/(2b-1) - 1/(2a-1)) (λ + 5/6 - 2/(3h)),
// h = 2 / (1/(2a-1) + 1/(2b-1)), λ = (y_p^2 - 3)/6, y_p the upper normal
// quantile of y. Bracketing by halving with an accelerated step, Newton steps
// on I_x(a,b) - y with the density x^(a-1) (1-x)^(b-1) / B(a,b) as derivative
// and the thresholds 1e-4, 1e-6, 128ε and 256ε follow S. L. Moshier,
// Methods and Programs for Mathematical Functions (1989).

#include <cmath>

#include "numeric/num_types.h"
#include "numeric/special_functions.h"

namespace milvastrin {

namespace {

enum class Phase { Halving, Newton, Underflow, Final };

struct InverseBetaState {
  double aa, bb, y0;  // the caller's problem
  double a, b, y;     // the problem being solved, reflected or not
  bool reflected = false;
  double x = 0, yx = 0;
  double x0 = 0, yl = 0, x1 = 1, yh = 1;
  double d = 0;  // convergence threshold of the halving phase
  bool newtonUsed = false;
  int halvingReflections = 0;

  void Reflect(bool on) {
    reflected = on;
    a = on ? bb : aa;
    b = on ? aa : bb;
    y = on ? 1 - y0 : y0;
  }
};

// Halving of [x0, x1] whose split f starts as a linear interpolation and,
// while trials keep landing on one side of the root, is pushed towards the
// other end of the bracket, so that a one-sided approach does not crawl.
Phase Halving(InverseBetaState& s) {
  for (;;) {
    int k = 0;
    double f = 0.5;
    bool restart = false;
    for (int i = 0; i < 100 && !restart; ++i) {
      if (i != 0) {
        s.x = s.x0 + f * (s.x1 - s.x0);
        if (s.x == 1) s.x = 1 - MachineEpsilon;
        if (s.x == 0) {
          f = 0.5;
          s.x = s.x0 + f * (s.x1 - s.x0);
          if (s.x == 0) return Phase::Underflow;
        }
        s.yx = IncompleteBeta(s.a, s.b, s.x);
        if (std::fabs((s.x1 - s.x0) / (s.x1 + s.x0)) < s.d) return Phase::Newton;
        if (std::fabs((s.yx - s.y) / s.y) < s.d) return Phase::Newton;
      }
      if (s.yx < s.y) {
        s.x0 = s.x;
        s.yl = s.yx;
        if (k < 0) {
          k = 0;
          f = 0.5;
        } else if (k > 3) {
          f = 1 - (1 - f) * (1 - f);
        } else if (k > 1) {
          f = 0.5 * f + 0.5;
        } else {
          f = (s.y - s.yx) / (s.yh - s.yl);
        }
        k += 1;
        if (s.x0 > 0.75) {
          // For a monotone function one reflection settles the side; a second
          // one means the values are rounding noise (e.g. a = b = 1e-300), and
          // reflecting again would never end.
          if (s.halvingReflections++ > 0) {
            SetNumError(-6);
            return Phase::Final;
          }
          s.Reflect(!s.reflected);
          s.x = 1 - s.x;
          s.yx = IncompleteBeta(s.a, s.b, s.x);
          s.x0 = 0;
          s.yl = 0;
          s.x1 = 1;
          s.yh = 1;
          restart = true;
        }
      } else {
        s.x1 = s.x;
        if (s.reflected && s.x1 < MachineEpsilon) {
          s.x = 0;
          return Phase::Final;
        }
        s.yh = s.yx;
        if (k > 0) {
          k = 0;
          f = 0.5;
        } else if (k < -3) {
          f = f * f;
        } else if (k < -1) {
          f = 0.5 * f;
        } else {
          f = (s.yx - s.y) / (s.yh - s.yl);
        }
        k -= 1;
      }
    }
    if (restart) continue;
    SetNumError(-6);
    if (s.x0 >= 1) {
      s.x = 1 - MachineEpsilon;
      return Phase::Final;
    }
    if (s.x <= 0) return Phase::Underflow;
    return Phase::Newton;
  }
}

// Newton's method safeguarded by the bracket: a step leaving [x0, x1] is
// replaced by one that moves part of the way towards the bracket end.
Phase Newton(InverseBetaState& s) {
  if (s.newtonUsed) return Phase::Final;
  s.newtonUsed = true;
  const double lg = LnGammaFn(s.a + s.b) - LnGammaFn(s.a) - LnGammaFn(s.b);
  for (int i = 0; i < 8; ++i) {
    if (i != 0) s.yx = IncompleteBeta(s.a, s.b, s.x);
    if (s.yx < s.yl) {
      s.x = s.x0;
      s.yx = s.yl;
    } else if (s.yx > s.yh) {
      s.x = s.x1;
      s.yx = s.yh;
    } else if (s.yx < s.y) {
      s.x0 = s.x;
      s.yl = s.yx;
    } else {
      s.x1 = s.x;
      s.yh = s.yx;
    }
    if (s.x == 1 || s.x == 0) break;
    double step = (s.a - 1) * std::log(s.x) + (s.b - 1) * std::log(1 - s.x) + lg;
    if (step < MinLog) return Phase::Final;
    if (step > MaxLog) break;
    step = (s.yx - s.y) / std::exp(step);
    double xt = s.x - step;
    if (xt <= s.x0) {
      const double ratio = (s.x - s.x0) / (s.x1 - s.x0);
      xt = s.x0 + 0.5 * ratio * (s.x - s.x0);
      if (xt <= 0) break;
    }
    if (xt >= s.x1) {
      const double ratio = (s.x1 - s.x) / (s.x1 - s.x0);
      xt = s.x1 - 0.5 * ratio * (s.x1 - s.x);
      if (xt >= 1) break;
    }
    s.x = xt;
    if (std::fabs(step / s.x) < 128 * MachineEpsilon) return Phase::Final;
  }
  s.d = 256 * MachineEpsilon;
  return Phase::Halving;
}

}  // namespace

double InverseIncompleteBeta(double aa, double bb, double y0) {
  SetNumError(NumOk);
  // Outside the forward function's domain every trial value reads 0, and the
  // halving would reflect the problem back and forth for ever.
  if (!(aa > 0 && bb > 0)) return NumErrorResult(-1, 0);
  if (y0 <= 0) return 0;
  if (y0 >= 1) return 1;

  InverseBetaState s{aa, bb, y0, aa, bb, y0};
  Phase phase = Phase::Halving;
  if (aa <= 1 || bb <= 1) {
    s.d = 1E-6;
    s.Reflect(false);
    s.x = s.a / (s.a + s.b);
    s.yx = IncompleteBeta(s.a, s.b, s.x);
  } else {
    s.d = 1E-4;
    double yp = -InverseNormal(y0);
    s.Reflect(y0 > 0.5);
    if (s.reflected) yp = -yp;
    const double lgm = (yp * yp - 3) / 6;
    const double ia = 1 / (2 * s.a - 1);
    const double ib = 1 / (2 * s.b - 1);
    const double x = 2 / (ia + ib);
    const double e = 2 * (yp * std::sqrt(x + lgm) / x - (ib - ia) * (lgm + 5.0 / 6 - 2 / (3 * x)));
    if (e < MinLog) {
      phase = Phase::Underflow;
    } else {
      s.x = s.a / (s.a + s.b * std::exp(e));
      s.yx = IncompleteBeta(s.a, s.b, s.x);
      if (std::fabs((s.yx - s.y) / s.y) < 0.2) phase = Phase::Newton;
    }
  }

  while (phase != Phase::Final) {
    switch (phase) {
      case Phase::Halving:
        phase = Halving(s);
        break;
      case Phase::Newton:
        phase = Newton(s);
        break;
      case Phase::Underflow:
        SetNumError(-4);
        s.x = 0;
        phase = Phase::Final;
        break;
      case Phase::Final:
        break;
    }
  }

  if (s.reflected) return s.x <= MachineEpsilon ? 1 - MachineEpsilon : 1 - s.x;
  return s.x;
}

}  // namespace milvastrin
