/*
 * Checks the built-in catalogs as data: their encoding and layout, that all define the same ids
 * with the same variables, and that chosen texts read exactly as expected. read_catalog parses a
 * text and uses the two collect functions to list each message's variables. Some tests search the
 * raw Fluent source, where variables still stand as "{ $n }"; others go through a Localizer and
 * see formatted text. Adding or removing a message means adjusting the counts and id list here.
 */
#include "loqen_localize/catalogs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/fluent/syntax.hpp"
#include "plat/sys/log.hpp"
#include "plat/unicode.hpp"

namespace {

namespace fl = plat::fluent;
using loqen_localize::builtin_catalogs;
using loqen_localize::Localizer;

// Variables used anywhere in a pattern; counts selections on the way.
void collect(const fl::Pattern& p, std::set<std::string>& vars, int& selections);

// Calls itself and the Pattern overload by turns, so variables are found at any depth of nested
// placeables, selectors and variants. A selection inside a variant of another counts as a second
// one.
void collect(const fl::Expression& e, std::set<std::string>& vars, int& selections) {
  if (const auto* v = std::get_if<fl::VariableReference>(&e.node)) vars.insert(v->id);
  if (const auto* p = std::get_if<fl::Placeable>(&e.node))
    collect(*p->expression, vars, selections);
  if (const auto* s = std::get_if<fl::SelectExpression>(&e.node)) {
    ++selections;
    collect(*s->selector, vars, selections);
    for (const fl::Variant& v : s->variants)
      collect(v.value, vars, selections);
  }
}

// Plain text elements hold no variables and are passed over.
void collect(const fl::Pattern& p, std::set<std::string>& vars, int& selections) {
  for (const auto& element : p.elements) {
    if (const auto* placeable = std::get_if<fl::Placeable>(&element))
      collect(*placeable->expression, vars, selections);
  }
}

// Not the library's Catalog but a summary of a parsed one. messages counts entries and variables
// is keyed by id, so a repeated id makes the two differ.
struct Catalog {
  std::map<std::string, std::set<std::string>> variables;  // id -> variables
  int messages = 0;
  int selections = 0;
};

Catalog read_catalog(std::string_view ftl) {
  const fl::Resource r = fl::parse(ftl);
  // The streamed part is evaluated only when the check fails, so at(0) is not reached on an empty
  // list.
  EXPECT_TRUE(r.errors().empty()) << r.errors().at(0).to_string();
  Catalog c;
  for (const fl::Entry& entry : r.body) {
    const auto* m = std::get_if<fl::Message>(&entry);
    EXPECT_FALSE(std::holds_alternative<fl::Term>(entry));
    // Entries that are not messages, such as comments, do not count.
    if (!m) continue;
    ++c.messages;
    EXPECT_TRUE(m->value && m->attributes.empty()) << m->id;
    // Indexing the map creates an entry even for a message without variables, so its keys are the
    // full set of ids.
    collect(*m->value, c.variables[m->id], c.selections);
  }
  return c;
}

// The 50 ids without the "korin-" prefix. Their order is free, as the comparison sorts a copy.
const std::vector<std::string> generic_ids = {"save",         "load",
                                              "open",         "close",
                                              "cancel",       "confirm",
                                              "yes",          "no",
                                              "delete",       "edit",
                                              "new",          "play",
                                              "pause",        "resume",
                                              "stop",         "file",
                                              "view",         "profiles",
                                              "help",         "settings",
                                              "exit",         "search",
                                              "language",     "undo",
                                              "redo",         "cut",
                                              "copy",         "paste",
                                              "select-all",   "open-dots",
                                              "save-as",      "close-tab",
                                              "find-in-file", "find-in-project",
                                              "symbols",      "goto-definition",
                                              "terminal",     "command-palette",
                                              "minimap",      "cycle-theme",
                                              "editing",      "about",
                                              "refresh",      "reconnect",
                                              "info",         "warning",
                                              "error",        "success",
                                              "welcome-user", "items-count"};

TEST(Catalogs, AreThreeInOrderAndPlainUtf8Text) {
  const auto catalogs = builtin_catalogs();
  // An assertion, not an expectation, because the lines below index up to 2.
  ASSERT_EQ(catalogs.size(), 3u);
  EXPECT_EQ(catalogs[0].tag, "es-PE");
  EXPECT_EQ(catalogs[1].tag, "qu-PE");
  EXPECT_EQ(catalogs[2].tag, "en-US");
  for (const auto& c : catalogs) {
    SCOPED_TRACE(std::string(c.tag));
    EXPECT_TRUE(plat::unicode::is_valid_utf8(c.ftl));
    EXPECT_FALSE(c.ftl.starts_with("\xEF\xBB\xBF"));  // no byte-order mark
    EXPECT_EQ(c.ftl.find('\r'), std::string_view::npos);
    EXPECT_EQ(c.ftl.find('\t'), std::string_view::npos);
    // The tests below look for a row between two newlines, so the last message needs its own as
    // well.
    EXPECT_TRUE(c.ftl.ends_with("\n"));
    std::string_view rest = c.ftl;
    while (!rest.empty()) {
      const std::string_view line = rest.substr(0, rest.find('\n'));
      // The last line may lack a newline, and then line.size() + 1 is one too many. For "a\nb" the
      // steps remove 2 characters and then min(1, 2) = 1, which ends the loop.
      rest.remove_prefix(std::min(rest.size(), line.size() + 1));
      if (line.starts_with("#")) {
        // Comments must be "# " or "## " followed by text; a bare "#" line fails too.
        EXPECT_TRUE(line.starts_with("# ") || line.starts_with("## ")) << line;
      }
    }
  }
  EXPECT_TRUE(catalogs[0].ftl.contains("kebab-case"));  // the conventions
  EXPECT_TRUE(
      catalogs[1].ftl.starts_with("# Catálogo qu-PE (runasimi, Qusqu-Qullaw): punto de partida."));
}

TEST(Catalogs, ParseCleanlyWithTheSameIdsAndVariablesEverywhere) {
  std::vector<Catalog> parsed;
  for (const auto& c : builtin_catalogs())
    parsed.push_back(read_catalog(c.ftl));
  // es-PE comes first in the span and is the reference the others are compared with.
  const Catalog& es = parsed[0];
  std::vector<std::string> korin;
  std::vector<std::string> other;
  // The map yields its ids sorted, so both lists come out sorted and other can be compared
  // directly with the sorted generic ids.
  for (const auto& [id, vars] : es.variables)
    (id.starts_with("korin-") ? korin : other).push_back(id);
  EXPECT_EQ(korin.size(), 148u);
  std::vector<std::string> generic = generic_ids;
  std::sort(generic.begin(), generic.end());
  EXPECT_EQ(other, generic);
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const Catalog& c = parsed[i];
    SCOPED_TRACE(std::string(builtin_catalogs()[i].tag));
    // 148 ids with the prefix and 50 without make 198. As es-PE has 198 different ids and each
    // catalog has as many, 198 messages leave no room for a repeated one.
    EXPECT_EQ(c.messages, 198);  // so no id is defined twice
    EXPECT_EQ(c.variables.size(), es.variables.size());
    // With equal sizes, finding each Spanish id in the other catalog proves that the two sets of
    // ids are the same.
    for (const auto& [id, vars] : es.variables) {
      auto it = c.variables.find(id);
      ASSERT_NE(it, c.variables.end()) << id;
      EXPECT_EQ(it->second, vars) << id;
    }
    // Plural or other selections are not allowed in built-in texts; localize_test.cpp tries them
    // on an override.
    EXPECT_EQ(c.selections, 0);
  }
}

