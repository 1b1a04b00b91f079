// Writing and reading the validation report.
#include "book/validation.hpp"

#include "core/error.hpp"
#include "core/json_reader.hpp"

namespace zenip::book {

using namespace record;

json::value write_validation(const Validation& validation) { return to_value(validation); }

json::value write_report(const Report& report) { return to_value(report); }

Validation read_validation(const json::value& value) { return from_value<Validation>(value); }

Validation read_validation_text(std::string_view text) { return from_text<Validation>(text); }

namespace {

// How an error names a value that is not the array wanted.
std::string found_kind(const json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::null: return "null";
    case boost::json::kind::bool_: return json::describe_bool(value.get_bool());
    case boost::json::kind::int64: return json::describe(json::Number::of_i64(value.get_int64()));
    case boost::json::kind::uint64: return json::describe(json::Number::of_u64(value.get_uint64()));
    case boost::json::kind::double_: return json::describe(json::Number::of_f64(value.get_double()));
    case boost::json::kind::string: return json::describe_string(value.get_string());
    case boost::json::kind::array: return "sequence";
    case boost::json::kind::object: return "map";
  }
  return "map";
}

}  // namespace

Diagnostic read_diagnostic_array(const json::value& value) {
  // Only the array form: an object is read by the record reader of its own.
  if (!value.is_array()) throw Error(json::invalid_type(found_kind(value), "a sequence"));
  return from_value<Diagnostic>(value);
}

}  // namespace zenip::book
