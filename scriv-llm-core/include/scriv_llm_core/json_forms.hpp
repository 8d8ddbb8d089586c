// The JSON forms of the core records: objects keyed by their field names in declaration order,
// enumerations as their names ("User", "Taller"), StopReason as its bare text. Optional fields
// may be missing or null; a message without "images" has none.
//
//   {"messages": [{"role": "User", "content": "hola"}], "system": null, "max_tokens": 256,
//    "temperature": 0.2, "timeout_secs": 30}
#pragma once

#include <array>
#include <string_view>
#include <tuple>

#include "plat/json/record.hpp"
#include "scriv_llm_core/chat.hpp"

namespace plat::json {

// Supplies plat::json with compile-time tables that tie each JSON key or name to an enumerator or
// a member pointer. The tables nest through the member types: a ChatRequest leads to its
// ChatMessage list, and from there to Role and ChatImage, while a ChatResponse leads to StopReason
// and ChatUsage. A member added to one of these records has no JSON form until it is listed here.
template <>
struct Enum<scriv_llm_core::Role> {
  using R = scriv_llm_core::Role;
  static constexpr std::string_view name = "Role";
  static constexpr std::array variants{named("User", R::User), named("Assistant", R::Assistant)};
};

template <>
struct Enum<scriv_llm_core::Alcance> {
  using A = scriv_llm_core::Alcance;
  static constexpr std::string_view name = "Alcance";
  // These names are separate from the words parse_alcance takes: "workshop" names Taller there but
  // is no variant here.
  static constexpr std::array variants{named("Charla", A::Charla), named("Lectura", A::Lectura),
                                       named("Taller", A::Taller), named("Llave", A::Llave)};
};

template <>
struct Record<scriv_llm_core::ChatImage> {
  using I = scriv_llm_core::ChatImage;
  static constexpr std::string_view name = "ChatImage";
  static constexpr auto fields =
      std::tuple{field("media_type", &I::media_type), field("data", &I::data)};
};

template <>
struct Record<scriv_llm_core::ChatMessage> {
  using M = scriv_llm_core::ChatMessage;
  static constexpr std::string_view name = "ChatMessage";
  // The or_default mark is what lets "images" be left out, since a vector, unlike std::optional,
  // has no absent state of its own.
  static constexpr auto fields = std::tuple{field("role", &M::role), field("content", &M::content),
                                            field("images", &M::images, or_default)};
};

template <>
struct Record<scriv_llm_core::ChatRequest> {
  using R = scriv_llm_core::ChatRequest;
  static constexpr std::string_view name = "ChatRequest";
  // The members are bound directly, so the limits applied by con_temperatura and con_espera play
  // no part here: a temperature of 1.5 or a time limit of 0 is not adjusted by this table.
  static constexpr auto fields = std::tuple{
      field("messages", &R::messages),         field("system", &R::system),
      field("max_tokens", &R::max_tokens),     field("temperature", &R::temperature),
      field("timeout_secs", &R::timeout_secs),
  };
};

// A Record would wrap the text in an object; this way StopReason{"end_turn"} is simply "end_turn".
template <>
struct Codec<scriv_llm_core::StopReason> : Transparent<&scriv_llm_core::StopReason::text> {};

template <>
struct Record<scriv_llm_core::ChatUsage> {
  using U = scriv_llm_core::ChatUsage;
  static constexpr std::string_view name = "ChatUsage";
  // Zero counts have keys too: ChatUsage{12, 34, 0, 0} has both cache fields at 0.
  static constexpr auto fields = std::tuple{
      field("input_tokens", &U::input_tokens),
      field("output_tokens", &U::output_tokens),
      field("cache_read_tokens", &U::cache_read_tokens),
      field("cache_write_tokens", &U::cache_write_tokens),
  };
};

template <>
struct Record<scriv_llm_core::ChatResponse> {
  using R = scriv_llm_core::ChatResponse;
  static constexpr std::string_view name = "ChatResponse";
  static constexpr auto fields = std::tuple{
      field("text", &R::text), field("stop_reason", &R::stop_reason), field("usage", &R::usage)};
};

}  // namespace plat::json
