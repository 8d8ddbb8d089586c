// Unicode helpers on ICU: strict UTF-8 checking and lossy decoding of outside bytes.
#pragma once

#include <string>
#include <string_view>

namespace plat::unicode {

// Whether the bytes are well-formed UTF-8 (no overlongs, surrogates or code points past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text with each maximal ill-formed subpart replaced by one U+FFFD, the
// practice Unicode recommends and ICU follows. Valid input comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace plat::unicode
