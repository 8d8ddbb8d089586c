// The score file: one whole `Score` as a pretty-printed JSON document, no envelope.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "korin_core/score.hpp"
#include "plat/json/error.hpp"

namespace korin_core {

// A failed read: to_string gives the message and " at line {} column {}".
using ScoreJsonError = plat::json::Error;

// The whole document as UTF-8 text, keys in declaration order, every key written, two-space
// layout, floats in their shortest form (NaN and infinities as null). Never fails.
std::string write_score_json(const Score& score);

// The score the text holds (object or positional records, defaults for the keys that have
// them), or the first problem; never a partial score. Clips come back without samples. The
// caller checks that a file is valid UTF-8 before handing its text here.
std::expected<Score, ScoreJsonError> read_score_json(std::string_view text);

}  // namespace korin_core
