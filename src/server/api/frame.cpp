#include "server/api/frame.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/error.hpp"
#include "core/record.hpp"

namespace zenip::server::api {

namespace {

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void absorb(std::uint64_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  }
};

std::uint64_t little_endian_word(const unsigned char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return word;
}

std::string hex16(std::uint64_t value) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xf];
  return text;
}

}  // namespace

std::optional<model::AgentIdentity> caller_identity(const json::value& params) {
  if (!params.is_object()) return std::nullopt;
  const json::value* caller = params.as_object().if_contains("caller");
  if (caller == nullptr) return std::nullopt;
  try {
    return record::from_value<model::AgentIdentity>(*caller);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::filesystem::path absolute_path_param(const std::filesystem::path& path) {
  if (!path.is_absolute()) {
    throw Error(path.string() +
                " is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
                "directory it runs in");
  }
  return path.lexically_normal();
}

std::uint64_t siphash13(std::string_view bytes) {
  SipState state;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) state.absorb(little_endian_word(data + at, 8));
  std::uint64_t last = little_endian_word(data + whole, bytes.size() - whole) |
                       (static_cast<std::uint64_t>(bytes.size() & 0xff) << 56);
  state.absorb(last);
  state.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

std::string entry_fingerprint(const json::object& entry, const std::vector<std::string_view>& left_out) {
  std::string input;
  if (left_out.empty()) {
    json::write_compact(input, entry);
    input += '\xff';
  } else {
    for (const auto& member : entry) {
      if (std::find(left_out.begin(), left_out.end(), std::string_view(member.key())) != left_out.end()) continue;
      input += member.key();
      input += '\xff';
      json::write_compact(input, member.value());
      input += '\xff';
    }
  }
  return hex16(siphash13(input));
}

void elide_known_entries(json::array& entries, const std::map<std::string, std::string>& known,
                         const std::vector<std::string_view>& left_out) {
  for (auto& entry : entries) {
    if (!entry.is_object()) continue;
    json::object& object = entry.as_object();
    const json::value* id = object.if_contains("id");
    if (id == nullptr || !id->is_string()) continue;
    std::string fingerprint = entry_fingerprint(object, left_out);
    auto held = known.find(std::string(id->as_string()));
    if (held != known.end() && held->second == fingerprint) {
      entry = json::object{{"id", *id}, {"v", fingerprint}, {"same", true}};
    } else {
      object["v"] = fingerprint;
    }
  }
}

}  // namespace zenip::server::api
