// BCP 47 language identifiers: language, optional script and region, variants. Subtags may be
// separated by "-" or "_"; extensions and private use are not part of an identifier.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace plat::fluent {

struct LanguageIdentifier {
  std::string language;               // lower case, 2-3 or 5-8 letters
  std::string script;                 // title case, 4 letters; empty when absent
  std::string region;                 // upper case, 2 letters or 3 digits; empty when absent
  std::vector<std::string> variants;  // lower case

  // The canonical tag, subtags joined by "-": "es-PE", "sr-Latn-RS".
  std::string to_string() const;
  bool operator==(const LanguageIdentifier&) const = default;
};

enum class LanguageIdError { Empty, InvalidLanguage, InvalidSubtag };

// "identificador vacío", "subetiqueta de idioma inválida", "subetiqueta inválida".
std::string to_string(LanguageIdError error);

// Case is normalised; anything but the subtags above (blanks included) is refused.
std::expected<LanguageIdentifier, LanguageIdError> parse_language_identifier(std::string_view tag);

}  // namespace plat::fluent
