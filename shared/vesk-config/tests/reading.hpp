// Shared by the section tests: a row of JSON input with its outcome, run through both readings
// (the text itself, and the text parsed into a Value first), and the written text of a record.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "plat/json.hpp"
#include "vesk_config/json.hpp"

namespace vesk_config {

// Failures show records as the JSON they would write.
template <plat::json::HasRecord T>
void PrintTo(const T& record, std::ostream* os) {
  *os << plat::json::to_text(to_value(record), plat::json::Layout::Compact);
}

}  // namespace vesk_config

namespace vesk_config_test {

template <class T>
struct Row {
  const char* behaviour;
  std::string input;
  std::optional<T> want;        // none: both readings fail
  std::string_view error = {};  // on failure, what both errors say
  // A key the text repeats: the text fails naming it, the value keeps the later member (`want`).
  std::string_view repeated = {};
};

template <class T>
void check_readings(std::span<const Row<T>> rows) {
  for (const Row<T>& row : rows) {
    SCOPED_TRACE(testing::Message() << row.behaviour << ": " << row.input);
    const auto parsed = plat::json::parse(row.input);
    ASSERT_TRUE(parsed) << to_string(parsed.error());
    const auto text = vesk_config::from_text<T>(row.input);
    const auto value = vesk_config::from_value<T>(*parsed);
    if (!row.repeated.empty()) {
      ASSERT_FALSE(text);
      EXPECT_THAT(to_string(text.error()),
                  testing::HasSubstr(fmt::format("duplicate field `{}`", row.repeated)));
      ASSERT_TRUE(value) << to_string(value.error());
      EXPECT_EQ(*value, *row.want);
    } else if (row.want) {
      ASSERT_TRUE(text) << to_string(text.error());
      ASSERT_TRUE(value) << to_string(value.error());
      EXPECT_EQ(*text, *row.want);
      EXPECT_EQ(*value, *row.want);
    } else {
      ASSERT_FALSE(text);
      ASSERT_FALSE(value);
      EXPECT_THAT(to_string(text.error()), testing::HasSubstr(row.error));
      EXPECT_THAT(to_string(value.error()), testing::HasSubstr(row.error));
    }
  }
}

// The pretty text of what the record writes.
template <class T>
std::string written(const T& record) {
  return plat::json::to_text(vesk_config::to_value(record));
}

// Written, read back equal from the value and from the text, and written again to the same bytes.
template <class T>
void expect_round_trip(const T& record) {
  const plat::json::Value value = vesk_config::to_value(record);
  const std::string text = plat::json::to_text(value);
  const auto from_value = vesk_config::from_value<T>(value);
  const auto from_text = vesk_config::from_text<T>(text);
  ASSERT_TRUE(from_value) << to_string(from_value.error());
  ASSERT_TRUE(from_text) << to_string(from_text.error());
  EXPECT_EQ(*from_value, record);
  EXPECT_EQ(*from_text, record);
  EXPECT_EQ(written(*from_text), text);
}

}  // namespace vesk_config_test
