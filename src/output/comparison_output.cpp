/*
 * Renders the comparisons of named series pairs in three forms: a readable text block, JSON
 * (either inside a larger document through a caller's JsonWriter or as one object per line) and
 * CSV rows. All three read the same parts of each CurveComparison: the EC50 ratio only when Ok,
 * the optional ratio interval, and the two optional extra-sum-of-squares tests. An absent value
 * becomes "cannot be tested" or no ratio in text, null in JSON and an empty cell in CSV. The JSON
 * keys and CSV columns match one for one, including the df2 fallback.
 */
#include "output/comparison_output.h"

#include <array>
#include <optional>

#include "analysis/result_table.h"
#include "model/number_format.h"

namespace milvastrin {

namespace {

// Six significant digits through FormatGeneral, used for ratios, interval ends and F values in the
// text block.
std::string Shown(double value) { return FormatGeneral(value, 6); }

// A p-value to four significant digits; tiny ones in exponent form.
std::string ShownP(double p) { return p < 1e-4 ? FormatGeneral(p, 3) : FormatGeneral(p, 4); }

// Quotes a name only when it holds a comma, double quote, CR or LF, doubling each inner quote; a"b
// becomes "a""b" and plain names pass unchanged.
std::string CsvName(const std::string& name) {
  if (name.find_first_of(",\"\r\n") == std::string::npos) return name;
  std::string quoted = "\"";
  for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// One indented line per test; a missing test prints "cannot be tested" in place of F, its two
// degrees of freedom and p.
std::string TestText(const char* what, const std::optional<ExtraSumOfSquaresTest>& test) {
  if (!test) return std::string("   ") + what + ": cannot be tested\n";
  return std::string("   ") + what + ": F(" + std::to_string(test->Df1) + ", " +
         std::to_string(test->Df2) + ") = " + Shown(test->F) + ", p = " + ShownP(test->P) + "\n";
}

// The key is always written, then the value widened to Extended or null, so every object carries
// the same keys.
void OptionalNumber(JsonWriter& json, const char* key, const std::optional<double>& value) {
  json.Key(key);
  if (value)
    json.Number(static_cast<Extended>(*value));
  else
    json.Null();
}

void OptionalInteger(JsonWriter& json, const char* key, const std::optional<int>& value) {
  json.Key(key);
  if (value)
    json.Integer(*value);
  else
    json.Null();
}

}  // namespace

// A comparison that is not Ok gets a single line and skips both the ratio and the tests; with an
// empty list the block says none.
std::string ComparisonText(const std::vector<NamedComparison>& comparisons, bool sharedSlope) {
  std::string text =
      "\nCurves compared" +
      std::string(sharedSlope ? " (one slope: the ratio is the relative potency)" : "") + ":\n";
  if (comparisons.empty()) text += "   none (fewer than two series)\n";
  for (const NamedComparison& c : comparisons) {
    text += c.A + " vs " + c.B + "\n";
    if (!c.Result.Ok) {
      text += "   cannot be compared: a curve could not be fitted\n";
      continue;
    }
    text += "   ec50 ratio " + Shown(c.Result.EC50Ratio);
    if (c.Result.RatioCI)
      text += ", 95% CI " + Shown((*c.Result.RatioCI)[0]) + ", " + Shown((*c.Result.RatioCI)[1]);
    text += "\n" + TestText("same ec50", c.Result.SameEC50) +
            TestText("same curve", c.Result.SameCurve);
  }
  return text;
}

namespace {

void WriteComparison(JsonWriter& json, const NamedComparison& c) {
  const CurveComparison& r = c.Result;
  // Maps an optional test through a field getter into an optional of that field's type, so nullopt
  // tests give null for p, f and df alike.
  const auto test = [](const std::optional<ExtraSumOfSquaresTest>& t, auto field) {
    return t ? std::optional<decltype(field(*t))>(field(*t)) : std::nullopt;
  };
  const auto p = [](const ExtraSumOfSquaresTest& t) { return t.P; };
  const auto f = [](const ExtraSumOfSquaresTest& t) { return t.F; };
  const auto df1 = [](const ExtraSumOfSquaresTest& t) { return t.Df1; };
  const auto df2 = [](const ExtraSumOfSquaresTest& t) { return t.Df2; };
  json.BeginObject();
  json.Key("a");
  json.String(c.A);
  json.Key("b");
  json.String(c.B);
  // The ratio is null when the comparison is not Ok, whatever EC50Ratio holds.
  OptionalNumber(json, "ec50_ratio", r.Ok ? std::optional<double>(r.EC50Ratio) : std::nullopt);
  json.Key("ratio_ci");
  if (r.RatioCI) {
    json.BeginArray(true);
    json.Number(static_cast<Extended>((*r.RatioCI)[0]));
    json.Number(static_cast<Extended>((*r.RatioCI)[1]));
    json.EndArray();
  } else {
    json.Null();
  }
  OptionalNumber(json, "p_same_ec50", test(r.SameEC50, p));
  OptionalNumber(json, "p_same_curve", test(r.SameCurve, p));
  OptionalNumber(json, "f", test(r.SameEC50, f));
  OptionalInteger(json, "df1", test(r.SameEC50, df1));
  // df2 comes from the same-EC50 test when it exists, otherwise from the same-curve test; f and
  // df1 have a separate key for each test, df2 only one.
  OptionalInteger(json, "df2", r.SameEC50 ? test(r.SameEC50, df2) : test(r.SameCurve, df2));
  OptionalNumber(json, "f_same_curve", test(r.SameCurve, f));
  OptionalInteger(json, "df1_same_curve", test(r.SameCurve, df1));
  json.EndObject();
}

}  // namespace

// Writes a key first, so the writer must already be inside an object.
void WriteComparisonsJson(JsonWriter& json, const std::vector<NamedComparison>& comparisons) {
  json.Key("comparisons");
  json.BeginArray();
  for (const NamedComparison& c : comparisons) WriteComparison(json, c);
  json.EndArray();
}

// Each comparison gets its own one-line writer wrapped as an object with a single "comparison"
// key, so the result holds one JSON object per line.
std::string ComparisonJsonLines(const std::vector<NamedComparison>& comparisons) {
  std::string text;
  for (const NamedComparison& c : comparisons) {
    JsonWriter json = JsonWriter::OneLine();
    json.BeginObject();
    json.Key("comparison");
    WriteComparison(json, c);
    json.EndObject();  // ends the line
    text += json.Text();
  }
  return text;
}

// With header false only data rows are written.
std::string ComparisonCsv(const std::vector<NamedComparison>& comparisons, bool header) {
  std::string text;
  if (header)
    text +=
        "a,b,ec50_ratio,ratio_ci_low,ratio_ci_high,p_same_ec50,p_same_curve,f,df1,df2,"
        "f_same_curve,df1_same_curve\n";
  const auto cell = [](const std::optional<double>& v) {
    return v ? TableNumber(static_cast<Extended>(*v)) : std::string();
  };
  const auto count = [](const std::optional<ExtraSumOfSquaresTest>& t, bool first) {
    return t ? std::to_string(first ? t->Df1 : t->Df2) : std::string();
  };
  for (const NamedComparison& c : comparisons) {
    const CurveComparison& r = c.Result;
    const auto& e = r.SameEC50;
    const auto& s = r.SameCurve;
    const auto ci = [&](size_t k) {
      return r.RatioCI ? std::optional<double>((*r.RatioCI)[k]) : std::nullopt;
    };
    // Cells follow the header order; absent values give empty cells, and df2 falls back to the
    // same-curve test exactly as in the JSON.
    text += CsvName(c.A) + "," + CsvName(c.B) + "," +
            cell(r.Ok ? std::optional<double>(r.EC50Ratio) : std::nullopt) + "," + cell(ci(0)) +
            "," + cell(ci(1)) + "," + cell(e ? std::optional<double>(e->P) : std::nullopt) + "," +
            cell(s ? std::optional<double>(s->P) : std::nullopt) + "," +
            cell(e ? std::optional<double>(e->F) : std::nullopt) + "," + count(e, true) + "," +
            (e ? count(e, false) : count(s, false)) + "," +
            cell(s ? std::optional<double>(s->F) : std::nullopt) + "," + count(s, true) + "\n";
  }
  return text;
}

}  // namespace milvastrin
