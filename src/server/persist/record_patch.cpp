/*
 * Does the part of record patching that needs no record type, and lists which fields of each
 * record are patched in turn. The header's templates pass a record as a bare pointer beside its
 * field table, so the two must belong to the same type. Taking a patch and applying it both go
 * through the field's codec.
 */
#include "server/persist/record_patch.hpp"

#include <string>

namespace zenip::server::persist {

namespace detail {

// Fields are compared as the JSON they encode to: 3 changed to 5 puts 5 under the key, while a
// difference the codec does not write goes unseen. Parts are skipped because the caller has
// already put their patches in `out`.
void diff_plain_fields(const record::Struct& fields, const void* before, const void* now,
                       bool (*is_part)(const void* table, std::string_view key), const void* table,
                       json::object& out) {
  for (const record::Field& field : fields.fields) {
    if (is_part(table, field.key)) continue;
    json::value was = record::detail::write_value(*field.codec, field.member(before));
    json::value is = record::detail::write_value(*field.codec, field.member(now));
    if (was != is) out[field.key] = std::move(is);
  }
}

// apply_record ignores a false result, which is how an unknown key is skipped.
bool apply_plain_field(const record::Struct& fields, void* record, std::string_view key, const json::value& value) {
  for (const record::Field& field : fields.fields) {
    if (field.key != key) continue;
    try {
      record::detail::read_value(value, *field.codec, field.member(record));
    } catch (const Error& error) {
      throw Error("reading the changed field `" + std::string(key) + "`", error);
    }
    return true;
  }
  return false;
}

// The reference points into `patch` and lives no longer than it does.
const json::object& patch_object(const json::value& patch, std::string_view what) {
  if (!patch.is_object()) throw Error(std::string(what) + " are an object");
  return patch.get_object();
}

// A position parsed from text may be held signed and one set from a std::size_t unsigned, so both
// are taken; -1 and 2.5 throw.
std::size_t patch_index(const json::value& value, std::string_view what) {
  if (value.is_uint64()) return static_cast<std::size_t>(value.get_uint64());
  if (value.is_int64() && value.get_int64() >= 0) return static_cast<std::size_t>(value.get_int64());
  throw Error(std::string(what) + " is a whole number");
}

}  // namespace detail

// Each key must equal the field's key in the record's own table, or the field would also be
// written whole as a plain one.
const PatchTable<model::Comment>& patch_table(record::Tag<model::Comment>) {
  static const PatchTable<model::Comment> table{{
      list_part<&model::Comment::replies>("replies"),
      list_part<&model::Comment::notices>("notices"),
      list_part<&model::Comment::asked>("asked"),
      list_part<&model::Comment::attachments>("attachments"),
      list_part<&model::Comment::resolved_places>("resolved_places"),
  }};
  return table;
}

const PatchTable<model::Session>& patch_table(record::Tag<model::Session>) {
  static const PatchTable<model::Session> table{{
      list_part<&model::Session::collaborators>("collaborators"),
      list_part<&model::Session::activities>("activities"),
      list_part<&model::Session::permissions>("permissions"),
      list_part<&model::Session::watches>("watches"),
      list_part<&model::Session::queues>("queues"),
      list_part<&model::Session::progress>("progress"),
  }};
  return table;
}

// A line appended to 100 gives {"lines": {"size": 101, "at": [[100, line]]}}.
const PatchTable<model::ProgressRun>& patch_table(record::Tag<model::ProgressRun>) {
  static const PatchTable<model::ProgressRun> table{{
      list_part<&model::ProgressRun::steps>("steps"),
      list_part<&model::ProgressRun::failures>("failures"),
      list_part<&model::ProgressRun::lines>("lines"),
  }};
  return table;
}

// Folds are matched by key, not position: a changed entry is written whole, and one that is gone
// is listed under "removed".
const PatchTable<model::Document>& patch_table(record::Tag<model::Document>) {
  static const PatchTable<model::Document> table{{
      list_part<&model::Document::favorites>("favorites"),
      map_part<&model::Document::folds>("folds"),
  }};
  return table;
}

}  // namespace zenip::server::persist
