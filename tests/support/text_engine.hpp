// A text engine that sees only the embedded fonts (plus what a test lists), so measurements do
// not depend on the fonts installed on the machine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plat/text/font.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_test {

inline vistral_text::TypesetterProsa engine(std::vector<plat::text::SystemFont> faces = {},
                                            std::vector<std::string> emoji = {}) {
  auto source = std::make_unique<plat::text::FixedFontSource>();
  source->faces = std::move(faces);
  if (!emoji.empty()) source->generics[plat::text::GenericFamily::Emoji] = std::move(emoji);
  return vistral_text::TypesetterProsa(std::move(source));
}

}  // namespace vistral_test
