// The voice front end's settings (`ai.voz`) and semantic search (`ai.semantic`). This library only
// stores them; the applications that listen, speak or search interpret them. Every key is always
// written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "plat/json/record.hpp"

namespace vesk_config {

struct VozSettings {
  std::string stt;      // speech-to-text engine
  std::string tts;      // speech-synthesis engine
  std::string llamado;  // wake word; blank means the built-in "tenvo"
  bool wake = false;    // transcribe only after the wake word
  bool manos_libres = false;

  // `llamado` trimmed of white space (case and inner spaces kept), or "tenvo" when blank.
  std::string_view effective_llamado() const;

  bool operator==(const VozSettings&) const = default;
};

struct SemanticSettings {
  bool enabled = false;
  std::string socket;  // empty: the embeddings service's own socket
  std::uint64_t dim = 0;

  bool operator==(const SemanticSettings&) const = default;
};

}  // namespace vesk_config

template <>
struct plat::json::Record<vesk_config::VozSettings> {
  using T = vesk_config::VozSettings;
  static constexpr std::string_view name = "VozSettings";
  static constexpr auto fields = std::tuple{
      field("stt", &T::stt, or_default),
      field("tts", &T::tts, or_default),
      field("llamado", &T::llamado, or_default),
      field("wake", &T::wake, or_default),
      field("manos_libres", &T::manos_libres, or_default),
  };
};

template <>
struct plat::json::Record<vesk_config::SemanticSettings> {
  using T = vesk_config::SemanticSettings;
  static constexpr std::string_view name = "SemanticSettings";
  static constexpr auto fields = std::tuple{
      field("enabled", &T::enabled, or_default),
      field("socket", &T::socket, or_default),
      field("dim", &T::dim, or_default),
  };
};