TEST(Catalogs, TranslationsDifferFromTheSpanishText) {
  Localizer loc;
  std::vector<std::string> qu_equal;
  // The loop keeps the whole temporary summary alive, since it binds to one of its members.
  for (const auto& [id, vars] : read_catalog(builtin_catalogs()[0].ftl).variables) {
    if (!id.starts_with("korin-")) continue;
    const std::string es = loc.t_en("es-PE", id);
    EXPECT_NE(loc.t_en("en-US", id), es) << id;
    // Equal texts are collected rather than rejected at once, because one is legitimate: "órgano"
    // in both languages.
    if (loc.t_en("qu-PE", id) == es) qu_equal.push_back(id);
  }
  // Comparing the full list means that a further Quechua text left in Spanish fails the test.
  EXPECT_EQ(qu_equal, std::vector<std::string>{"korin-organ"});
}

TEST(Catalogs, TellingRowsReadAsGiven) {
  struct Row {
    const char* id;
    const char* es;
    const char* en;
    const char* qu;
  };
  const Row rows[] = {
      {"save", "Guardar", "Save", "Waqaychay"},
      {"cancel", "Cancelar", "Cancel", "Saqiy"},
      {"confirm", "Aceptar", "OK", "Allinmi"},
      {"undo", "Deshacer", "Undo", "Kutichiy"},
      {"settings", "Configuración", "Settings", "Allichana"},
      {"success", "Listo", "Done", "Allinmi"},
      {"welcome-user", "Bienvenido, { $name }.", "Welcome, { $name }.",
       "Allin hamusqaykim, { $name }."},
      {"items-count", "{ $count } elementos.", "{ $count } items.", "{ $count } imaymana."},
      {"korin-wiz-how-start", "¿Cómo empezamos?", "How do we start?", "Imaynatataq qallarisun?"},
      {"korin-section-n", "Sección { $n }", "Section { $n }", "{ $n } raki"},
      {"korin-version-n", "versión { $n }", "version { $n }", "{ $n } mitan"},
      {"korin-empty-track", "pista «{ $nombre }» (vacía)", "track “{ $nombre }” (empty)",
       "«{ $nombre }» pista (ch'usaq)"},
      {"korin-new-track", "+ pista nueva", "+ new track", "+ musuq ñan"},
      {"korin-drums", "batería", "drums", "tinya"},
      {"korin-organ", "órgano", "organ", "órgano"},
  };
  const auto catalogs = builtin_catalogs();
  for (const Row& row : rows) {
    const std::string id = row.id;
    // The newlines on both sides pin a whole line. Without them "save = Guardar" would also match
    // the start of a longer text, or the end of a longer id.
    EXPECT_TRUE(catalogs[0].ftl.contains("\n" + id + " = " + row.es + "\n")) << id;
    EXPECT_TRUE(catalogs[1].ftl.contains("\n" + id + " = " + row.qu + "\n")) << id;
    EXPECT_TRUE(catalogs[2].ftl.contains("\n" + id + " = " + row.en + "\n")) << id;
  }
}

