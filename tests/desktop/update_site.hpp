/*
 * Gives the updater's tests a local server to fetch from and signed texts to serve. Building the
 * site makes a certificate, starts the server program as a child and waits until it has written
 * its port into the served folder; after that, tests write files into this folder and read the
 * server's request log back from it. Signing does not depend on the server: a key pair turns data
 * into a signature text, which a test passes to `offer`, writes into a manifest of its own or puts
 * straight into a pending update.
 */
#pragma once
// An HTTPS server on 127.0.0.1 for the app's updates (tests/fakes/update-server) with a
// certificate made for the test, trusted through the updater's own CA file (never the
// system's), and minisign signatures made with a key of the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/process.hpp"
#include "desktop/updater.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"
#include "support/tied_spawn.hpp"

namespace zenip::desktop::testing {

inline std::string base64(std::string_view bytes) {
  // The encoded length counts the closing NUL that libsodium writes, so the buffer needs room for
  // it and the last byte is cut off afterwards: 3 bytes in give a buffer of 5 and a text of 4.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// A minisign key pair: the public key as the app carries it, and signing.
struct SigningKey {
  SigningKey() {
    // sodium_init returns 1 when the library is already set up, so only a negative value is a
    // failure and a test may make several keys.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(public_key, secret_key);
    // The random id goes into the public key and into each signature, which lets a verifier tell a
    // foreign key from damaged data.
    randombytes_buf(key_id, sizeof key_id);
  }
  std::string pubkey() const {
    // The blob has 2 + 8 + 32 = 42 bytes. The lengths are given explicitly because the id and the
    // key may contain zero bytes.
    std::string blob = "Ed" + std::string(reinterpret_cast<const char*>(key_id), 8) +
                       std::string(reinterpret_cast<const char*>(public_key), 32);
    return base64("untrusted comment: minisign public key\n" + base64(blob) + "\n");
  }
  // Returns a whole signature file as base64. When prehashed, the 64-byte digest is signed under
  // the tag `ED`, otherwise the data itself under `Ed`. Tag and signed message must change
  // together, or verification would run over the wrong bytes.
  std::string sign(std::string_view data, bool prehashed = true) const {
    std::string message(data);
    if (prehashed) {
      unsigned char digest[64];
      crypto_generichash(digest, 64, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
      message.assign(reinterpret_cast<const char*>(digest), 64);
    }
    unsigned char signature[64];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_key);
    std::string raw(reinterpret_cast<const char*>(signature), 64);
    std::string trusted = "timestamp:1 file:zenip.deb";
    // The second signature covers the 64 raw bytes of the first followed by the trusted comment
    // without its prefix, so an edited comment fails even while the data still matches.
    std::string global_input = raw + trusted;
    unsigned char global[64];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_input.data()),
                         global_input.size(), secret_key);
    std::string blob = std::string(prehashed ? "ED" : "Ed") + std::string(reinterpret_cast<const char*>(key_id), 8) + raw;
    return base64("untrusted comment: signature\n" + base64(blob) + "\ntrusted comment: " + trusted + "\n" +
                  base64(std::string(reinterpret_cast<const char*>(global), 64)) + "\n");
  }
  unsigned char public_key[32];
  unsigned char secret_key[64];
  unsigned char key_id[8];
};

// The update server's folder, port and certificate; stopped with the object.
class UpdateSite {
 public:
  UpdateSite() {
    process::Command make_cert;
    make_cert.argv = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                      "-keyout", (dir.path() / "key.pem").string(), "-out", (dir.path() / "cert.pem").string()};
    EXPECT_TRUE(process::run(make_cert).success());
    std::filesystem::create_directories(dir.path() / "www");
    process::Command serve;
    serve.argv = {std::string(ZENIP_FAKES_DIR) + "/update-server", dir.path().string(), (dir.path() / "www").string()};
    pid = zenip::testing::spawn_tied(serve);
    // The port is known only once the server has written it, and `url` is of no use before that.
    zenip::testing::eventually([&] { return std::filesystem::exists(dir.path() / "www" / "port"); });
    port = zenip::testing::read_text(dir.path() / "www" / "port");
  }
  // Both the process group and the process itself are signalled, and waitpid then collects the
  // child. `dir` is destroyed after this body, so the folder outlasts the server.
  ~UpdateSite() {
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  UpdateSite(const UpdateSite&) = delete;
  UpdateSite& operator=(const UpdateSite&) = delete;

  std::string url(const std::string& path) const { return "https://127.0.0.1:" + port + path; }
  std::filesystem::path ca_file() const { return dir.path() / "cert.pem"; }
  void serve(const std::string& path, const std::string& body) {
    zenip::testing::write_text(dir.path() / "www" / path, body);
  }
  // The arguments are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
  // `file` is a path on this server and starts with a slash.
  void offer(const std::string& version, const std::string& file, const std::string& signature) {
    serve("latest.json", R"({"version":")" + version + R"(","notes":"Faster","platforms":{"linux-x86_64":{"url":")" +
                             url(file) + R"(","signature":")" + signature + R"("}}})");
  }
  std::string requests() const { return zenip::testing::read_text(dir.path() / "www" / "requests"); }

  zenip::testing::TempDir dir;
  int pid = -1;
  std::string port;
};

}  // namespace zenip::desktop::testing
