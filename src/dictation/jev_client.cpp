/*
 * Sends a JSON request to the Jev service by running curl and hands back the `answers` object of
 * the reply. The address and key are looked up from the environment and the stored settings, the
 * body is put in a temporary file, and a small configuration naming all three is piped to curl.
 * The temporary file lives exactly as long as the call, including when it fails. Failures of curl
 * and malformed replies surface as Error, while a missing number in the answers is an empty
 * optional.
 */
#include "dictation/jev_client.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/random.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "integrations/curl_probe.hpp"
#include "integrations/secrets.hpp"
#include "settings/settings.hpp"

namespace zenip::dictation {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view default_address = "https://api.jev.app/v1/systemone";

// The request file: created exclusively (a planted file or link at the name fails the
// call instead of being opened), readable by this user only.
class RequestFile {
 public:
  // A false return from create_new_file is reported as EEXIST, the name being taken. A constructor
  // that throws never reaches the destructor, so a file that was already there is not removed.
  explicit RequestFile(std::string_view body) {
    path_ = fs::temp_directory_path() /
            ("zenip-jev-" + with_context("reading random bytes", [] { return random_hex(16); }) + ".json");
    if (!fs::create_new_file(path_, body, 0600)) throw Error("creating " + path_.string(), Error::from_errno(EEXIST));
    created_ = true;
  }
  // Runs on the error paths of call_jev too, as the stack unwinds.
  ~RequestFile() {
    if (created_) os::unlink(path_.c_str());
  }
  // A copy would unlink the same path a second time, and while the other owner still needs it.
  RequestFile(const RequestFile&) = delete;
  RequestFile& operator=(const RequestFile&) = delete;
  const stdfs::path& path() const { return path_; }

 private:
  stdfs::path path_;
  bool created_ = false;
};

// One option per line, each value quoted for curl's configuration syntax. The "@" makes curl read
// the body from the file, and data-binary sends its bytes unchanged, as a POST.
std::string curl_configuration(const std::string& address, const std::string& key, const stdfs::path& file) {
  using integrations::curl_config_quote;
  return "url = " + curl_config_quote(address) + "\n" +                      //
         "header = " + curl_config_quote("Authorization: Bearer " + key) + "\n" +  //
         "header = " + curl_config_quote("Content-Type: application/json") + "\n" +
         "data-binary = " + curl_config_quote("@" + file.string()) + "\n";
}

process::Result run_curl(const std::string& configuration) {
  // "-K -" reads the configuration from standard input. --fail-with-body turns an HTTP status of
  // 400 or more into a failing exit code yet still prints the body, and -sS hides the progress
  // meter but keeps error messages.
  process::Command command{
      .argv = {"curl", "-sS", "--fail-with-body", "--max-time", "10", "-K", "-"},
      .stdin_mode = process::Stdin::text,
      .stdin_text = configuration,
  };
  try {
    return process::run(command);
  } catch (const Error& error) {
    throw Error("starting curl", error);
  }
}

json::object answers_of(const process::Result& result) {
  // Broken UTF-8 is replaced first, so that stray bytes do not reach the parser.
  std::string output = text::from_utf8_lossy(result.stdout_text);
  json::value reply;
  try {
    reply = json::parse(output);
  } catch (const Error& error) {
    throw Error("reading Jev's answer", error);
  }
  if (const auto* object = reply.if_object()) {
    if (const auto* answers = object->if_contains("answers"); answers && answers->is_object()) {
      return answers->get_object();
    }
  }
  throw Error("Jev answered without answers: " + json::to_compact(reply));
}

}  // namespace

std::string jev_address() {
  const char* variable = std::getenv("ZENIP_JEV_URL");
  if (variable != nullptr && text::is_valid_utf8(variable)) return variable;
  return std::string(default_address);
}

std::optional<std::string> jev_key() {
  // A variable that is set but blank ends the search with no key, which lets it switch off the
  // stored ones. One that is not UTF-8 is passed over, and the keychain is asked next.
  if (const char* variable = std::getenv("ZENIP_JEV_KEY"); variable != nullptr && text::is_valid_utf8(variable)) {
    std::string_view key = text::trim(variable);
    if (key.empty()) return std::nullopt;
    return std::string(key);
  }
  if (auto stored = integrations::keychain_read(integrations::keychain_service_name("jev"))) return stored;
  try {
    auto config = settings::load_config();
    if (config.dictation && config.dictation->jev_key) {
      std::string_view key = text::trim(*config.dictation->jev_key);
      if (!key.empty()) return std::string(key);
    }
  } catch (const Error&) {
    // an unreadable config.toml holds no key
  }
  return std::nullopt;
}

json::object call_jev(const std::string& key, const json::value& request) {
  std::string address = jev_address();
  // Checked before anything is written or started: the configuration holds one option per line, so
  // each value must fit on its own.
  if (text::holds_line_break(address) || text::holds_line_break(key)) {
    throw Error("the Jev address or key holds a line break");
  }
  // Must stay a named local that outlives run_curl; a temporary would delete the body before curl
  // opened it.
  RequestFile file(json::to_compact(request));
  process::Result result = run_curl(curl_configuration(address, key, file.path()));
  if (!result.success()) {
    // Both streams are needed: curl's own message stands on stderr, the service's explanation on
    // stdout.
    std::string errors(text::trim(text::from_utf8_lossy(result.stderr_text)));
    std::string output(text::trim(text::from_utf8_lossy(result.stdout_text)));
    throw Error("Jev refused: " + errors + " " + output);
  }
  return answers_of(result);
}

std::optional<double> jev_number_answer(const json::object& answers, std::string_view question) {
  const auto* entry = answers.if_contains(question);
  if (entry == nullptr || !entry->is_object()) return std::nullopt;
  const auto* number = entry->get_object().if_contains("noul");
  if (number == nullptr) return std::nullopt;
  // The JSON reader keeps whole numbers as integers, so a score written as 1 arrives as int64 and
  // becomes 1.0 here; testing for double alone would lose it.
  if (number->is_double()) return number->get_double();
  if (number->is_int64()) return static_cast<double>(number->get_int64());
  if (number->is_uint64()) return static_cast<double>(number->get_uint64());
  return std::nullopt;
}

}  // namespace zenip::dictation
