// Base64 with the standard alphabet (RFC 4648, section 4), read strictly: the text is exactly
// what the encoder would have written, so each byte string has one accepted text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat::sys {

// The bytes a text encodes, or none unless: its length is a multiple of 4; it uses only A-Z, a-z,
// 0-9, "+" and "/", then at most two "=" that end it and that the last group needs; and the bits
// the padding leaves over are zero ("Zg==" is accepted, "Zh==" is not). White space and the
// URL-safe alphabet ("-", "_") are refused.
std::optional<std::string> decode_base64(std::string_view text);

// The standard encoding, padded with "=".
std::string encode_base64(std::string_view bytes);

}  // namespace plat::sys
