/*
 * Gives the runner's HTTP records their text form: a describe overload per record pairs its
 * members with keys and markers for defaults and omission. A description is a function-local
 * static, built once on the first call, without races between threads, and then shared by
 * reference. The keys shape the stored files, so a member can be renamed freely while a changed
 * key string no longer matches text written earlier. Beside them, progress_share works out a
 * percentage and read_outcome turns a script's text into an Outcome.
 */
#include "model/requests/http_exchange.hpp"

#include <algorithm>

#include "core/error.hpp"

namespace zenip::model::http {

using namespace record;

const Struct& describe(Tag<Header>) {
  static const Struct s = structure("Header", {
      field<&Header::name>("name"),
      field<&Header::value>("value"),
      field<&Header::jar>("jar", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<Outgoing>) {
  using O = Outgoing;
  static const Struct s = structure("Outgoing", {
      field<&O::method>("method"),
      field<&O::url>("url"),
      field<&O::headers>("headers"),
      field<&O::body>("body", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<Received>) {
  using R = Received;
  // The four flags at the end default to false and are left out when false, so a text body kept
  // whole, in place and not streamed carries none of them.
  static const Struct s = structure("Received", {
      field<&R::status>("status"),
      field<&R::status_text>("status_text"),
      field<&R::ms>("ms"),
      field<&R::size>("size"),
      field<&R::headers>("headers"),
      field<&R::body>("body"),
      field<&R::base64>("base64", defaulted, omit_false),
      field<&R::truncated>("truncated", defaulted, omit_false),
      field<&R::apart>("apart", defaulted, omit_false),
      field<&R::streamed>("streamed", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<Hop>) {
  static const Struct s = structure("Hop", {
      field<&Hop::status>("status"),
      field<&Hop::url>("url"),
  });
  return s;
}

const Struct& describe(Tag<TestResult>) {
  using T = TestResult;
  static const Struct s = structure("TestResult", {
      field<&T::name>("name"),
      field<&T::ok>("ok"),
      field<&T::error>("error", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<Exchange>) {
  using E = Exchange;
  // `stored` is marked omit_absent, not omit_empty like the lists around it: no key means that no
  // jar was asked for, an empty list that the answer stored no cookie. With their marker the two
  // cases would look the same.
  static const Struct s = structure("Exchange", {
      field<&E::id>("id"),
      field<&E::at>("at"),
      field<&E::by>("by", omit_absent),
      field<&E::place>("place"),
      field<&E::request>("request"),
      field<&E::title>("title"),
      field<&E::sent>("sent"),
      field<&E::response>("response", omit_absent),
      field<&E::error>("error", omit_absent),
      field<&E::missing>("missing", defaulted, omit_empty),
      field<&E::hops>("hops", defaulted, omit_empty),
      field<&E::stored>("stored", omit_absent),
      field<&E::tests>("tests", defaulted, omit_empty),
      field<&E::script_errors>("script_errors", defaulted, omit_empty),
      field<&E::logs>("logs", defaulted, omit_empty),
      field<&E::set>("set", defaulted, omit_empty),
  });
  return s;
}

const Struct& describe(Tag<Book>) {
  // StoredResponses nests one more map under the same `responses` key, so the two shapes are not
  // interchangeable.
  static const Struct s = structure("Book", {
      field<&Book::responses>("responses", defaulted),
  });
  return s;
}

const Struct& describe(Tag<StoredResponses>) {
  static const Struct s = structure("StoredResponses", {
      field<&StoredResponses::responses>("responses", defaulted),
  });
  return s;
}

const Struct& describe(Tag<Progress>) {
  using P = Progress;
  static const Struct s = structure("Progress", {
      field<&P::status>("status"),
      field<&P::status_text>("status_text"),
      field<&P::headers>("headers"),
      field<&P::received>("received"),
      field<&P::total>("total", omit_absent),
  });
  return s;
}

std::optional<std::uint32_t> progress_share(const Progress& progress) {
  // The zero test also guards the division below.
  if (!progress.total || *progress.total == 0) return std::nullopt;
  const std::uint64_t total = *progress.total;
  // A body can outgrow its announced size: 150 bytes of 100 give 100, not 150.
  if (progress.received >= total) return 100;
  // received < total here, so the share is below 100; the wide product cannot overflow.
  __extension__ typedef unsigned __int128 Wide;
  // Multiplying comes first because integer division drops the fraction: 1 of 3 gives 100 / 3 =
  // 33, while 1 / 3 * 100 would give 0.
  const Wide share = static_cast<Wide>(progress.received) * 100 / total;
  return static_cast<std::uint32_t>(share);
}

const Struct& describe(Tag<Cookie>) {
  using C = Cookie;
  static const Struct s = structure("Cookie", {
      field<&C::name>("name"),
      field<&C::value>("value"),
      field<&C::domain>("domain"),
      field<&C::host_only>("host_only", defaulted),
      field<&C::path>("path"),
      field<&C::expires>("expires", omit_absent),
      field<&C::secure>("secure", defaulted),
      field<&C::http_only>("http_only", defaulted),
  });
  return s;
}

const Struct& describe(Tag<Jar>) {
  static const Struct s = structure("Jar", {
      field<&Jar::cookies>("cookies", defaulted),
  });
  return s;
}

const Struct& describe(Tag<Outcome>) {
  using O = Outcome;
  // `error` is marked null_absent where the other records here use omit_absent: without an error
  // the key stays and holds null.
  static const Struct s = structure("Outcome", {
      field<&O::set>("set", defaulted),
      field<&O::variables>("variables", defaulted),
      field<&O::tests>("tests", defaulted),
      field<&O::logs>("logs", defaulted),
      field<&O::error>("error", null_absent),
      field<&O::globals>("globals", defaulted),
  });
  return s;
}

Outcome read_outcome(std::string_view text) {
  try {
    return from_text<Outcome>(text);
  } catch (const Error& error) {
    // Only Error is caught and passed on as the cause; other exceptions, such as std::bad_alloc,
    // leave unchanged.
    throw Error("the script answered something unreadable", error);
  }
}

// Defaulted here and not in the class, it still compares all members, later additions included,
// but is compiled in this file alone.
bool Exchange::operator==(const Exchange&) const = default;

}  // namespace zenip::model::http

// These lines pair with the ZENIP_CODEC_MADE_ELSEWHERE lines of the header; a record added or
// removed changes both lists.
ZENIP_CODEC_MADE_HERE(zenip::model::http::Header);
ZENIP_CODEC_MADE_HERE(zenip::model::http::Outgoing);
ZENIP_CODEC_MADE_HERE(zenip::model::http::Received);
ZENIP_CODEC_MADE_HERE(zenip::model::http::Hop);
ZENIP_CODEC_MADE_HERE(zenip::model::http::TestResult);
ZENIP_CODEC_MADE_HERE(zenip::model::http::Exchange);
ZENIP_CODEC_MADE_HERE(zenip::model::http::Book);
ZENIP_CODEC_MADE_HERE(zenip::model::http::StoredResponses);
ZENIP_CODEC_MADE_HERE(zenip::model::http::Progress);
ZENIP_CODEC_MADE_HERE(zenip::model::http::Cookie);
ZENIP_CODEC_MADE_HERE(zenip::model::http::Jar);
ZENIP_CODEC_MADE_HERE(zenip::model::http::Outcome);
