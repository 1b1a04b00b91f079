#pragma once
// What each reading source makes of one text, for tests that compare two records
// read from the same inputs: the record written back (compact, indented, as a value)
// or the error.
#include <string>
#include <vector>

#include <boost/json/serialize.hpp>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "support/record_suite.hpp"

namespace zenip::test {

template <class T>
std::vector<std::string> outcomes(const std::string& input) {
  auto run = [](auto read) {
    return error_of([&] {
      T record = read();
      throw Error("compact " + record::to_compact(record) + " pretty " + record::to_pretty(record) + " value " +
                  boost::json::serialize(record::to_value(record)));
    });
  };
  return {run([&] { return record::from_text<T>(input); }),
          run([&] { return record::from_value<T>(json::parse(input)); }),
          run([&] { return record::from_content<T>(json::parse_content(input)); })};
}

}  // namespace zenip::test
