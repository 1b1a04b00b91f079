#pragma once
// Random tokens from the kernel's generator (getrandom), for secrets such as the
// socket's and the app channel's tokens and for names no one can guess.
#include <cstddef>
#include <string>

namespace zenip {

// `bytes` random bytes as lowercase hexadecimal (twice as many characters). Fails
// with the system's text when the generator cannot be read.
std::string random_hex(std::size_t bytes);

}  // namespace zenip
