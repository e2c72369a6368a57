#pragma once
// The business tables as the server keeps them: each record as its compact
// JSON text, written once and shared by the snapshot answer, the queue, the
// pull report and the state file, beside the three members the server reads.
// Text costs about its own size in memory, where a parsed value costs many
// times more, and the snapshot answer is then a concatenation.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/json.h"

namespace veldra::wifi {

using SharedText = std::shared_ptr<const std::string>;

struct StoredRecord {
  std::string id;            // its "id" when that is a text, else ""
  std::uint64_t version = 1;  // version_enregistrement when a non-negative integer, else 1
  std::optional<std::string> cree_le;
  SharedText text;  // the element as compact JSON
};

// Records the element (any JSON value) as it stands.
StoredRecord StoreRecord(const Json& element);
// The element as a value again (conflict answers, tests).
Json LoadRecord(const StoredRecord& record);

struct Table {
  std::string name;
  bool is_array = true;
  std::string other;  // the value's text when the owner sent something else than an array
  std::vector<StoredRecord> records;
  // Id -> position of the first record holding it, so that a write or the
  // start-up replay of a long queue costs the same however large the table.
  std::unordered_map<std::string, std::size_t> positions;

  void Reindex();
};

class Tables {
 public:
  // From the snapshot's "tables" object: name -> value as given.
  static Tables FromJson(const Json& object);

  // The named table; nullptr when missing.
  const Table* Find(std::string_view name) const;
  // Ready for records: created empty when missing, and a value that was not
  // an array becomes an empty one.
  Table& Writable(std::string_view name);

  // Replaces the first element with this record's id, or appends it.
  void Upsert(std::string_view table, StoredRecord record);
  // Removes every element with this id, when the table exists as an array.
  void Remove(std::string_view table, std::string_view id);
  // The same, handing back what was removed with its former positions.
  std::vector<std::pair<std::size_t, StoredRecord>> Take(std::string_view table, std::string_view id);
  // Puts records taken by Take back where they were.
  void PutBack(std::string_view table, std::vector<std::pair<std::size_t, StoredRecord>> taken);

  // {"name":[...],...} in the order the tables first appeared.
  std::string Text() const;
  Json ToJson() const;
  bool empty() const { return tables_.empty(); }

 private:
  std::vector<Table> tables_;
};

// A record's place in a table, or nullptr.
const StoredRecord* FindRecord(const Table& table, std::string_view id);

}  // namespace veldra::wifi
