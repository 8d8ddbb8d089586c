// How GoogleTest shows the language-model clients' results when an expectation fails.
#pragma once

#include <expected>
#include <ostream>

#include "scriv_llm_core/chat.hpp"

namespace scriv_llm_core {

// GoogleTest finds a PrintTo by argument-dependent lookup, so it must sit in a namespace tied to
// the printed type.
inline void PrintTo(const ChatError& e, std::ostream* os) {
  *os << "ChatError{" << to_string(e) << "}";
}
inline void PrintTo(const ChatResponse& r, std::ostream* os) {
  *os << "ChatResponse{\"" << r.text << "\", stop " << (r.stop_reason ? r.stop_reason->text : "-");
  // Left out when absent; counts of 12, 5, 3 and 0 print as ", usage 12/5/3/0".
  if (r.usage) {
    *os << ", usage " << r.usage->input_tokens << "/" << r.usage->output_tokens << "/"
        << r.usage->cache_read_tokens << "/" << r.usage->cache_write_tokens;
  }
  *os << "}";
}
// Found although expected is in std, because its template arguments add this namespace to the
// lookup.
inline void PrintTo(const std::expected<ChatResponse, ChatError>& r, std::ostream* os) {
  r ? PrintTo(*r, os) : PrintTo(r.error(), os);
}

}  // namespace scriv_llm_core

namespace std {

// A bare unexpected prints the same text as a failed result holding that error.
inline void PrintTo(const unexpected<scriv_llm_core::ChatError>& e, ostream* os) {
  scriv_llm_core::PrintTo(e.error(), os);
}

}  // namespace std
