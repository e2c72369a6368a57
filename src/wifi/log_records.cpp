/*
 * Reads one mutation line by matching its fixed framing as literals: front to back for op_uuid,
 * type and table, then back to front for the revision and utilisateur, so nothing inside the
 * record can be mistaken for framing. TakeString takes each string. For an upsert, the
 * RecordFields SAX handler walks the record once, fills only id, version and cree_le, and the
 * record's text is kept as a shared string. Any mismatch yields nothing rather than a partial
 * mutation.
 */
#include "wifi/log_records.h"

#include <charconv>
#include <memory>

namespace veldra::wifi {

namespace {

// Takes `literal` off the front of `in`.
bool Take(std::string_view& in, std::string_view literal) {
  // A literal longer than `in` just compares unequal, because substr clamps to the size.
  if (in.substr(0, literal.size()) != literal) return false;
  in.remove_prefix(literal.size());
  return true;
}

// A JSON string token off the front of `in`, decoded.
std::optional<std::string> TakeString(std::string_view& in) {
  if (in.empty() || in[0] != '"') return std::nullopt;
  bool escaped = false;
  std::size_t end = 1;
  for (; end < in.size(); ++end) {
    // The byte after a backslash is skipped so that an escaped quote never ends the token: for
    // "a\"b" the loop stops at index 5, the last quote.
    if (in[end] == '\\') {
      escaped = true;
      ++end;
    } else if (in[end] == '"') {
      break;
    }
  }
  // With no closing quote, `in` is left as it was.
  if (end >= in.size()) return std::nullopt;
  const std::string_view token = in.substr(0, end + 1);
  in.remove_prefix(end + 1);
  // Without escapes, the bytes between the quotes are already the value. Only an escaped token
  // pays for a full JSON parse, and a bad escape makes that parse yield no string.
  if (!escaped) return std::string(token.substr(1, token.size() - 2));
  Json decoded = Json::parse(token, nullptr, false);
  if (!decoded.is_string()) return std::nullopt;
  return decoded.get<std::string>();
}

// The three members the server reads, at the record's top level; the last
// of a repeated member wins, as when the record is parsed whole.
class RecordFields : public nlohmann::json_sax<Json> {
 public:
  StoredRecord& out;
  explicit RecordFields(StoredRecord& r) : out(r) {}

  bool null() override { return Value(Json()); }
  bool boolean(bool v) override { return Value(Json(v)); }
  bool number_integer(number_integer_t v) override { return Value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Value(Json(v)); }
  bool number_float(number_float_t, const string_t&) override { return Value(Json(1.5)); }
  bool string(string_t& v) override { return Value(Json(v)); }
  bool binary(binary_t&) override { return Value(Json()); }
  bool start_object(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    // Only the record's own members matter, and depth 1 is inside the outermost object.
    if (depth_ == 1) key_ = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
  bool object_seen() const { return object_; }

 private:
  bool Open(bool object) {
    if (depth_ == 0) object_ = object;
    // A nested object or array counts as the member's value, so an "id" holding an object clears
    // out.id. The scalars inside it, at depth 2 or more, are ignored.
    if (depth_ == 1) Value(object ? Json::object() : Json::array());
    // Nesting deeper than 64 levels aborts the parse, and the line is then refused.
    if (++depth_ > 64) return false;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }
  bool Value(const Json& v) {
    if (depth_ != 1) return true;
    if (key_ == "id") out.id = v.is_string() ? v.get<std::string>() : std::string();
    if (key_ == "version_enregistrement") out.version = NonNegative(&v).value_or(1);
    if (key_ == "cree_le") out.cree_le = v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt;
    return true;
  }

  int depth_ = 0;
  bool object_ = false;
  std::string key_;
};

}  // namespace

std::optional<LoggedMutation> ReadLoggedMutation(std::string_view line) {
  LoggedMutation out;
  QueuedMutation& m = out.mutation;
  std::string_view in = line;
  if (!Take(in, R"({"m":{"op_uuid":)")) return std::nullopt;
  auto op = TakeString(in);
  if (!op || !Take(in, R"(,"type":)")) return std::nullopt;
  auto type = TakeString(in);
  if (!type || !Take(in, R"(,"table":)")) return std::nullopt;
  auto table = TakeString(in);
  if (!table) return std::nullopt;
  m.op_uuid = std::move(*op);
  m.type = std::move(*type);
  m.table = std::move(*table);

  // The tail, read from the end: ,"utilisateur":"…"},"r":N}
  const std::size_t r_at = in.rfind(R"(},"r":)");
  // The last occurrence is the one before the revision, since only digits and the final brace
  // follow it. For …"u1"},"r":42} the digits are "42"; from_chars takes no sign or space.
  if (r_at == std::string_view::npos || in.back() != '}') return std::nullopt;
  const std::string_view digits = in.substr(r_at + 6, in.size() - r_at - 7);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out.revision);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // The search runs backward from r_at, so a record whose text holds the same key is passed over.
  // The gap must be one string token and nothing else.
  const std::size_t user_at = in.rfind(R"(,"utilisateur":)", r_at);
  if (user_at == std::string_view::npos) return std::nullopt;
  std::string_view user = in.substr(user_at + 15, r_at - user_at - 15);
  auto utilisateur = TakeString(user);
  if (!utilisateur || !user.empty()) return std::nullopt;
  m.utilisateur = std::move(*utilisateur);
  std::string_view middle = in.substr(0, user_at);

  if (m.type == "upsert") {
    if (!Take(middle, R"(,"record":)")) return std::nullopt;
    RecordFields fields(m.record);
    // sax_parse is strict, so `middle` must be the record with nothing after it. A top-level array
    // or scalar is refused by object_seen.
    if (!Json::sax_parse(middle, &fields) || !fields.object_seen()) return std::nullopt;
    m.record.text = std::make_shared<const std::string>(middle);
    return out;
  }
  if (m.type == "delete") {
    if (!Take(middle, R"(,"id":)")) return std::nullopt;
    auto id = TakeString(middle);
    if (!id || !middle.empty()) return std::nullopt;
    m.id = std::move(*id);
    return out;
  }
  // Any other type gets nothing here and is read the general way.
  return std::nullopt;
}

}  // namespace veldra::wifi
