/*
 * Writes the extra fields of a four-parameter fit into a compound's JSON, and renders the same
 * fields as key/text pairs for comparing fits. Both functions stop at once, with no output, when
 * the fit was not made. Both use the same keys in the same order; the text form flattens nested
 * values into keys such as "ic50_between[0]", "curve.ec50" and "se.slope". Index 0..3 means
 * bottom, top, ec50 and slope in CurveParams, SE and Held alike.
 */
#include "output/hill4_json.h"

#include <array>
#include <optional>

namespace milvastrin {

void WriteHill4Fields(JsonWriter& json, const CompoundResult& record) {
  const Hill4Result& fit = record.Hill4;
  // An unfitted record gets no keys at all, not even null ones.
  if (!fit.Fitted) return;
  json.Key("ic50_beyond");
  // None gives null, and any other value gives "highest" or "lowest".
  if (fit.Beyond == IC50Beyond::None)
    json.Null();
  else
    json.String(fit.Beyond == IC50Beyond::Highest ? "highest" : "lowest");
  json.Key("ic50_between");
  // The two bracketing numbers are written as a two-element array.
  if (fit.Between) {
    json.BeginArray(true);
    json.Number((*fit.Between)[0]);
    json.Number((*fit.Between)[1]);
    json.EndArray();
  } else {
    json.Null();
  }
  json.Key("ci_method");
  // A null name from CIMethodName is written as JSON null.
  if (const char* method = CIMethodName(fit.Interval))
    json.String(method);
  else
    json.Null();
  json.Key("bootstrap_failed_refits");
  // An absent refit count is written as null.
  if (fit.FailedRefits)
    json.Integer(*fit.FailedRefits);
  else
    json.Null();
  static constexpr std::array<const char*, 4> kNames{"bottom", "top", "ec50", "slope"};
  // The curve itself, so that a reader can draw or integrate it.
  json.Key("curve");
  // This depends on record.CurveFitted rather than fit.Fitted, so a fitted record can still write
  // "curve": null.
  if (record.CurveFitted) {
    json.BeginObject(true);
    for (size_t k = 0; k < kNames.size(); ++k) {
      json.Key(kNames[k]);
      json.Number(record.CurveParams[k]);
    }
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("se");
  // Standard errors exist for all four parameters or none. Within the object, a held parameter
  // writes null.
  if (fit.SE) {
    json.BeginObject(true);
    for (size_t k = 0; k < kNames.size(); ++k) {
      json.Key(kNames[k]);
      // A held parameter has no standard error.
      if (fit.Held[k])
        json.Null();
      else
        json.Number((*fit.SE)[k]);
    }
    json.EndObject();
  } else {
    json.Null();
  }
  // sigma, df and rss are written without a check once the fit is present.
  json.Key("sigma");
  json.Number(fit.Sigma);
  json.Key("df");
  json.Integer(fit.Df);
  json.Key("rss");
  json.Number(fit.RSS);
}

std::vector<std::pair<std::string, std::string>> Hill4FieldTexts(const CompoundResult& record) {
  const Hill4Result& fit = record.Hill4;
  std::vector<std::pair<std::string, std::string>> texts;
  if (!fit.Fitted) return texts;
  // An absent value becomes the text "null", matching the JSON.
  const auto optionalNumber = [](const std::optional<Extended>& value) {
    return value ? JsonNumber(*value) : std::string("null");
  };
  texts.emplace_back("ic50_beyond", fit.Beyond == IC50Beyond::None      ? "null"
                                    : fit.Beyond == IC50Beyond::Highest ? "highest"
                                                                        : "lowest");
  // Each bound becomes its own entry; without Between, both read "null".
  texts.emplace_back("ic50_between[0]",
                     optionalNumber(fit.Between ? std::optional((*fit.Between)[0]) : std::nullopt));
  texts.emplace_back("ic50_between[1]",
                     optionalNumber(fit.Between ? std::optional((*fit.Between)[1]) : std::nullopt));
  const char* method = CIMethodName(fit.Interval);
  texts.emplace_back("ci_method", method ? method : "null");
  texts.emplace_back("bootstrap_failed_refits",
                     fit.FailedRefits ? std::to_string(*fit.FailedRefits) : "null");
  static constexpr std::array<const char*, 4> kCurve{"curve.bottom", "curve.top", "curve.ec50",
                                                     "curve.slope"};
  for (size_t k = 0; k < kCurve.size(); ++k)
    texts.emplace_back(kCurve[k], record.CurveFitted ? JsonNumber(record.CurveParams[k]) : "null");
  static constexpr std::array<const char*, 4> kNames{"se.bottom", "se.top", "se.ec50", "se.slope"};
  // A held parameter and a missing SE both give "null", as in WriteHill4Fields.
  for (size_t k = 0; k < kNames.size(); ++k)
    texts.emplace_back(
        kNames[k],
        optionalNumber(fit.SE && !fit.Held[k] ? std::optional((*fit.SE)[k]) : std::nullopt));
  texts.emplace_back("sigma", JsonNumber(fit.Sigma));
  texts.emplace_back("df", std::to_string(fit.Df));
  texts.emplace_back("rss", JsonNumber(fit.RSS));
  return texts;
}

}  // namespace milvastrin
