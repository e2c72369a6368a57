/*
 * Tables keeps each business table as an ordered list of StoredRecord: a record's JSON is stored
 * once as shared compact text, beside the id, version and cree_le read out of it. A table the
 * owner sent as something other than an array is kept as raw text. An id-to-position index finds
 * records; Upsert keeps it current by hand, while Take and PutBack rebuild it with Reindex. Text
 * writes the stored texts back into one object, tables in their first order, with no
 * re-serialisation.
 */
#include "wifi/tables.h"

#include <algorithm>

namespace veldra::wifi {

// A missing version_enregistrement, or one that is not a non-negative integer, gives version 1.
// cree_le is set only when it is a string. The element is dumped once, and its text is shared from
// then on.
StoredRecord StoreRecord(const Json& element) {
  StoredRecord r;
  r.id = TextOf(element, "id");
  r.version = NonNegative(Member(element, "version_enregistrement")).value_or(1);
  if (const Json* c = Member(element, "cree_le"); c && c->is_string()) r.cree_le = c->get<std::string>();
  r.text = std::make_shared<const std::string>(DumpJson(element));
  return r;
}

Json LoadRecord(const StoredRecord& record) {
  // A record without text gives a null value.
  return record.text ? Json::parse(*record.text, nullptr, false) : Json();
}

Tables Tables::FromJson(const Json& object) {
  Tables t;
  if (!object.is_object()) return t;
  t.tables_.reserve(object.size());
  for (auto it = object.begin(); it != object.end(); ++it) {
    const Json& value = it.value();
    Table table;
    table.name = it.key();
    if (value.is_array()) {
      table.records.reserve(value.size());
      for (const auto& element : value) table.records.push_back(StoreRecord(element));
      // The index is built after the whole array is read, so a duplicated id maps to its first
      // element.
      table.Reindex();
    } else {
      table.is_array = false;
      // Kept as text, so Text writes it back as it came.
      table.other = DumpJson(value);
    }
    t.tables_.push_back(std::move(table));
  }
  return t;
}

const Table* Tables::Find(std::string_view name) const {
  for (const auto& t : tables_) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

// Appending may reallocate tables_. A Table reference or a Find pointer taken before this call
// must not be used after it.
Table& Tables::Writable(std::string_view name) {
  for (auto& t : tables_) {
    if (t.name != name) continue;
    if (!t.is_array) {
      // A member the owner sent as something else than an array cannot hold
      // records; it becomes one.
      t.is_array = true;
      t.other.clear();
      t.records.clear();
      t.positions.clear();
    }
    return t;
  }
  Table fresh;
  fresh.name = std::string(name);
  tables_.push_back(std::move(fresh));
  return tables_.back();
}

void Table::Reindex() {
  positions.clear();
  positions.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i].id.empty()) positions.emplace(records[i].id, i);  // the first one stays
  }
}

const StoredRecord* FindRecord(const Table& table, std::string_view id) {
  // Reindex never indexes an empty id, so an empty id is never found.
  if (id.empty() || !table.is_array) return nullptr;
  auto it = table.positions.find(std::string(id));
  return it == table.positions.end() ? nullptr : &table.records[it->second];
}

void Tables::Upsert(std::string_view table, StoredRecord record) {
  Table& t = Writable(table);
  // A record without an id is appended and never indexed.
  if (!record.id.empty()) {
    auto it = t.positions.find(record.id);
    if (it != t.positions.end()) {
      t.records[it->second] = std::move(record);
      return;
    }
    t.positions.emplace(record.id, t.records.size());
  }
  t.records.push_back(std::move(record));
}

void Tables::Remove(std::string_view table, std::string_view id) { (void)Take(table, id); }

std::vector<std::pair<std::size_t, StoredRecord>> Tables::Take(std::string_view table, std::string_view id) {
  std::vector<std::pair<std::size_t, StoredRecord>> taken;
  for (auto& t : tables_) {
    if (t.name != table) continue;
    // Nothing is taken when the id is not indexed. Otherwise every record holding it leaves, in
    // ascending position order.
    if (!t.is_array || id.empty() || !t.positions.count(std::string(id))) return taken;
    std::vector<StoredRecord> kept;
    kept.reserve(t.records.size());
    for (std::size_t i = 0; i < t.records.size(); ++i) {
      if (t.records[i].id == id) {
        taken.emplace_back(i, std::move(t.records[i]));
      } else {
        kept.push_back(std::move(t.records[i]));
      }
    }
    t.records = std::move(kept);
    t.Reindex();
    return taken;
  }
  return taken;
}

void Tables::PutBack(std::string_view table, std::vector<std::pair<std::size_t, StoredRecord>> taken) {
  if (taken.empty()) return;
  Table& t = Writable(table);
  // Take's positions come in ascending order, so inserting them one by one restores the layout.
  // From [A,x,B,x], Take gives (1,x),(3,x) and leaves [A,B]; inserting at 1 and then at 3 gives
  // [A,x,B,x] again. A position past the end, after the table shrank, becomes an append.
  for (auto& [position, record] : taken) {
    const std::size_t at = std::min(position, t.records.size());
    t.records.insert(t.records.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
  }
  t.Reindex();
}

std::string Tables::Text() const {
  // This is only a capacity hint: 2 for the braces, then per table the name plus 8 for quotes,
  // colon, brackets and commas, and one comma per record. Names that need escaping can run longer.
  std::size_t size = 2;
  for (const auto& t : tables_) {
    size += t.name.size() + 8 + t.other.size();
    for (const auto& r : t.records) size += r.text->size() + 1;
  }
  std::string out;
  out.reserve(size);
  out += '{';
  bool first_table = true;
  for (const auto& t : tables_) {
    if (!first_table) out += ',';
    first_table = false;
    // DumpJson quotes and escapes the table name.
    out += DumpJson(Json(t.name));
    out += ':';
    if (!t.is_array) {
      out += t.other;
      continue;
    }
    out += '[';
    for (std::size_t i = 0; i < t.records.size(); ++i) {
      if (i > 0) out += ',';
      out += *t.records[i].text;
    }
    out += ']';
  }
  out += '}';
  return out;
}

Json Tables::ToJson() const { return Json::parse(Text()); }

}  // namespace veldra::wifi
