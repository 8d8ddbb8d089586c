/*
 * Splits a language tag into subtags, checks their shapes and stores them in canonical case. The
 * parser takes language, script and region by position and treats the rest as variants, so the
 * order of its steps is the grammar. The first subtag that fits no open slot turns the whole
 * result into an error. The shape checks and case changes work on ASCII only, whatever the C
 * locale is.
 */
#include "plat/fluent/langid.hpp"

#include <algorithm>

namespace plat::fluent {

namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool all_of(std::string_view s, bool (*pred)(char)) {
  return std::all_of(s.begin(), s.end(), pred);
}
bool is_alnum(char c) {
  return is_alpha(c) || is_digit(c);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Four letters are left out because that length means a script, so "Latn-ES" fails as
// InvalidLanguage.
bool is_language(std::string_view s) {
  return (s.size() >= 2 && s.size() <= 8 && s.size() != 4) && all_of(s, is_alpha);
}
bool is_script(std::string_view s) {
  return s.size() == 4 && all_of(s, is_alpha);
}
bool is_region(std::string_view s) {
  return (s.size() == 2 && all_of(s, is_alpha)) || (s.size() == 3 && all_of(s, is_digit));
}
// A four-character variant must start with a digit, which keeps it apart from a script: "1996"
// passes, "abcd" does not.
bool is_variant(std::string_view s) {
  return ((s.size() >= 5 && s.size() <= 8) || (s.size() == 4 && is_digit(s[0]))) &&
         all_of(s, is_alnum);
}

}  // namespace

std::string LanguageIdentifier::to_string() const {
  std::string out = language;
  for (const std::string* part : {&script, &region}) {
    if (!part->empty()) out += "-" + *part;
  }
  for (const std::string& v : variants)
    out += "-" + v;
  return out;
}

std::string to_string(LanguageIdError error) {
  switch (error) {
    case LanguageIdError::Empty:
      return "identificador vacío";
    case LanguageIdError::InvalidLanguage:
      return "subetiqueta de idioma inválida";
    case LanguageIdError::InvalidSubtag:
      return "subetiqueta inválida";
  }
  return "subetiqueta inválida";
}

std::expected<LanguageIdentifier, LanguageIdError> parse_language_identifier(std::string_view tag) {
  if (tag.empty()) return std::unexpected(LanguageIdError::Empty);
  std::vector<std::string_view> subtags;
  std::size_t from = 0;
  for (;;) {
    const std::size_t sep = tag.find_first_of("-_", from);
    // Empty pieces are kept so that the shape checks reject them: "es-" yields "es" and "", which
    // ends as InvalidSubtag.
    subtags.push_back(tag.substr(from, sep == std::string_view::npos ? sep : sep - from));
    if (sep == std::string_view::npos) break;
    from = sep + 1;
  }
  if (!is_language(subtags[0])) return std::unexpected(LanguageIdError::InvalidLanguage);
  LanguageIdentifier id;
  id.language = lower(subtags[0]);
  std::size_t i = 1;
  // Script and region are optional, and i advances only on a match. In "es-PE-Latn" the region is
  // taken first, so "Latn" reaches the variant loop and is refused.
  if (i < subtags.size() && is_script(subtags[i])) {
    id.script = lower(subtags[i++]);
    // is_script guarantees four letters and lower() has run, so the subtraction is in range:
    // "LATN" becomes "latn", then "Latn".
    id.script[0] = static_cast<char>(id.script[0] - 'a' + 'A');
  }
  if (i < subtags.size() && is_region(subtags[i])) id.region = upper(subtags[i++]);
  for (; i < subtags.size(); ++i) {
    if (!is_variant(subtags[i])) return std::unexpected(LanguageIdError::InvalidSubtag);
    id.variants.push_back(lower(subtags[i]));
  }
  return id;
}

}  // namespace plat::fluent
