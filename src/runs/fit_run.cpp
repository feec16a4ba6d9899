/*
 * Fits dose-response curves to each named series of a table and renders the results. RunFitCommand
 * reads the table, and FitSeries screens each series with SeriesFault before fitting, recording a
 * fault for series skipped or failing. Optional comparisons are computed from the same series, and
 * FitOutput turns fits and comparisons into text, JSON, JSON Lines or CSV. Failed series stay in
 * the output with their fault and are also returned as separate fault lines. Parameter index 0 to
 * 3 means b0, b1, ec50, slope in every renderer.
 */
#include "runs/fit_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "analysis/result_table.h"
#include "model/json_writer.h"
#include "model/number_format.h"
#include "output/comparison_output.h"

namespace milvastrin {

namespace {

// Any value other than Highest or Lowest gives an empty name, which the JSON and CSV writers print
// as an empty string.
const char* BeyondName(IC50Beyond beyond) {
  return beyond == IC50Beyond::Highest ? "highest" : beyond == IC50Beyond::Lowest ? "lowest" : "";
}

std::string Shown(double value) { return FormatGeneral(value, 6); }

// Writes one block per series: a header with name, model and point count, then either the fault or
// the parameters, fit statistics and the dose at the level.
std::string FitText(const std::vector<NamedTableFit>& fits, bool withBottom) {
  std::string text;
  for (const NamedTableFit& f : fits) {
    const DoseCurveFit& fit = f.Result.Fit;
    text += "Fit" + (f.Name.empty() ? std::string() : ": " + f.Name) + " (" +
            (withBottom ? "hill4" : "hill3") + "), n=" + std::to_string(f.N) + "\n";
    if (!fit.Ok) {
      // A failed fit without a recorded fault still gets a message.
      text += "   no fit: " + f.Fault.value_or("the curve cannot be fitted") + "\n";
      continue;
    }
    // A held parameter shows "(fixed)" even when standard errors exist. A free one shows nothing
    // when the fit has no standard errors.
    const auto se = [&](size_t k) {
      if (!fit.Free[k]) return std::string(" (fixed)");
      return fit.SE ? " (SE " + Shown((*fit.SE)[k]) + ")" : std::string();
    };
    text += "   b0 " + Shown(fit.Curve.Bottom) + se(0) + "   b1 " + Shown(fit.Curve.Top) + se(1) +
            "\n   ec50 " + Shown(fit.Curve.EC50) + se(2);
    // The 95% interval follows the EC50 it belongs to, before the slope.
    if (f.Result.EC50CI)
      text += ", 95% CI " + Shown((*f.Result.EC50CI)[0]) + ", " + Shown((*f.Result.EC50CI)[1]);
    text += "   slope " + Shown(fit.Curve.Slope) + se(3) + "\n";
    text += "   rss " + Shown(fit.RSS) + "   df " + std::to_string(fit.Df) + "   sigma " +
            Shown(fit.Sigma) + "   R2 " + FormatFixed(fit.R2, 4) + "\n";
    const CurveLevelDose& at = f.Result.AtLevel;
    text += "   level " + Shown(f.Result.Level) + ": ";
    if (at.Dose)
      text += "dose " + Shown(*at.Dose);
    else
      text += at.Beyond == IC50Beyond::Highest ? "dose > highest dose" : "dose < lowest dose";
    if (at.Between)
      text += " (between " + Shown((*at.Between)[0]) + " and " + Shown((*at.Between)[1]) + ")";
    text += "\n";
  }
  return text;
}

// The key is always written, and an empty optional becomes null rather than an omitted key.
void OptionalNumber(JsonWriter& json, const char* key, const std::optional<double>& value) {
  json.Key(key);
  if (value)
    json.Number(static_cast<Extended>(*value));
  else
    json.Null();
}

// One series' fields, inside an object begun by the caller.
void WriteFitFields(JsonWriter& json, const NamedTableFit& f) {
  const DoseCurveFit& fit = f.Result.Fit;
  json.Key("name");
  json.String(f.Name);
  json.Key("n");
  json.Integer(static_cast<int64_t>(f.N));
  json.Key("ok");
  json.Bool(fit.Ok);
  // A failed fit carries only name, n, ok and error, with no numeric keys.
  if (!fit.Ok) {
    json.Key("error");
    json.String(f.Fault.value_or("the curve cannot be fitted"));
  } else {
    OptionalNumber(json, "b0", fit.Curve.Bottom);
    OptionalNumber(json, "b1", fit.Curve.Top);
    OptionalNumber(json, "ec50", fit.Curve.EC50);
    OptionalNumber(json, "slope", fit.Curve.Slope);
    json.Key("se");
    // se is null when the fit gave no standard errors at all. Inside the object, each held
    // parameter's entry is null.
    if (fit.SE) {
      json.BeginObject(true);
      const std::array<const char*, 4> names{"b0", "b1", "ec50", "slope"};
      for (size_t k = 0; k < names.size(); ++k)
        OptionalNumber(json, names[k],
                       fit.Free[k] ? std::optional<double>((*fit.SE)[k]) : std::nullopt);
      json.EndObject();
    } else {
      json.Null();
    }
    json.Key("ec50_ci");
    if (f.Result.EC50CI) {
      json.BeginArray(true);
      json.Number(static_cast<Extended>((*f.Result.EC50CI)[0]));
      json.Number(static_cast<Extended>((*f.Result.EC50CI)[1]));
      json.EndArray();
    } else {
      json.Null();
    }
    json.Key("ci_method");
    // ci_method is written only with an interval, so ec50_ci and ci_method are null together.
    if (f.Result.EC50CI)
      json.String(CIMethodName(CIMethod::WaldLogT));
    else
      json.Null();
    OptionalNumber(json, "rss", fit.RSS);
    json.Key("df");
    json.Integer(fit.Df);
    // sigma is written as null whenever Df is 0 or less.
    OptionalNumber(json, "sigma", fit.Df > 0 ? std::optional<double>(fit.Sigma) : std::nullopt);
    OptionalNumber(json, "r2", fit.R2);
    OptionalNumber(json, "level", f.Result.Level);
    OptionalNumber(json, "level_dose", f.Result.AtLevel.Dose);
    json.Key("level_beyond");
    // level_beyond is null when a dose at the level was found. Otherwise it names the end of the
    // dose range the level lies beyond.
    if (f.Result.AtLevel.Dose)
      json.Null();
    else
      json.String(BeyondName(f.Result.AtLevel.Beyond));
  }
}

std::string FitJson(const std::vector<NamedTableFit>& fits, bool withBottom,
                    const std::optional<std::vector<NamedComparison>>& comparisons) {
  JsonWriter json;
  json.BeginObject();
  json.Key("model");
  json.String(withBottom ? "hill4" : "hill3");
  json.Key("fits");
  json.BeginArray();
  for (const NamedTableFit& f : fits) {
    json.BeginObject();
    WriteFitFields(json, f);
    json.EndObject();
  }
  json.EndArray();
  // Comparisons go in the same top-level object, after "fits", and only when they were requested.
  if (comparisons) WriteComparisonsJson(json, *comparisons);
  json.EndObject();
  return json.Text() + "\n";
}

// JSON Lines: one object a series, each with its model.
std::string FitJsonLines(const std::vector<NamedTableFit>& fits, bool withBottom) {
  std::string text;
  for (const NamedTableFit& f : fits) {
    // Each series gets its own one-line writer and repeats the model key, so every line is a
    // complete object that can be read alone.
    JsonWriter json = JsonWriter::OneLine();
    json.BeginObject();
    json.Key("model");
    json.String(withBottom ? "hill4" : "hill3");
    WriteFitFields(json, f);
    json.EndObject();  // ends the line
    text += json.Text();
  }
  return text;
}

std::string FitCsv(const std::vector<NamedTableFit>& fits, bool header) {
  std::string text;
  // The header has 19 columns, matching the cells written for each series below.
  if (header)
    text +=
        "name,n,b0,b1,ec50,slope,se_b0,se_b1,se_ec50,se_slope,ec50_ci_low,"
        "ec50_ci_high,rss,df,"
        "sigma,r2,level,level_dose,level_beyond\n";
  const auto cell = [](const std::optional<double>& v) {
    return v ? TableNumber(static_cast<Extended>(*v)) : std::string();
  };
  for (const NamedTableFit& f : fits) {
    const DoseCurveFit& fit = f.Result.Fit;
    std::string name = f.Name;
    // Names containing a comma, a quote or a newline are wrapped in quotes, with inner quotes
    // doubled: a"b becomes "a""b". Other names are written unchanged.
    if (name.find_first_of(",\"\n") != std::string::npos) {
      std::string quoted = "\"";
      for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      name = quoted + "\"";
    }
    text += name + "," + std::to_string(f.N);
    if (!fit.Ok) {
      // name and n fill two columns, and 17 empty cells fill the rest, so a failed series keeps
      // the header's 19 columns.
      text += std::string(17, ',') + "\n";
      continue;
    }
    const auto se = [&](size_t k) {
      return fit.SE && fit.Free[k] ? std::optional<double>((*fit.SE)[k]) : std::nullopt;
    };
    const auto ci = [&](size_t k) {
      return f.Result.EC50CI ? std::optional<double>((*f.Result.EC50CI)[k]) : std::nullopt;
    };
    // Eleven cells in header order, b0 through rss. SE cells are empty for held parameters or when
    // no standard errors exist; CI cells are empty when there is no interval.
    for (const std::optional<double>& v :
         {std::optional<double>(fit.Curve.Bottom), std::optional<double>(fit.Curve.Top),
          std::optional<double>(fit.Curve.EC50), std::optional<double>(fit.Curve.Slope), se(0),
          se(1), se(2), se(3), ci(0), ci(1), std::optional<double>(fit.RSS)})
      text += "," + cell(v);
    // The last six columns are df, sigma (empty when df <= 0), r2, level, level_dose and
    // level_beyond, which is empty whenever a dose was found.
    text += "," + std::to_string(fit.Df) + "," +
            cell(fit.Df > 0 ? std::optional<double>(fit.Sigma) : std::nullopt) + "," +
            cell(fit.R2) + "," + cell(f.Result.Level) + "," + cell(f.Result.AtLevel.Dose) + "," +
            (f.Result.AtLevel.Dose ? "" : BeyondName(f.Result.AtLevel.Beyond)) + "\n";
  }
  return text;
}

}  // namespace

// Screens a series before fitting. Returns the first problem found as a message, or nullopt when
// the fit may be tried.
std::optional<std::string> SeriesFault(std::span<const double> doses,
                                       std::span<const double> responses) {
  if (doses.empty()) return "no points to fit";
  std::map<double, std::pair<double, size_t>> sums;  // by dose: sum and count of responses
  // Only the first min(doses, responses) pairs are checked and grouped. Each distinct dose
  // collects the sum and count of its responses.
  for (size_t i = 0; i < doses.size() && i < responses.size(); ++i) {
    if (!std::isfinite(doses[i]) || doses[i] < 0) return "the doses must be finite numbers >= 0";
    if (!std::isfinite(responses[i])) return "the responses must be finite numbers";
    auto& [sum, count] = sums[doses[i]];
    sum += responses[i];
    ++count;
  }
  // Doses are >= 0 here and the map is ordered, so a zero dose can only be the first key, and it
  // is not counted. Doses 0, 0, 1, 10 give keys 0, 1, 10 and two positive doses; doses 0, 5, 5
  // give only one positive dose and fail.
  const size_t positive = sums.size() - (sums.begin()->first == 0 ? 1 : 0);
  if (positive < 2) return "the fit needs two different positive doses";
  const auto [low, high] = std::minmax_element(responses.begin(), responses.end());
  const double spread = *high - *low;
  // A sum of squared deviations over n responses can reach about spread²·n, so the data are
  // refused if that product overflows. For example, a spread of 1e160 with 10 responses gives
  // 1e321, beyond double range.
  if (!std::isfinite(spread * spread * static_cast<double>(responses.size())))
    return "the responses are too large to fit";
  // The flatness test compares per-dose means, not single responses. Means 5 and 5+1e-12 differ by
  // 1e-12, which is under 1e-12·5, so they count as flat; all means 0 also count as flat, since 0
  // <= 0.
  double lowMean = std::numeric_limits<double>::infinity();
  double highMean = -lowMean;
  for (const auto& [dose, sum] : sums) {
    const double mean = sum.first / static_cast<double>(sum.second);
    lowMean = std::min(lowMean, mean);
    highMean = std::max(highMean, mean);
  }
  // Equal but for the rounding of the means: a flat curve, whose EC50 the
  // data do not fix.
  if (highMean - lowMean <= 1e-12 * std::max(std::fabs(lowMean), std::fabs(highMean)))
    return "the responses do not change with the dose";
  return std::nullopt;
}

std::vector<NamedTableFit> FitSeries(const std::vector<DoseSeries>& series,
                                     const TableFitOptions& options) {
  std::vector<NamedTableFit> fits;
  for (const DoseSeries& s : series) {
    // Each series gives exactly one entry, in input order, carrying its precheck fault. Result
    // stays default-constructed when the precheck fails.
    NamedTableFit fit{s.Name, s.Doses.size(), {}, SeriesFault(s.Doses, s.Responses)};
    if (!fit.Fault) {
      fit.Result = FitTable(s.Doses, s.Responses, options);
      // A fit that runs but is not Ok gets a generic fault, so every failed entry carries a
      // message.
      if (!fit.Result.Fit.Ok) fit.Fault = "the curve cannot be fitted to these points";
    }
    fits.push_back(std::move(fit));
  }
  return fits;
}

std::string SeriesFaultLine(const std::string& table, const NamedTableFit& fit) {
  // Produces "TABLE: series "NAME": fault"; the series part is dropped for an unnamed series.
  return table + ": " + (fit.Name.empty() ? std::string() : "series \"" + fit.Name + "\": ") +
         fit.Fault.value_or("the curve cannot be fitted to these points");
}

std::string FitOutput(OutputFormat format, const std::vector<NamedTableFit>& fits, bool withBottom,
                      bool header, const std::optional<std::vector<NamedComparison>>& comparisons,
                      bool sharedSlope) {
  // Json, Jsonl and Csv return inside the switch. Text breaks out to the return after it.
  switch (format) {
    case OutputFormat::Json:
      return FitJson(fits, withBottom, comparisons);
    case OutputFormat::Jsonl:
      // The comparisons after the series, one a line.
      return FitJsonLines(fits, withBottom) +
             (comparisons ? ComparisonJsonLines(*comparisons) : std::string());
    case OutputFormat::Csv:
      // The comparisons as a second table after a blank line, as pooled results are.
      return FitCsv(fits, header) +
             (comparisons ? "\n" + ComparisonCsv(*comparisons, header) : std::string());
    case OutputFormat::Text:
      break;
  }
  return FitText(fits, withBottom) +
         (comparisons ? ComparisonText(*comparisons, sharedSlope) : std::string());
}

FitCommandOutcome RunFitCommand(const RunOptions& options) {
  const std::vector<DoseSeries> series =
      ReadDoseTable(ReadDoseTableFile(options.FitTableFile), options.FitColumns);
  // Fits and comparisons share the model choice and the held parameters. Only the fits take the
  // level.
  const TableFitOptions fitOptions{options.FitWithBottom, options.FitLevel,
                                   options.Settings.Hill4Held};
  const std::vector<NamedTableFit> fits = FitSeries(series, fitOptions);
  std::optional<std::vector<NamedComparison>> comparisons;
  // Comparisons are computed from the series read from the table, not from the fits above.
  if (options.Compare)
    comparisons = CompareSeries(series, {fitOptions.WithBottom, fitOptions.Held, false},
                                options.CompareTo, options.SharedSlope);
  FitCommandOutcome outcome;
  outcome.Output = FitOutput(options.Format, fits, options.FitWithBottom, !options.NoHeader,
                             comparisons, options.SharedSlope);
  // Series counts every series. Faults gets one line per series with a fault, each led by the
  // table file's name.
  outcome.Series = fits.size();
  for (const NamedTableFit& fit : fits)
    if (fit.Fault) outcome.Faults.push_back(SeriesFaultLine(options.FitTableFile, fit));
  return outcome;
}

}  // namespace milvastrin
