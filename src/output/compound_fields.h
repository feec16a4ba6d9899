#pragma once
// The numbers of a compound's result by their key, in one table for every
// writer and reader of results: the run's JSON, the analysis file and the
// audit of a saved analysis. A number added to CompoundResult is added here
// once.

#include <array>

#include "model/assay_model.h"

namespace milvastrin {

// When the run's JSON gives the number a value; null otherwise, wherever the
// window shows none (and the CSV leaves the cell empty).
enum class ShownWhen {
  Always,
  Available,           // the compound has an IC50
  RegressionInterval,  // a regression estimated an interval (the limit is not 0)
  Regression,          // not under the two-point method
  Nonlinear,           // only under the nonlinear method
  NotInRunJson         // kept in analysis files only
};

struct CompoundNumberField {
  const char* Key;
  Extended CompoundResult::*Member;
  ShownWhen Shown;
  // Read as 0 from an analysis file that has no such key (older files).
  bool OptionalInFiles = false;
};

inline constexpr std::array<CompoundNumberField, 13> kCompoundNumberFields{{
    {"ic50", &CompoundResult::IC50, ShownWhen::Available},
    {"ci_low", &CompoundResult::CILow, ShownWhen::RegressionInterval},
    {"ci_high", &CompoundResult::CIHigh, ShownWhen::RegressionInterval},
    {"imax", &CompoundResult::Imax, ShownWhen::Nonlinear},
    {"bottom", &CompoundResult::Bottom, ShownWhen::Nonlinear, true},
    {"r2", &CompoundResult::FitR2, ShownWhen::Regression},
    {"response_level", &CompoundResult::ResponseLevel, ShownWhen::Always},
    {"target_y", &CompoundResult::TargetY, ShownWhen::Always},
    {"x50", &CompoundResult::X50, ShownWhen::Always},
    {"ci_low_x", &CompoundResult::CILowX, ShownWhen::NotInRunJson},
    {"ci_high_x", &CompoundResult::CIHighX, ShownWhen::NotInRunJson},
    {"intercept", &CompoundResult::Intercept, ShownWhen::Always},
    {"slope", &CompoundResult::Slope, ShownWhen::Always},
}};

// Whether the run's JSON shows field's number of record.
bool IsShownInRunJson(const CompoundNumberField& field, const CompoundResult& record);

}  // namespace milvastrin
