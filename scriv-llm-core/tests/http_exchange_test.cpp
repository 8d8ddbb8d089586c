/*
 * Checks how HTTP statuses and bodies become error values and how the API key is kept out of their
 * text, with after_msg playing a service's own error reader. No request is sent: the functions are
 * called directly on statuses and strings.
 */
#include "scriv_llm_core/http_exchange.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using scriv_llm_core::ChatError;
using scriv_llm_core::hide_key;
using scriv_llm_core::judge_status;

// A service whose error record is the text after "msg:".
std::optional<std::string> after_msg(std::string_view body) {
  if (!body.starts_with("msg:")) return std::nullopt;
  return std::string(body.substr(4));
}

TEST(JudgeStatus, EachStatusRow) {
  const std::string key = "sk-0123456789";
  struct Case {
    int status;
    std::string body;
    std::optional<ChatError> expected;
  };
  // The bodies of the 401, 403 and 429 rows must not show up in the error. "msg:" gives an empty
  // message, which is kept and not replaced by the raw body, while "upstream down" yields no
  // message and is quoted itself. The bytes E9 and FF are not valid UTF-8 where they stand, so
  // each becomes U+FFFD.
  const Case cases[] = {
      {200, "msg:x", std::nullopt},
      {204, "", std::nullopt},
      {299, "cualquier cosa", std::nullopt},
      {401, "msg:bad key", ChatError::invalid_credential()},
      {403, "<html>", ChatError::invalid_credential()},
      {429, "msg:slow down", ChatError::rate_limited()},
      {500, "msg:boom", ChatError::backend("HTTP 500 Internal Server Error: boom")},
      {500, "msg:", ChatError::backend("HTTP 500 Internal Server Error: ")},
      {502, "upstream down", ChatError::backend("HTTP 502 Bad Gateway: upstream down")},
      {404, "caf\xe9 \xff", ChatError::backend("HTTP 404 Not Found: caf\uFFFD \uFFFD")},
      {599, "msg:raro", ChatError::backend("HTTP 599 <unknown status code>: raro")},
      {301, "", ChatError::backend("HTTP 301 Moved Permanently: ")},
      {100, "", ChatError::backend("HTTP 100 Continue: ")},
      // The key is hidden whether it comes in the service's message or in the raw body.
      {400, "msg:clave sk-0123456789 rechazada",
       ChatError::backend("HTTP 400 Bad Request: clave *** rechazada")},
      {400, "{\"key\":\"sk-0123456789\"}",
       ChatError::backend("HTTP 400 Bad Request: {\"key\":\"***\"}")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judge_status(c.status, c.body, after_msg, key), c.expected)
        << c.status << " " << c.body;
  }
}

TEST(JudgeStatus, WithoutAnErrorReaderTheBodyIsTheMessage) {
  // The empty key is too short to look for, so the body is quoted with its "msg:" prefix intact.
  EXPECT_EQ(judge_status(500, "msg:boom", nullptr, ""),
            ChatError::backend("HTTP 500 Internal Server Error: msg:boom"));
}

TEST(HideKey, ReplacesEveryOccurrenceOfAKeyOfEightBytesOrMore) {
  struct Case {
    std::string text;
    std::string key;
    std::string expected;
  };
  // Nine a's hold the eight-byte key once, and the leftover "a" is too short a token to share
  // eight bytes with it. "23456789" is exactly eight bytes of the key and goes; "k-01234" is seven
  // and stays. In "(sk-0123456789ab)" the exact search takes the key first, and "ab" has no byte
  // in common with it.
  const Case cases[] = {
      {"a12345678b12345678", "12345678", "a***b***"},
      {"aaaaaaaaa", "aaaaaaaa", "***a"},      // no overlap counted twice
      {"a1234567b", "1234567", "a1234567b"},  // seven bytes: left alone
      {"sin clave", "", "sin clave"},
      {"clave ñandú-ñandú", "ñandú-ñandú", "clave ***"},
      {"otra cosa", "sk-0123456789", "otra cosa"},
      // Any token sharing eight bytes in a row with the key goes whole.
      {"clave sk-012345678 rechazada", "sk-0123456789", "clave *** rechazada"},
      {"key=k-0123456789&x=1", "sk-0123456789", "key=***&x=1"},
      {"(sk-0123456789ab)", "sk-0123456789", "(***ab)"},
      {"ver 23456789:", "sk-0123456789", "ver ***:"},
      {"siete: k-01234.", "sk-0123456789", "siete: k-01234."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hide_key(c.text, c.key), c.expected) << c.text;
}

TEST(ErrorTexts, UnreadableReplyAndHttpClient) {
  // The key sits inside a quoted value of the reader's description and is hidden there, while the
  // position that follows is kept.
  EXPECT_EQ(
      scriv_llm_core::unreadable_reply(
          {"invalid type: string \"sk-0123456789\", expected u32", plat::json::Position{1, 12}},
          "sk-0123456789"),
      ChatError::backend(
          "parseo response: invalid type: string \"***\", expected u32 at line 1 column 12"));
  EXPECT_EQ(to_string(scriv_llm_core::http_client_error("Failed initialization")),
            "error de red: construir cliente HTTP: Failed initialization");
}

// A failure body of any size gives an error text of at most 1 KiB of it, without controls; the
// key is hidden wherever the cut falls.
TEST(JudgeStatus, AHugeBodyGivesAShortCleanText) {
  const std::string key = "sk-0123456789";
  const std::string prefix = "HTTP 500 Internal Server Error: ";
  // The escape byte becomes U+FFFD, three bytes, and "[31m" adds four, which leaves 1024 - 7 =
  // 1017 bytes for the x's before the ellipsis.
  const std::string huge = "\x1b[31m" + std::string(50'000'000, 'x');
  const std::optional<ChatError> got = judge_status(500, huge, nullptr, key);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text, prefix + "\uFFFD[31m" + std::string(1024 - 7, 'x') + "…");

  // The key is 13 bytes long: at 1000 it lies wholly before the 1024-byte limit, at 1015 and 1020
  // it straddles it, and at 1030 it starts beyond. after_msg finds no prefix in these bodies, so
  // the body itself is quoted.
  for (std::size_t at : {1000u, 1015u, 1020u, 1030u}) {
    const std::string body = std::string(at, 'a') + key + std::string(2000, 'b');
    const std::string text = judge_status(500, body, after_msg, key)->text;
    EXPECT_EQ(text.find("0123456"), std::string::npos) << at << ": " << text;
    EXPECT_LE(text.size(), prefix.size() + 1024 + std::string("…").size()) << at;
  }
  // The limit applies to a message the reader extracts just as to a raw body.
  const std::string message = "msg:" + std::string(5000, 'm');
  EXPECT_EQ(judge_status(502, message, after_msg, key)->text,
            "HTTP 502 Bad Gateway: " + std::string(1024, 'm') + "…");
}

}  // namespace
