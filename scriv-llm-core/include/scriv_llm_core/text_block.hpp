// A reply's content block tagged by "type", read by the back ends whose replies are lists of
// blocks (Anthropic, Cohere). Text is the one kind they accept.
#pragma once

#include <string>
#include <string_view>

#include "plat/json/codec.hpp"

namespace scriv_llm_core {

// Reads one block object whole before judging its tag, since "type" may come after "text":
// {"type":"text","text":"..."} gives its text; another tag, a missing "type" or "text", a key
// given twice or a value that is not an object fails the read. `record` names the block's type
// in the reader's description ("internally tagged enum {record}"). Other keys are skipped.
bool read_text_block(plat::json::Source& in, std::string_view record, std::string& text);

}  // namespace scriv_llm_core
