/*
 * Finds, downloads and checks an update, handing failures back as text. check_for_update fetches
 * the manifest through http_get, read_manifest turns it into a FoundUpdate, and compare_semver
 * decides whether it is newer than the running version. The PendingUpdate inside gives
 * download_update its address and verify_minisign its signature. A download is held in memory as a
 * whole, and download_update does not check its signature, so the caller must pass the bytes to
 * verify_minisign before using them.
 */
#include "desktop/updater.hpp"

#include <curl/curl.h>
#include <sodium.h>

#include <charconv>
#include <mutex>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/http_status.hpp"
#include "core/text.hpp"

namespace zenip::desktop {
namespace {

// The name read_manifest looks up in a manifest's `platforms` object; a manifest with that object
// but no such entry is an error.
constexpr std::string_view platform_key = "linux-x86_64";
constexpr std::string_view updater_agent = "zenip-updater/0.7.1";

// curl's global setup has to happen once before the first handle; call_once keeps that true when a
// check and a download start on different threads.
void curl_once() {
  static std::once_flag flag;
  std::call_once(flag, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What take_chunk works on during one request. `handle` lets it ask curl for the announced length,
// and `too_big` keeps the reason for a stop that curl itself reports only as a write error.
struct Fetch {
  std::string body;
  std::uint64_t limit = 0;
  CURL* handle = nullptr;
  const ChunkFn* on_chunk = nullptr;
  bool too_big = false;
};

// curl calls this for each piece of the body. Returning a count other than the piece's length
// makes curl end the transfer, which is how the limit takes effect.
std::size_t take_chunk(char* data, std::size_t size, std::size_t count, void* user) {
  auto* fetch = static_cast<Fetch*>(user);
  std::size_t length = size * count;
  // Tested before the append, so the body never grows past the limit: with a limit of 100 and 90
  // bytes held, a piece of 10 is taken and a piece of 11 ends the transfer.
  if (fetch->body.size() + length > fetch->limit) {
    fetch->too_big = true;
    return 0;
  }
  if (fetch->on_chunk != nullptr) {
    // curl reports -1 for an unknown length; that becomes "no total" instead of a huge unsigned
    // number.
    curl_off_t total = -1;
    curl_easy_getinfo(fetch->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    (*fetch->on_chunk)(length, total >= 0 ? std::optional<std::uint64_t>(total) : std::nullopt);
  }
  fetch->body.append(data, length);
  return length;
}

struct Response {
  long status = 0;
  std::string body;
};

// Runs one GET and gives the status with the whole body. An HTTP error status is not an error
// here, so callers must look at `status` themselves; only an unreadable certificate file, a curl
// failure or a body over `limit` gives an error text.
std::expected<Response, std::string> http_get(const UpdaterConfig& config, const std::string& url,
                                              const char* accept, std::uint64_t limit, const ChunkFn* on_chunk) {
  // The certificates to trust are read here, through the file layer, and handed to curl
  // as bytes: given their path, curl would open the file itself.
  std::string trusted;
  if (config.ca_file) {
    try {
      trusted = fs::read_file(*config.ca_file);
    } catch (const Error& error) {
      return std::unexpected(error.message());
    }
  }
  curl_once();
  CURL* handle = curl_easy_init();
  if (handle == nullptr) return std::unexpected(std::string("the HTTP client could not start"));
  Fetch fetch{{}, limit, handle, on_chunk};
  curl_slist* headers = curl_slist_append(nullptr, (std::string("Accept: ") + accept).c_str());
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, std::string(updater_agent).c_str());
  // Holds the first address and every redirect to https. download_update depends on it, because
  // its address comes from the manifest and is not tested beforehand.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  // seam: timed wait: the network's limit
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(config.timeout.count()));
  // Keeps curl from using signals for its timeouts, which would not work reliably in a program
  // with several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, take_chunk);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &fetch);
  curl_blob authority{trusted.data(), trusted.size(), CURL_BLOB_COPY};
  if (config.ca_file) curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &authority);
  CURLcode code = curl_easy_perform(handle);
  Response response;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
  // curl keeps only a pointer to the header list, so the list must outlive the transfer and is
  // freed here by hand.
  curl_slist_free_all(headers);
  curl_easy_cleanup(handle);
  // Tested before `code`, because a transfer ended by the limit also fails with curl's write
  // error, whose text would hide the real reason.
  if (fetch.too_big) return std::unexpected("the download is larger than " + std::to_string(limit) + " bytes");
  if (code != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(code)));
  response.body = std::move(fetch.body);
  return response;
}

// "404 Not Found"; a status without a standard phrase is "<unknown status code>".
std::string status_with_phrase(long status) {
  // The range test comes before the narrowing cast; without it 65736 would wrap to 200 and get the
  // wrong phrase.
  const std::string_view phrase =
      status >= 0 && status <= 0xffff ? http_status::reason_phrase(static_cast<std::uint16_t>(status)) : "";
  if (phrase.empty()) return "<unknown status code>";
  return std::to_string(status) + " " + std::string(phrase);
}

// Copies a text member into `holder` and returns its address, or null with `holder` unchanged when
// the member is missing or not a string. An empty string counts as present.
const std::string* text_member(const json::object& object, std::string_view key, std::string& holder) {
  const json::value* value = object.if_contains(key);
  if (value == nullptr || !value->is_string()) return nullptr;
  holder = std::string(value->get_string());
  return &holder;
}

// Version and notes come from the top level, the address and signature from the platform's entry
// when there is one. Missing notes are allowed, any other missing field is an error. The whole
// manifest is kept because run_update_check takes the changelog from it.
std::expected<FoundUpdate, std::string> read_manifest(const json::value& manifest) {
  const json::object* object = manifest.if_object();
  if (object == nullptr) return std::unexpected(std::string("the update manifest is not a JSON object"));
  std::string version, notes, url, signature;
  if (!text_member(*object, "version", version)) return std::unexpected(std::string("the update manifest has no version"));
  const json::object* source = object;
  // A manifest without a `platforms` object describes a single build, with `url` and `signature`
  // at the top level.
  if (const json::value* platforms = object->if_contains("platforms"); platforms && platforms->is_object()) {
    const json::value* entry = platforms->get_object().if_contains(platform_key);
    if (entry == nullptr || !entry->is_object()) {
      return std::unexpected("the platform `" + std::string(platform_key) +
                             "` was not found on the response `platforms` object");
    }
    source = &entry->get_object();
  }
  if (!text_member(*source, "url", url)) return std::unexpected(std::string("the `url` field was not set on the updater response"));
  if (!text_member(*source, "signature", signature)) {
    return std::unexpected(std::string("the `signature` field was not set on the updater response"));
  }
  PendingUpdate update{version, std::nullopt, url, signature};
  if (text_member(*object, "notes", notes)) update.notes = notes;
  return FoundUpdate{std::move(update), manifest};
}

// The buffer starts at the text's length, which is enough because four characters give at most
// three bytes, and is then cut to the decoded length. Line breaks are skipped; with no end pointer
// passed, other stray characters make the decoding fail.
std::optional<std::string> base64_decode(std::string_view text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), "\r\n",
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

struct SignatureFile {
  std::string algorithm;  // "Ed" or "ED"
  std::string key_id;
  std::string signature;
  std::string trusted_comment;
  std::string global_signature;
};

// Expects four lines: a comment that is not looked at, the signature blob, the trusted comment and
// the global signature. The fields of the result are decoded bytes, except the trusted comment,
// which is text without its prefix.
std::expected<SignatureFile, std::string> read_signature_file(std::string_view text) {
  const std::string malformed = "Invalid encoding in minisign data";
  std::vector<std::string_view> lines = text::split_lines(text);
  if (lines.size() < 4) return std::unexpected(malformed);
  auto blob = base64_decode(text::trim(lines[1]));
  // 2 bytes of algorithm, 8 of key id and 64 of signature make 74; the cuts at 2 and 10 below rely
  // on this size.
  if (!blob || blob->size() != 74) return std::unexpected(malformed);
  constexpr std::string_view prefix = "trusted comment: ";
  if (!lines[2].starts_with(prefix)) return std::unexpected(malformed);
  auto global = base64_decode(text::trim(lines[3]));
  if (!global || global->size() != 64) return std::unexpected(malformed);
  return SignatureFile{blob->substr(0, 2), blob->substr(2, 8), blob->substr(10), std::string(lines[2].substr(prefix.size())),
                       *global};
}

// Reads 64 bytes of signature and 32 of key without looking at their sizes, so callers must have
// checked those first, as verify_minisign and read_signature_file do.
bool ed25519_verifies(std::string_view signature, std::string_view message, std::string_view key) {
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

// An empty `pre` means a release; compare_semver relies on that.
struct SemVer {
  std::uint64_t numbers[3] = {0, 0, 0};
  std::vector<std::string> pre;
};

// "1.2.3-rc.1+b5" gives the numbers 1, 2, 3 and the identifiers "rc" and "1". The part from "+" on
// is dropped first, so it has no influence on the order and a "-" inside it is not taken for a
// pre-release.
std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer out;
  text = text.substr(0, text.find('+'));
  std::size_t dash = text.find('-');
  std::string_view core = text.substr(0, dash);
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = core.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    std::string_view piece = core.substr(0, dot);
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), out.numbers[i]);
    // The whole piece must be digits that fit 64 bits, so "1x", an empty piece and an overflowing
    // number are all refused.
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    core = dot == std::string_view::npos ? std::string_view() : core.substr(dot + 1);
  }
  if (dash != std::string_view::npos) {
    std::string_view pre = text.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
    std::size_t start = 0;
    while (true) {
      std::size_t dot = pre.find('.', start);
      out.pre.emplace_back(pre.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
  }
  return out;
}

// Numbers sort below words. Two numbers are compared by length and then as text, so "9" comes
// before "10" and a long number cannot overflow.
int compare_identifiers(const std::string& a, const std::string& b) {
  bool a_number = !a.empty() && a.find_first_not_of("0123456789") == std::string::npos;
  bool b_number = !b.empty() && b.find_first_not_of("0123456789") == std::string::npos;
  if (a_number && b_number) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  } else if (a_number != b_number) {
    return a_number ? -1 : 1;
  }
  return a == b ? 0 : (a < b ? -1 : 1);
}

}  // namespace

