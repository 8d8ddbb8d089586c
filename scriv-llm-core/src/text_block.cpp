/*
 * Gathers the two known keys into optionals in whatever order they come and judges them only once
 * the object has ended, so the output string changes only when the read succeeds.
 */
#include "scriv_llm_core/text_block.hpp"

#include <array>
#include <optional>
#include <utility>

namespace scriv_llm_core {

bool read_text_block(plat::json::Source& in, std::string_view record, std::string& text) {
  using namespace plat::json;
  static constexpr std::array<std::string_view, 1> kTags{"text"};
  Kind kind{};
  if (!in.peek(kind)) return false;
  if (kind != Kind::Object)
    return in.invalid_type(std::string("internally tagged enum ") + std::string(record));
  if (!in.begin_object()) return false;
  std::optional<std::string> type;
  std::optional<std::string> body;
  std::string key;
  for (;;) {
    const Step step = in.next_key(key);
    if (step == Step::Failed) return false;
    if (step == Step::End) break;
    std::optional<std::string>* slot = key == "type" ? &type : key == "text" ? &body : nullptr;
    if (!slot) {
      if (!in.skip()) return false;
      continue;
    }
    // The optional tells a key given with an empty string from one not given, so a second "text"
    // after "text":"" is still a duplicate.
    if (*slot) return fail_duplicate_field(in, key);
    std::string value;
    if (!Codec<std::string>::read(in, value)) return false;
    *slot = std::move(value);
  }
  if (!type) return fail_missing_field(in, "type");
  // The tag is judged before the text is required, so a block of another kind without "text" is
  // reported by its tag, not as a missing field.
  if (*type != kTags[0]) return fail_unknown_variant(in, At::Close, *type, kTags);
  if (!body) return fail_missing_field(in, "text");
  text = std::move(*body);
  return true;
}

}  // namespace scriv_llm_core
