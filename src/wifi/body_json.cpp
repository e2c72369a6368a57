/*
 * Builds a Json value straight from the library's SAX events. A stack of frames tracks the open
 * containers, and each value is placed into the innermost one. Object members are appended onto
 * the ordered member vector. A repeated key is found by a linear scan while the object is small,
 * and through a hash index once it holds kIndexFrom members, so building stays linear in the
 * input. ParseJsonLimited runs sax_parse with this builder and returns either the root or a
 * refusal carrying a depth flag and an error text.
 */
#include "wifi/body_json.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veldra::wifi {

namespace {

// Small objects are searched in place; larger ones get a member index.
constexpr std::size_t kIndexFrom = 16;

// The method names and signatures are the ones sax_parse calls; returning false from any of them
// stops the parse.
class Builder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit Builder(std::size_t max_depth) : max_depth_(max_depth) {}

  bool null() { return Put(Json(nullptr)) != nullptr; }
  bool boolean(bool v) { return Put(Json(v)) != nullptr; }
  bool number_integer(number_integer_t v) { return Put(Json(v)) != nullptr; }
  bool number_unsigned(number_unsigned_t v) { return Put(Json(v)) != nullptr; }
  // The number's source text is not kept.
  bool number_float(number_float_t v, const string_t&) { return Put(Json(v)) != nullptr; }
  bool string(string_t& v) { return Put(Json(std::move(v))) != nullptr; }
  bool binary(binary_t& v) { return Put(Json::binary(std::move(v))) != nullptr; }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool key(string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_array() { return Close(); }
  // Keeps the library's message and stops the parse.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  // Moves the root out, leaving the builder's copy empty; it is meant to be called once, after a
  // successful parse.
  Json TakeRoot() { return std::move(root_); }
  bool too_deep() const { return too_deep_; }
  const std::string& error() const { return error_; }

 private:
  using Members = Json::object_t::Container;

  struct Frame {
    Json* value;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  // With no open container the value becomes the root; in an array it is appended; in an object it
  // goes under key_. The returned address lets Open push the new container as a frame.
  Json* Put(Json v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.value->is_array()) {
      auto& items = f.value->get_ref<Json::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    // Straight onto the member vector: ordered_map's own insert searches it.
    auto& members = static_cast<Members&>(f.value->get_ref<Json::object_t&>());
    // A repeated key replaces the value in its first position, so member order follows first
    // appearance.
    if (std::size_t* at = Find(f, members)) {
      members[*at].second = std::move(v);
      return &members[*at].second;
    }
    // The index entry is added before the append, because members.size() is then the new member's
    // position.
    if (f.index) f.index->emplace(key_, members.size());
    members.emplace_back(std::move(key_), std::move(v));
    // When the 16th member arrives, all existing members are indexed once (positions 0 to 15);
    // each later member is added by the line above.
    if (!f.index && members.size() >= kIndexFrom) {
      f.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      for (std::size_t i = 0; i < members.size(); ++i) f.index->emplace(members[i].first, i);
    }
    return &members.back().second;
  }

  // Returns a pointer to the member's position. In the scan case the position is stored in found_
  // so the pointer outlives the call; it stays valid only until the next Find.
  std::size_t* Find(Frame& f, const Members& members) {
    if (f.index) {
      auto it = f.index->find(key_);
      return it == f.index->end() ? nullptr : &it->second;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].first == key_) {
        found_ = i;
        return &found_;
      }
    }
    return nullptr;
  }

  bool Open(Json empty) {
    // frames_.size() is the current depth. With max_depth 2, "[[1]]" opens two frames, and a third
    // '[' is refused with too_deep set.
    if (frames_.size() >= max_depth_) {
      too_deep_ = true;
      return false;
    }
    Json* slot = Put(std::move(empty));
    // Values already placed are never moved while a deeper one is open: only
    // the innermost container grows.
    frames_.push_back({slot, nullptr});
    return true;
  }

  // The parser only calls this for a container it opened, so the stack is never empty here.
  bool Close() {
    frames_.pop_back();
    return true;
  }

  std::size_t max_depth_;
  Json root_;
  std::vector<Frame> frames_;
  std::string key_;
  std::size_t found_ = 0;
  bool too_deep_ = false;
  std::string error_;
};

}  // namespace

// Library exceptions are caught into the error text. On refusal, too_deep tells a depth refusal
// apart, and the builder's message is used only if no exception text was set.
ParsedJson ParseJsonLimited(std::string_view text, std::size_t max_depth) {
  ParsedJson out;
  Builder builder(max_depth);
  bool ok = false;
  try {
    ok = Json::sax_parse(text, &builder);
  } catch (const Json::exception& e) {
    ok = false;
    out.error = e.what();
  }
  if (ok) {
    out.value = builder.TakeRoot();
    return out;
  }
  out.too_deep = builder.too_deep();
  if (out.error.empty()) out.error = builder.error();
  return out;
}

// The depth flag and the error text are dropped.
std::optional<Json> ParseJsonLinear(std::string_view text, std::size_t max_depth) {
  return ParseJsonLimited(text, max_depth).value;
}

}  // namespace veldra::wifi