UpdaterConfig app_updater_config() {
  UpdaterConfig config;
  config.endpoints = {"https://updates.zenip.dev/latest.json"};
  config.pubkey =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRTUwQzIxNUUzODYzMTA3MApSV1J3RUdNNFhpRU01WHNMZm5IanB5VE5U"
      "a29nWW56RkxidDYyMjB0N2lyelAxTzZ0Z0N5ZGROSgo=";
  // The version check_for_update compares offers with. updater_agent repeats it as a separate
  // literal, so both have to change together.
  config.version = "0.7.1";
  return config;
}

std::optional<int> compare_semver(std::string_view a, std::string_view b) {
  auto first = parse_semver(a);
  auto second = parse_semver(b);
  if (!first || !second) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    if (first->numbers[i] != second->numbers[i]) return first->numbers[i] < second->numbers[i] ? -1 : 1;
  }
  // With equal numbers, the side without identifiers is the greater: 1.0.0-rc.1 is below 1.0.0.
  if (first->pre.empty() || second->pre.empty()) {
    if (first->pre.empty() == second->pre.empty()) return 0;
    return first->pre.empty() ? 1 : -1;
  }
  for (std::size_t i = 0; i < std::min(first->pre.size(), second->pre.size()); ++i) {
    if (int order = compare_identifiers(first->pre[i], second->pre[i]); order != 0) return order;
  }
  // All shared identifiers are equal here, so the shorter list is the smaller: 1.0.0-rc is below
  // 1.0.0-rc.1.
  if (first->pre.size() == second->pre.size()) return 0;
  return first->pre.size() < second->pre.size() ? -1 : 1;
}

