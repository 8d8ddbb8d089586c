/*
 * Checks header values byte by byte and turns status codes into text. The phrases sit in one
 * constant table: reason_phrase searches it from the top and status_text builds on that search, so
 * a new code needs a single row. Nothing here changes at run time, so threads may call in without
 * a lock.
 */
#include "plat/http/wire.hpp"

#include <string>

namespace plat::http {

bool valid_header_value(std::string_view value) {
  for (const char c : value) {
    // Where char is signed, 0xC3 would compare as -61, fall below 0x20 and be refused; the cast
    // keeps it 195 and accepted.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return false;
  }
  return true;
}

namespace {

struct Phrase {
  int status;
  std::string_view text;
};

// The status codes RFC 9110 defines, in its own words.
constexpr Phrase kPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {426, "Upgrade Required"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
};

}  // namespace

// The view points at a string literal, so it stays valid after the call. 306 has no row and gets
// the fallback.
std::string_view reason_phrase(int status) {
  for (const Phrase& p : kPhrases) {
    if (p.status == status) return p.text;
  }
  return "<unknown status code>";
}

std::string status_text(int status) {
  // The number is not range-checked: 0 becomes "0 <unknown status code>".
  std::string text = std::to_string(status);
  text += ' ';
  text += reason_phrase(status);
  return text;
}

}  // namespace plat::http
