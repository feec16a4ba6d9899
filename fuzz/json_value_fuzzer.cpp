// Feeds arbitrary bytes to the JSON reader that reads saved results back:
// it must either refuse them with a JsonParseError or give a value that the
// writer writes and the reader reads again to the same value. The reader of
// results files takes the same bytes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "import/json_value.h"
#include "import/saved_results.h"
#include "model/json_writer.h"

namespace {

using milvastrin::JsonValue;
using milvastrin::JsonWriter;

void Write(JsonWriter& json, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null:
      json.Null();
      break;
    case JsonValue::Kind::Bool:
      json.Bool(value.boolean);
      break;
    case JsonValue::Kind::Number:
      json.Number(static_cast<milvastrin::Extended>(value.number));
      break;
    case JsonValue::Kind::String:
      json.String(value.text);
      break;
    case JsonValue::Kind::Array:
      json.BeginArray();
      for (const JsonValue& item : value.items) Write(json, item);
      json.EndArray();
      break;
    case JsonValue::Kind::Object:
      json.BeginObject();
      for (const milvastrin::JsonMember& member : value.members) {
        json.Key(member.key);
        Write(json, member.value);
      }
      json.EndObject();
      break;
  }
}

// Numbers a double holds to full precision come back; subnormals are
// written as null.
bool Same(const JsonValue& a, const JsonValue& b) {
  if (a.kind == JsonValue::Kind::Number &&
      std::fabs(a.number) < std::numeric_limits<double>::min() && a.number != 0)
    return b.IsNull();
  if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text ||
      a.items.size() != b.items.size() || a.members.size() != b.members.size())
    return false;
  if (a.kind == JsonValue::Kind::Number && a.number != b.number) return false;
  for (size_t i = 0; i < a.items.size(); ++i)
    if (!Same(a.items[i], b.items[i])) return false;
  for (size_t i = 0; i < a.members.size(); ++i)
    if (a.members[i].key != b.members[i].key || !Same(a.members[i].value, b.members[i].value))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    milvastrin::ParseJsonSequence(text, [](JsonValue&& value) {
      JsonWriter json;
      Write(json, value);
      if (!Same(value, milvastrin::ParseJson(json.Text()))) std::abort();
    });
  } catch (const milvastrin::JsonParseError&) {
  }
  // The same bytes as a results file of "milvastrin-cli pool": read, or
  // refused with one line.
  milvastrin::SavedResults results;
  try {
    milvastrin::ReadSavedResults("results.json", text, results);
  } catch (const milvastrin::ResultsError&) {
  }
  return 0;
}
