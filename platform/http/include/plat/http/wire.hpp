// Small facts of the HTTP wire that every caller shares.
#pragma once

#include <string>
#include <string_view>

namespace plat::http {

struct Header {
  std::string name;
  std::string value;

  bool operator==(const Header&) const = default;
};

// Whether the bytes may stand as a header value: none below 0x20 except tab, and no 0x7F. Bytes
// from 0x80 up are accepted. A value that fails would split the header or end the head early.
bool valid_header_value(std::string_view value);

// The reason phrase RFC 9110 gives the status code ("Internal Server Error"), or
// "<unknown status code>" for a code it names none for.
std::string_view reason_phrase(int status);

// The code and its phrase as a status line shows them: "502 Bad Gateway",
// "599 <unknown status code>".
std::string status_text(int status);

}  // namespace plat::http
