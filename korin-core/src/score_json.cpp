/*
 * Turns a score into JSON text and back through the shared codec; writing uses the pretty layout,
 * and reading passes the codec's error on.
 */
#include "korin_core/score_json.hpp"

#include "korin_core/json_forms.hpp"
#include "plat/json/codec.hpp"

namespace korin_core {

std::string write_score_json(const Score& score) {
  return plat::json::to_text(score, plat::json::Layout::Pretty);
}

std::expected<Score, ScoreJsonError> read_score_json(std::string_view text) {
  return plat::json::from_text<Score>(text);
}

}  // namespace korin_core
