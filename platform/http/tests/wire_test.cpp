#include "plat/http/wire.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HeaderValue, RefusesTheBytesThatWouldSplitAHeader) {
  struct Case {
    std::string value;
    bool valid;
  };
  const Case cases[] = {
      {"Bearer sk-123", true},
      {"", true},
      {"a\tb", true},             // tab is allowed inside a value
      {"\x80\xff clave", true},   // bytes from 0x80 up pass as they are
      {"Bearer \xc3\xb1", true},  // UTF-8
      {"a\nb", false},            // line feed would start a new header
      {"a\rb", false},
      {std::string("a\0b", 3), false},  // NUL would cut the value short
      {"\x1f", false},
      {"\x7f", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::http::valid_header_value(c.value), c.valid) << c.value;
}

TEST(ReasonPhrase, GivesTheRfc9110NameOrSaysTheCodeHasNone) {
  struct Case {
    int status;
    std::string text;
  };
  const Case cases[] = {
      {200, "200 OK"},
      {301, "301 Moved Permanently"},
      {404, "404 Not Found"},
      {413, "413 Content Too Large"},
      {422, "422 Unprocessable Content"},
      {500, "500 Internal Server Error"},
      {502, "502 Bad Gateway"},
      {503, "503 Service Unavailable"},
      {418, "418 <unknown status code>"},  // reserved by RFC 9110, unnamed
      {429, "429 <unknown status code>"},  // named by another RFC, not 9110
      {599, "599 <unknown status code>"},
      {0, "0 <unknown status code>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::http::status_text(c.status), c.text);
}

}  // namespace