// Tries the endpoints in order. A failed request, a status outside 200 to 299 or a body that is
// not JSON moves on to the next one; the first parsed manifest settles the result, even when it
// turns out to be unusable.
std::expected<std::optional<FoundUpdate>, std::string> check_for_update(const UpdaterConfig& config) {
  if (config.endpoints.empty()) return std::unexpected(std::string("Updater does not have any endpoints set."));
  std::optional<std::string> last_error;
  for (const std::string& endpoint : config.endpoints) {
    if (!endpoint.starts_with("https://")) {
      return std::unexpected(std::string("The configured updater endpoint must use a secure protocol like `https`."));
    }
    auto response = http_get(config, endpoint, "application/json", 16 << 20, nullptr);
    if (!response) {
      last_error = response.error();
      continue;
    }
    // 204 is the server's way to say there is no update, so it must be caught before the 2xx
    // range, where its empty body would be parsed as JSON.
    if (response->status == 204) return std::nullopt;
    if (response->status < 200 || response->status > 299) continue;
    json::value manifest;
    try {
      manifest = json::parse(response->body);
    } catch (const Error& error) {
      last_error = error.message();
      continue;
    }
    auto found = read_manifest(manifest);
    if (!found) return std::unexpected(found.error());
    auto order = compare_semver(found->update.version, config.version);
    if (!order) return std::unexpected("the offered version " + found->update.version + " is no semantic version");
    // Equal or older offers count as no update: against 0.7.1, both 0.7.1 and 0.7.1-rc.1 end here,
    // while 0.7.2 goes on.
    if (*order <= 0) return std::nullopt;
    return std::optional<FoundUpdate>(std::move(*found));
  }
  if (last_error) return std::unexpected(*last_error);
  return std::unexpected(std::string("Could not fetch a valid release JSON from the remote"));
}

