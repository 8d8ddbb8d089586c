/*
 * Hands out the embedded Fluent texts as tagged views. Nothing is copied: each view points into an
 * array linked into the program.
 */
#include "loqen_localize/catalogs.hpp"

#include <array>
#include <cstddef>

// Written by the build from catalogs/*.ftl (cmake/embed.cmake).
namespace loqen_localize::embedded {
extern const unsigned char es_PE_ftl[];
extern const std::size_t es_PE_ftl_size;
extern const unsigned char qu_PE_ftl[];
extern const std::size_t qu_PE_ftl_size;
extern const unsigned char en_US_ftl[];
extern const std::size_t en_US_ftl_size;
}  // namespace loqen_localize::embedded

namespace loqen_localize {

namespace {

std::string_view text(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

std::span<const Catalog> builtin_catalogs() {
  using namespace embedded;
  // Built on the first call and kept in static storage, so the span stays valid. Order matters:
  // best_match takes the first tag of a language.
  static const std::array<Catalog, 3> catalogs = {
      Catalog{"es-PE", text(es_PE_ftl, es_PE_ftl_size)},
      Catalog{"qu-PE", text(qu_PE_ftl, qu_PE_ftl_size)},
      Catalog{"en-US", text(en_US_ftl, en_US_ftl_size)},
  };
  return catalogs;
}

}  // namespace loqen_localize
