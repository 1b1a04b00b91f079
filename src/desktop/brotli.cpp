/*
 * Unpacks a Brotli stream held in memory through a fixed 4096-byte buffer, collecting the pieces
 * in a string.
 */
#include "desktop/brotli.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace zenip::desktop {

std::optional<std::string> brotli_unpack(std::string_view packed, std::size_t limit) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 4096> chunk{};
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(packed.data());
  std::size_t available_in = packed.size();
  while (true) {
    // Each round writes from the front of the chunk again, while the input position carries on:
    // 10000 bytes come out as 4096, 4096 and 1808.
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    // Tested after each piece, so `out` passes the limit by one chunk at most; exactly `limit`
    // bytes are accepted.
    if (out.size() > limit) return std::nullopt;
    // Bytes left over after the stream's end make the whole input fail.
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return available_in == 0 ? std::optional(out) : std::nullopt;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // an error, or input that ends before the stream does
  }
}

}  // namespace zenip::desktop