TEST(Catalogs, SpanishTextsOfKorinReadAsGiven) {
  Localizer loc;
  struct Row {
    const char* id;
    const char* text;
  };
  for (const Row& row : {
           Row{"korin-wiz-hum-help",
               "Cantá o silbá unos compases —con «la la la» alcanza—. Cuando pares, korin "
               "transcribe lo que cantaste, le busca la tonalidad y el pulso, lo armoniza y arma "
               "la canción alrededor. Tu voz queda como una pista más."},
           Row{"korin-save-version", "＋ guardar versión"},
           Row{"korin-sf2-hint", "(KORIN_SF2=<soundfont> para timbres GM)"},
           Row{"korin-track-hint", "ver · mute · nombre = abrir"},
           Row{"korin-recording", "● grabando — toca con el teclado (z s x d c v…)"},
           Row{"korin-describe-sound", "✨ describir sonido…"},
           Row{"korin-karaoke-keys",
               "Espacio cantar · V { $voz } · A/Z afinar { $pct }% · Enter escuchar · S "
               "guardar"},
       }) {
    // Searched in the source, not looked up, so "{ $voz }" and "{ $pct }" must appear as written
    // in the catalog.
    EXPECT_TRUE(
        builtin_catalogs()[0].ftl.contains(std::string("\n") + row.id + " = " + row.text + "\n"))
        << row.id;
  }
  // No locale was set, so this first lookup builds es-PE and uses it.
  EXPECT_EQ(loc.t_args("korin-section-n", {{"n", "3"}}), "Sección 3");
  EXPECT_EQ(loc.t_args_en("qu-PE", "korin-section-n", std::vector<loqen_localize::Arg>{{"n", "3"}}),
            "3 raki");
  // Values passed as text come out as given: "4.2" is not reformatted as a number.
  EXPECT_EQ(loc.t_args("korin-wav-exported", {{"nombre", "toma.wav"}, {"secs", "4.2"}}),
            "WAV exportado · toma.wav (4.2s)");
}

TEST(Catalogs, EveryIdKorinAsksForResolvesInSpanish) {
  const Catalog es = read_catalog(builtin_catalogs()[0].ftl);
  const std::set<std::string_view> unique(loqen_localize::korin_ids::all.begin(),
                                          loqen_localize::korin_ids::all.end());
  // Counts different ids; the set drops any repetition in the list.
  EXPECT_EQ(unique.size(), 121u);
  Localizer loc;
  // Created before the lookups so that it catches a warning raised by any of them.
  plat::sys::CapturedEvents events;
  for (std::string_view id : loqen_localize::korin_ids::all) {
    auto it = es.variables.find(std::string(id));
    ASSERT_NE(it, es.variables.end()) << id;
    std::vector<loqen_localize::Arg> args;
    // Gives a value to each variable the Spanish message uses, so none is left to its fallback.
    for (const std::string& v : it->second)
      args.emplace_back(v, "X");
    const std::string text = loc.t_args(id, args);
    // A failed lookup returns the id itself, so a different text proves that the message was
    // found.
    EXPECT_NE(text, id);
    // An unfilled variable would show up as "{$name}" in the result.
    EXPECT_FALSE(text.contains('{')) << id;
  }
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(loc.current_locale(), "es-PE");
}

}  // namespace
