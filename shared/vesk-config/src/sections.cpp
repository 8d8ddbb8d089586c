/*
 * Interprets free-text settings, ignoring white space around them. A wheel is natural only when
 * its word is exactly "natural", in lower case.
 */
#include "vesk_config/sections.hpp"

#include "plat/unicode/text.hpp"
#include "vesk_config/voice.hpp"

namespace vesk_config {

namespace {

bool is_natural(std::string_view word) {
  return plat::unicode::trim_white_space(word) == "natural";
}

}  // namespace

bool EntradaConfig::raton_natural() const {
  return is_natural(rueda_raton);
}

bool EntradaConfig::touchpad_natural() const {
  return is_natural(rueda_touchpad);
}

std::string_view VozSettings::effective_llamado() const {
  const std::string_view word = plat::unicode::trim_white_space(llamado);
  // A value of nothing but white space also falls back to the default.
  return word.empty() ? std::string_view("tenvo") : word;
}

}  // namespace vesk_config
