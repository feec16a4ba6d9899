/*
 * Compares two JSON values by walking both at once and recording each place where they differ.
 * Compare recurses through arrays by index and objects by key, building paths such as "a.b[2]". It
 * stops at a difference of kind, leaf value or array length, and records it as one JsonDifference
 * with both sides rendered by ValueText.
 */
#include "import/json_compare.h"

#include "model/json_writer.h"

namespace milvastrin {
namespace {

// String text is put in quotes without escaping; arrays show only their length, and objects only
// that they are objects.
std::string ValueText(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return value.boolean ? "true" : "false";
    case JsonValue::Kind::Number:
      return JsonNumber(value.number);
    case JsonValue::Kind::String:
      return "\"" + value.text + "\"";
    case JsonValue::Kind::Array:
      return std::to_string(value.items.size()) + " entries";
    case JsonValue::Kind::Object:
      return "an object";
  }
  return {};
}

// At the root no dot leads: the path is "ic50", not ".ic50".
std::string Member(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

void Compare(const JsonValue& held, const JsonValue& expected, const std::string& path,
             std::vector<JsonDifference>& out) {
  if (held.kind != expected.kind) {
    out.push_back({path, ValueText(held), ValueText(expected)});
    return;
  }
  switch (held.kind) {
    case JsonValue::Kind::Null:
      return;
    case JsonValue::Kind::Bool:
      if (held.boolean != expected.boolean)
        out.push_back({path, ValueText(held), ValueText(expected)});
      return;
    case JsonValue::Kind::Number:
      // Compared as doubles, so 0 and -0 count as equal.
      if (held.number != expected.number)
        out.push_back({path, ValueText(held), ValueText(expected)});
      return;
    case JsonValue::Kind::String:
      if (held.text != expected.text) out.push_back({path, ValueText(held), ValueText(expected)});
      return;
    case JsonValue::Kind::Array:
      // Differing lengths give one entry for the whole array, e.g. "3 entries" against "4
      // entries", without comparing items.
      if (held.items.size() != expected.items.size()) {
        out.push_back({path, ValueText(held), ValueText(expected)});
        return;
      }
      for (size_t k = 0; k < held.items.size(); ++k)
        Compare(held.items[k], expected.items[k], path + "[" + std::to_string(k) + "]", out);
      return;
    case JsonValue::Kind::Object:
      // Held's members come first, in held's order, then the members that only expected has.
      for (const JsonMember& member : held.members) {
        const JsonValue* other = expected.Find(member.key);
        if (other)
          Compare(member.value, *other, Member(path, member.key), out);
        else
          out.push_back({Member(path, member.key), ValueText(member.value), "missing"});
      }
      for (const JsonMember& member : expected.members)
        if (!held.Find(member.key))
          out.push_back({Member(path, member.key), "missing", ValueText(member.value)});
      return;
  }
}

}  // namespace

std::vector<JsonDifference> JsonDifferences(const JsonValue& held, const JsonValue& expected,
                                            const std::string& path) {
  std::vector<JsonDifference> out;
  Compare(held, expected, path, out);
  return out;
}

}  // namespace milvastrin