std::expected<std::string, std::string> download_update(const UpdaterConfig& config, const PendingUpdate& update,
                                                        const ChunkFn& on_chunk) {
  auto response = http_get(config, update.download_url, "application/octet-stream", config.max_download, &on_chunk);
  if (!response) return std::unexpected(response.error());
  // Without this test the body of an error page would be returned as if it were the installer.
  if (response->status < 200 || response->status > 299) {
    return std::unexpected("`Download request failed with status: " + status_with_phrase(response->status) + "`");
  }
  return std::move(response->body);
}

// Both the key and the signature are base64 of a whole minisign file, whose lines hold base64
// again, so each is decoded twice. None is returned only after the key id and both signatures
// match.
std::optional<std::string> verify_minisign(std::string_view data, std::string_view signature, std::string_view pubkey) {
  if (sodium_init() < 0) return "the signature library could not start";
  const std::string malformed = "Invalid encoding in minisign data";
  auto key_file = base64_decode(pubkey);
  if (!key_file) return malformed;
  std::vector<std::string_view> key_lines = text::split_lines(*key_file);
  auto key = key_lines.size() >= 2 ? base64_decode(text::trim(key_lines[1])) : std::nullopt;
  // 2 bytes of algorithm, 8 of key id and 32 of public key make 42.
  if (!key || key->size() != 42) return malformed;
  if (key->substr(0, 2) != "Ed") return "This signature algorithm is not supported by this implementation";
  auto signature_text = base64_decode(signature);
  if (!signature_text) {
    return "the signature could not be decoded, it must be the base64 text of the signature file";
  }
  auto file = read_signature_file(*signature_text);
  if (!file) return file.error();
  if (file->algorithm != "Ed" && file->algorithm != "ED") return "Unexpected signature algorithm";
  // The id only tells which key was used and gives a clearer message than a failed check; the
  // proof is in the two verifications below.
  if (file->key_id != key->substr(2, 8)) return "The signature was created with a different key than the one provided";
  std::string_view public_key = std::string_view(*key).substr(10);
  std::string message(data);
  // "ED" signs the 64-byte BLAKE2b hash of the data, "Ed" the data itself, so the message to
  // verify differs.
  if (file->algorithm == "ED") {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    message.assign(reinterpret_cast<const char*>(digest), sizeof digest);
  }
  // The first signature covers the data, the second the first signature followed by the trusted
  // comment, so a changed comment fails too.
  if (!ed25519_verifies(file->signature, message, public_key) ||
      !ed25519_verifies(file->global_signature, file->signature + file->trusted_comment, public_key)) {
    return "The signature verification failed";
  }
  return std::nullopt;
}

// run_update_install passes this text straight to fail_install, so an installation ends in
// "failed" even with a good signature.
std::string install_update(std::string_view) { return "invalid updater binary format"; }

}  // namespace zenip::desktop
