#include "output/hill4_json.h"

#include <array>

namespace milvastrin {

void WriteHill4Fields(JsonWriter& json, const CompoundResult& record) {
  const Hill4Result& fit = record.Hill4;
  if (!fit.Fitted) return;
  json.Key("ic50_beyond");
  if (fit.Beyond == IC50Beyond::None)
    json.Null();
  else
    json.String(fit.Beyond == IC50Beyond::Highest ? "highest" : "lowest");
  json.Key("ic50_between");
  if (fit.Between) {
    json.BeginArray(true);
    json.Number((*fit.Between)[0]);
    json.Number((*fit.Between)[1]);
    json.EndArray();
  } else {
    json.Null();
  }
  json.Key("bootstrap_failed_refits");
  if (fit.FailedRefits)
    json.Integer(*fit.FailedRefits);
  else
    json.Null();
  json.Key("se");
  if (fit.SE) {
    static constexpr std::array<const char*, 4> kNames{"bottom", "top", "ec50", "slope"};
    json.BeginObject(true);
    for (size_t k = 0; k < kNames.size(); ++k) {
      json.Key(kNames[k]);
      json.Number((*fit.SE)[k]);
    }
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("sigma");
  json.Number(fit.Sigma);
  json.Key("df");
  json.Integer(fit.Df);
  json.Key("rss");
  json.Number(fit.RSS);
}

}  // namespace milvastrin
