// The suite's own applications: the one table behind default_entries and the seed list.
#include "builtin.hpp"

#include <array>
#include <string_view>

#include "app_bus/registry.hpp"

namespace app_bus::registry {

namespace {

// The fields are views of string literals, so the whole table is a compile-time constant, and
// default_entries copies them into owned strings. The id is kept apart from the program because
// the two can differ: "sintes" starts "korin-synth". Application files are merged in by id, so
// changing one here separates a user's file from its row.
struct Row {
  std::string_view id;
  std::string_view label;
  // A view rather than a char, since a symbol can take several bytes in UTF-8: "𝄞" takes four.
  std::string_view icon;  // one symbol character
  std::string_view program;
  std::string_view category;                // a workspace group
  std::array<std::string_view, 4> handles;  // unused slots empty
};

// The count must match the rows: too many fail to compile, while too few leave blank rows at the
// end, which would become entries with no id or program. Several rows may claim one type. A
// registry sorts by label and open_with takes the first handler, so a row's place here gives it no
// priority: of Letras, Cuaderno and Notas, which all match "text/markdown", Cuaderno sorts first.
constexpr std::array<Row, 39> kRows{{
    {"korin", "Korin", "♪", "korin", "estudio", {"audio/midi", "application/x-korin", "", ""}},
    {"escucha", "Escucha", "◉", "korin-escucha", "estudio", {"audio/", "", "", ""}},
    {"acordes", "Acordes", "♯", "korin-acordes", "estudio", {"text/x-chordpro", "", "", ""}},
    {"sintes", "Sintes", "∿", "korin-synth", "estudio", {"audio/x-soundfont", "", "", ""}},
    {"partitura",
     "Partitura",
     "𝄞",
     "quarnell-partitura",
     "estudio",
     {"application/vnd.recordare.musicxml+xml", "", "", ""}},
    {"metronomo", "Metrónomo", "◴", "quarnell-metronomo", "estudio", {"", "", "", ""}},
    {"afinador", "Afinador", "⌖", "quarnell-afinador", "estudio", {"", "", "", ""}},
    {"mezcla", "Mezcla", "⧉", "quarnell-mezcla", "estudio", {"audio/x-wav", "audio/flac", "", ""}},
    {"muestras", "Muestras", "▦", "quarnell-muestras", "estudio", {"audio/", "", "", ""}},
    {"letras",
     "Letras",
     "✎",
     "quarnell-letras",
     "escritura",
     {"text/plain", "text/markdown", "", ""}},
    {"notas", "Notas", "☰", "quarnell-notas", "escritura", {"text/", "", "", ""}},
    {"cuaderno", "Cuaderno", "▤", "quarnell-cuaderno", "escritura", {"text/markdown", "", "", ""}},
    {"diario", "Diario", "☼", "quarnell-diario", "escritura", {"", "", "", ""}},
    {"guion", "Guion", "¶", "quarnell-guion", "escritura", {"text/x-fountain", "", "", ""}},
    {"traduce",
     "Traduce",
     "⇄",
     "quarnell-traduce",
     "escritura",
     {"application/x-gettext", "text/x-fluent", "", ""}},
    {"lienzo",
     "Lienzo",
     "▧",
     "quarnell-lienzo",
     "imagen",
     {"image/png", "image/jpeg", "image/webp", ""}},
    {"vector", "Vector", "◇", "quarnell-vector", "imagen", {"image/svg+xml", "", "", ""}},
    {"visor", "Visor", "◐", "quarnell-visor", "imagen", {"image/", "", "", ""}},
    {"paleta",
     "Paleta",
     "◍",
     "quarnell-paleta",
     "imagen",
     {"application/x-gimp-palette", "", "", ""}},
    {"portadas", "Portadas", "▣", "quarnell-portadas", "imagen", {"image/png", "", "", ""}},
    {"fabro",
     "Fabro",
     "⚒",
     "quarnell-fabro",
     "fabro",
     {"text/x-c++src", "text/x-rust", "text/x-python", ""}},
    {"consola",
     "Consola",
     "▸",
     "quarnell-consola",
     "fabro",
     {"application/x-shellscript", "", "", ""}},
    {"grafo",
     "Grafo",
     "⬡",
     "quarnell-grafo",
     "fabro",
     {"application/x-quarnell-grafo", "", "", ""}},
    {"recados",
     "Recados",
     "✉",
     "quarnell-recados",
     "fabro",
     {"application/x-quarnell-recado", "", "", ""}},
    {"agentes", "Agentes", "☍", "quarnell-agentes", "fabro", {"", "", "", ""}},
    {"depura", "Depura", "⚙", "quarnell-depura", "fabro", {"application/x-core", "", "", ""}},
    {"pruebas", "Pruebas", "✓", "quarnell-pruebas", "fabro", {"", "", "", ""}},
    {"archivo", "Archivo", "▭", "quarnell-archivo", "archivo", {"inode/directory", "", "", ""}},
    {"versiones",
     "Versiones",
     "⎇",
     "quarnell-versiones",
     "archivo",
     {"application/x-quarnell-commit", "", "", ""}},
    {"copias",
     "Copias",
     "⟲",
     "quarnell-copias",
     "archivo",
     {"application/zip", "application/x-tar", "", ""}},
    {"firmas",
     "Firmas",
     "✍",
     "quarnell-firmas",
     "archivo",
     {"application/x-quarnell-firma", "", "", ""}},
    {"buscar", "Buscar", "⌕", "quarnell-buscar", "archivo", {"", "", "", ""}},
    {"navegador",
     "Navegador",
     "◎",
     "quarnell-navegador",
     "red",
     {"x-scheme-handler/https", "x-scheme-handler/http", "text/html", ""}},
    {"correo",
     "Correo",
     "✆",
     "quarnell-correo",
     "red",
     {"x-scheme-handler/mailto", "message/rfc822", "", ""}},
    {"charla", "Charla", "☏", "quarnell-charla", "red", {"", "", "", ""}},
    {"tejido",
     "Tejido",
     "⌘",
     "quarnell-tejido",
     "red",
     {"application/x-quarnell-concesion", "", "", ""}},
    {"ajustes", "Ajustes", "⚑", "quarnell-ajustes", "sistema", {"application/toml", "", "", ""}},
    {"tareas", "Tareas", "☑", "quarnell-tareas", "sistema", {"", "", "", ""}},
    {"ayuda", "Ayuda", "?", "quarnell-ayuda", "sistema", {"text/x-quarnell-ayuda", "", "", ""}},
}};

// Each id must equal the id of a row in kRows, which the compiler does not check. The size must
// match too, as a shorter list would end in empty ids.
constexpr std::array<std::string_view, 11> kSeeds{
    "korin", "escucha", "acordes", "letras",    "notas",   "lienzo",
    "visor", "fabro",   "archivo", "navegador", "ajustes",
};

}  // namespace

// Builds a new vector on each call, so a caller may change or merge its entries without touching
// the table.
std::vector<entry::AppEntry> default_entries() {
  std::vector<entry::AppEntry> entries;
  entries.reserve(kRows.size());
  for (const Row& row : kRows) {
    // No arguments are declared, so launch::open appends its target: opening /tmp/a.mid with
    // "korin" runs korin /tmp/a.mid. The initializers must stay in AppEntry's field order.
    entry::AppEntry e{.id = std::string(row.id),
                      .label = std::string(row.label),
                      .icon = std::string(row.icon),
                      .category = std::string(row.category),
                      .handles = {},
                      .launch = entry::Exec{.program = std::string(row.program), .args = {}}};
    // Empty slots are left out, because handles_mime accepts an exact match and an empty pattern
    // would equal an empty type. "korin" ends up with two patterns, "metronomo" with none.
    for (const std::string_view mime : row.handles)
      if (!mime.empty()) e.handles.emplace_back(mime);
    entries.push_back(std::move(e));
  }
  return entries;
}

namespace detail {

// The span points into kSeeds, which lasts as long as the program, so callers may keep it without
// copying.
std::span<const std::string_view> seed_ids() {
  return kSeeds;
}

}  // namespace detail

}  // namespace app_bus::registry
