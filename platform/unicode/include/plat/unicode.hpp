// Unicode helpers on ICU: strict UTF-8 checking and lossy decoding of outside bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::unicode {

// Whether the bytes are well-formed UTF-8 (no overlongs, surrogates or code points past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text with each maximal ill-formed subpart replaced by one U+FFFD, the
// practice Unicode recommends and ICU follows. Valid input comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

// How much of a peer's text a message quotes: 1 KiB.
inline constexpr std::size_t kPeerTextLimit = 1024;

// Bytes another program or service sent, made fit to stand inside one of korin's messages: read
// as by utf8_lossy, each white-space control (tab, line feed, vertical tab, form feed, carriage
// return, U+0085) turned into a space and every other C0 or C1 control (U+0000-U+001F,
// U+007F-U+009F) into U+FFFD, then cut at a character boundary to at most `limit` bytes, with
// "…" after a cut. Only the first bytes are looked at, so a huge input costs nothing.
//   peer_text("boom\r\n\x1b[2J") == "boom  \uFFFD[2J"
std::string peer_text(std::string_view bytes, std::size_t limit = kPeerTextLimit);

}  // namespace plat::unicode
