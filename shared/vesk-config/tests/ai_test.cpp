// The AI section: reading by both routes, what it writes, and its names, editing and routing.
#include "vesk_config/ai.hpp"

#include <gtest/gtest.h>

#include "reading.hpp"

namespace {

using vesk_config::AiConfig;
using vesk_config::LlmSettings;
using vesk_config::NamedLlm;
using vesk_config_test::check_readings;
using vesk_config_test::expect_round_trip;
using vesk_config_test::Row;
using vesk_config_test::written;

LlmSettings settings(std::string backend, std::string model = "") {
  LlmSettings s;
  s.backend = std::move(backend);
  s.model = std::move(model);
  return s;
}

NamedLlm entry(std::string nombre, std::string backend = "", std::string model = "") {
  // NamedLlm derives from LlmSettings, so the braces fill the base part and nombre is set
  // afterwards.
  NamedLlm e{settings(std::move(backend), std::move(model))};
  e.nombre = std::move(nombre);
  return e;
}

// Gives the principal its own backend and model, so a mix-up between it and an entry is visible in
// the comparisons.
AiConfig with_entries(std::string principal, std::vector<NamedLlm> ias) {
  AiConfig ai;
  ai.llm = settings("deepseek", "principal-model");
  ai.principal_nombre = std::move(principal);
  ai.ias = std::move(ias);
  return ai;
}

TEST(Ai, Readings) {
  AiConfig one_entry;
  one_entry.ias = {entry("x", "a")};
  AiConfig nameless;
  // A missing nombre is no error: the entry is kept with an empty name.
  nameless.ias = {entry("", "ollama")};
  AiConfig later_role;
  later_role.por_rol = {{"r", "y"}};
  AiConfig voz_pair;
  voz_pair.voz.stt = "a";
  voz_pair.voz.tts = "b";
  // Two elements fill backend and model and the rest keep their defaults. The settings of llm may
  // come as an array like this, while an entry of ias may not.
  AiConfig positional_llm;
  positional_llm.llm = settings("deepseek", "m");
  AiConfig later_llm;
  // A repeated section replaces the earlier one whole instead of merging with it: backend "a" is
  // gone and only model "b" remains.
  later_llm.llm.model = "b";
  const Row<AiConfig> rows[] = {
      {"empty object", "{}", AiConfig{}},
      {"empty array", "[]", AiConfig{}},
      {"entry without nombre", R"({"ias": [{"backend": "ollama"}]})", nameless},
      {"entry keys other than the settings are dropped",
       R"({"ias": [{"nombre": "x", "backend": "a", "llm": {"model": "m"}, "extra": [1]}]})",
       one_entry},
      {"entry as an array", R"({"ias": [["x", "a"]]})", std::nullopt, "expected struct NamedLlm"},
      {"entries as an object", R"({"ias": {"x": {}}})", std::nullopt, "expected a sequence"},
      {"null entries", R"({"ias": null})", std::nullopt, "expected a sequence"},
      {"null llm", R"({"llm": null})", std::nullopt, "expected struct LlmSettings"},
      {"positional llm", R"({"llm": ["deepseek", "m"]})", positional_llm},
      {"null principal name", R"({"principal_nombre": null})", std::nullopt, "invalid type: null"},
      {"a map value of the wrong type", R"({"por_app": {"korin": 1}})", std::nullopt,
       "expected a string"},
      {"a map key given twice keeps the later value", R"({"por_rol": {"r": "x", "r": "y"}})",
       later_role},
      {"voz as two strings", R"({"voz": ["a", "b"]})", voz_pair},
      {"null voz", R"({"voz": null})", std::nullopt, "expected struct VozSettings"},
      {"dim as a float", R"({"semantic": {"dim": 384.0}})", std::nullopt, "expected u64"},
      {"repeated key inside an entry",
       R"({"ias": [{"nombre": "x", "backend": "z", "backend": "a"}]})",
       one_entry,
       {},
       "backend"},
      {"repeated section",
       R"({"llm": {"backend": "a"}, "llm": {"model": "b"}})",
       later_llm,
       {},
       "llm"},
  };
  check_readings<AiConfig>(rows);
}

TEST(Ai, EmptySectionLeavesOutEntriesAndMaps) {
  // Only ias, por_rol and por_app disappear when empty; the fixed sections are written with every
  // field, zeros and empty texts included.
  EXPECT_EQ(written(AiConfig{}), R"({
  "llm": {
    "alcance": "",
    "api_key": "",
    "backend": "",
    "endpoint": "",
    "model": ""
  },
  "principal_nombre": "",
  "semantic": {
    "dim": 0,
    "enabled": false,
    "socket": ""
  },
  "voz": {
    "llamado": "",
    "manos_libres": false,
    "stt": "",
    "tts": "",
    "wake": false
  }
})");
}

TEST(Ai, AnEntryLosesItsExtraKeysWhenWritten) {
  // "modelo" is not a known key, so reading drops it and writing can't bring it back. The name and
  // the settings share one flat object.
  const auto ai = vesk_config::from_text<AiConfig>(
      R"({"ias": [{"nombre": "x", "model": "m", "modelo": "n"}]})");
  ASSERT_TRUE(ai) << to_string(ai.error());
  ASSERT_EQ(ai->ias.size(), 1u);
  EXPECT_EQ(written(ai->ias[0]), R"({
  "alcance": "",
  "api_key": "",
  "backend": "",
  "endpoint": "",
  "model": "m",
  "nombre": "x"
})");
}

TEST(Ai, RoundTripAwayFromDefaults) {
  AiConfig ai;
  ai.llm = LlmSettings{"deepseek", "deepseek-chat", "sk-0123456789", "https://x.test", "amplio"};
  // The spaces must survive the file: trimming belongs to the label, not to the stored name.
  ai.principal_nombre = " Jefe ";
  ai.ias = {entry("rápido", "ollama", "llama3"), entry("lento", "cohere")};
  ai.ias[1].alcance = "charla";
  ai.ias[1].api_key = "k";
  ai.ias[1].endpoint = "e";
  ai.por_rol = {{"chat", "lento"}, {"acordes", "rápido"}};
  ai.por_app = {{"korin", "rápido"}};
  ai.semantic = {true, "/run/emb.sock", 768};
  ai.voz = {"whisper", "piper", "Oye", true, true};
  expect_round_trip(ai);
}

TEST(Ai, NamesAndLabel) {
  struct Case {
    const char* principal_nombre;
    const char* label;
  };
  // A name that is blank once trimmed, the ideographic space U+3000 included, is shown as
  // "principal".
  const Case cases[] = {{"", "principal"},
                        {"   ", "principal"},
                        {" Jefe\t", "Jefe"},
                        {"\u3000", "principal"},
                        {"IA", "IA"}};
  for (const Case& c : cases) {
    const AiConfig ai = with_entries(c.principal_nombre, {entry("x"), entry(" y ")});
    EXPECT_EQ(ai.principal_label(), c.label) << c.principal_nombre;
    // The label comes first and is trimmed; the entries' names are listed as stored, so " y "
    // keeps its spaces.
    EXPECT_EQ(ai.nombres(), (std::vector<std::string>{c.label, "x", " y "}));
    // Compares addresses: the label must lead to the principal's own settings, not to a copy.
    EXPECT_EQ(ai.por_nombre(c.label), &ai.llm);
  }
  const AiConfig ai = with_entries(" Jefe ", {entry("x"), entry("x", "second")});
  EXPECT_EQ(ai.por_nombre(" Jefe "), nullptr);  // looked-up names are not trimmed
  EXPECT_EQ(ai.por_nombre("x"), &ai.ias[0]);    // the first of two equal names
  EXPECT_EQ(ai.por_nombre("X"), nullptr);
}

TEST(Ai, IsSetNeedsABackend) {
  EXPECT_FALSE(settings("").is_set());
  EXPECT_FALSE(settings("   ").is_set());
  // The no-break space U+00A0 counts as blank too.
  EXPECT_FALSE(settings("\u00A0\n").is_set());
  EXPECT_TRUE(settings("deepseek").is_set());
}

TEST(AiEditing, AgregarIa) {
  // The principal's label here is "principal", so plain "IA" is still free for the first entry;
  // numbering starts at 2.
  AiConfig ai;
  EXPECT_EQ(ai.agregar_ia(), "IA");
  EXPECT_EQ(ai.agregar_ia(), "IA 2");
  EXPECT_EQ(ai.agregar_ia(), "IA 3");
  EXPECT_EQ(ai.ias[1], entry("IA 2"));  // five empty settings

  AiConfig labelled;
  // The principal's label counts as a taken name, although ias is empty.
  labelled.principal_nombre = "IA";
  EXPECT_EQ(labelled.agregar_ia(), "IA 2");
  // A blank base falls back to "IA". That and "IA 2" are taken by now, which leaves "IA 3".
  EXPECT_EQ(labelled.nombre_ia_unico("  "), "IA 3");
}

TEST(AiEditing, DuplicarIa) {
  AiConfig ai = with_entries("", {entry("x", "ollama", "m")});
  EXPECT_EQ(ai.duplicar_ia("x"), "x copia");
  // The number goes after "copia", so a second copy of x is "x copia 2".
  EXPECT_EQ(ai.duplicar_ia("x"), "x copia 2");
  EXPECT_EQ(ai.ias[2], entry("x copia 2", "ollama", "m"));
  // The principal can be copied by its label even though its stored name is empty.
  EXPECT_EQ(ai.duplicar_ia("principal"), "principal copia");
  // Compares only the base part, since the copy has a name of its own. Index 3 follows x and its
  // two copies.
  EXPECT_EQ(static_cast<const LlmSettings&>(ai.ias[3]), ai.llm);
  const AiConfig before = ai;
  EXPECT_EQ(ai.duplicar_ia("nadie"), std::nullopt);
  EXPECT_EQ(ai, before);
}

TEST(AiEditing, HacerPrincipalSwapsInPlace) {
  AiConfig ai = with_entries("P", {entry("A", "a"), entry("B", "b")});
  const LlmSettings old_principal = ai.llm;
  AiConfig want = ai;
  want.llm = settings("b");
  want.principal_nombre = "B";
  // The old principal takes the slot that B left, so A stays at index 0 and the list keeps its
  // length.
  want.ias = {entry("A", "a"), NamedLlm{old_principal}};
  want.ias[1].nombre = "P";
  ASSERT_TRUE(ai.hacer_principal("B"));
  EXPECT_EQ(ai, want);

  const AiConfig before = ai;
  // After the swap B is no longer among the entries, only the principal's name.
  EXPECT_FALSE(ai.hacer_principal("B"));  // it already is the principal
  EXPECT_FALSE(ai.hacer_principal("Z"));
  EXPECT_EQ(ai, before);
}

TEST(AiEditing, EliminarIaDropsMappingsByValue) {
  AiConfig ai = with_entries("P", {entry("x"), entry("y")});
  // The role called "x" shares its text with the entry to be removed. It must stay, because only
  // the value of a mapping names an entry; r1 points to x and goes.
  ai.por_rol = {{"x", "y"}, {"r1", "x"}, {"r2", "P"}};
  ai.por_app = {{"a", "x"}, {"b", "y"}};
  const AiConfig before = ai;
  // The principal can't be removed, and a refused removal changes nothing, mappings included.
  EXPECT_FALSE(ai.eliminar_ia("P"));
  EXPECT_FALSE(ai.eliminar_ia("z"));
  EXPECT_EQ(ai, before);
  ASSERT_TRUE(ai.eliminar_ia("x"));
  EXPECT_EQ(ai.ias, std::vector<NamedLlm>{entry("y")});
  EXPECT_EQ(ai.por_rol, (std::map<std::string, std::string>{{"x", "y"}, {"r2", "P"}}));
  EXPECT_EQ(ai.por_app, (std::map<std::string, std::string>{{"b", "y"}}));
}

TEST(AiEditing, RenombrarIa) {
  struct Case {
    const char* principal_nombre;
    const char* viejo;
    const char* nuevo;
    bool renamed;
    std::vector<std::string> nombres;  // principal_nombre as stored, then the entries
    const char* mapped;                // what the mapping to `viejo` holds afterwards
  };
  // The new name is trimmed first, then refused if blank or held by another: " P " clashes with
  // the principal. An entry's own name is no clash, so x to " x " succeeds. The old name of the
  // principal is its label, so "P" finds the stored " P " and "principal" finds the empty name.
  const Case cases[] = {
      {"P", "x", "  ", false, {"P", "x", "y"}, "x"},
      {"P", "x", "y", false, {"P", "x", "y"}, "x"},
      {"P", "x", " P ", false, {"P", "x", "y"}, "x"},
      {"P", "x", " z\n", true, {"P", "z", "y"}, "z"},
      {"P", "x", " x ", true, {"P", "x", "y"}, "x"},
      {"P", "nadie", "w", false, {"P", "x", "y"}, "nadie"},
      {"P", "P", "Q", true, {"Q", "x", "y"}, "Q"},
      {" P ", "P", "P", true, {"P", "x", "y"}, "P"},
      {"", "principal", "Jefe", true, {"Jefe", "x", "y"}, "Jefe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viejo << " -> " << c.nuevo);
    AiConfig ai = with_entries(c.principal_nombre, {entry("x"), entry("y")});
    // The old name is used both as a key and as a value, to show that only the value changes.
    ai.por_rol = {{c.viejo, "y"}, {"r", c.viejo}};
    ai.por_app = {{"a", c.viejo}};
    EXPECT_EQ(ai.renombrar_ia(c.viejo, c.nuevo), c.renamed);
    // Reads the stored principal_nombre instead of calling nombres(), whose label would hide
    // untrimmed or empty names.
    std::vector<std::string> nombres{ai.principal_nombre};
    for (const NamedLlm& e : ai.ias)
      nombres.push_back(e.nombre);
    EXPECT_EQ(nombres, c.nombres);
    // Values follow the rename; keys never do.
    EXPECT_EQ(ai.por_rol, (std::map<std::string, std::string>{{c.viejo, "y"}, {"r", c.mapped}}));
    EXPECT_EQ(ai.por_app.at("a"), c.mapped);
  }
}

TEST(AiEditing, SetIaCampo) {
  struct Case {
    const char* nombre;
    const char* campo;
    bool set;
  };
  // Field names must match exactly, without trimming or folding case. alcance and nombre exist but
  // can't be set this way; a name change goes through renombrar_ia, which also updates the
  // mappings.
  const Case cases[] = {
      {"x", "backend", true},  {"x", "model", true},    {"x", "api_key", true},
      {"x", "endpoint", true}, {"x", "alcance", false}, {"x", "nombre", false},
      {"x", "Model", false},   {"P", "model", true},    {"nadie", "model", false},
      {"x", " model", false},
  };
  for (const Case& c : cases) {
    AiConfig ai = with_entries("P", {entry("x")});
    const AiConfig before = ai;
    EXPECT_EQ(ai.set_ia_campo(c.nombre, c.campo, " v "), c.set) << c.nombre << "." << c.campo;
    if (!c.set) {
      EXPECT_EQ(ai, before);
    }
  }
  AiConfig ai = with_entries("P", {entry("x")});
  ASSERT_TRUE(ai.set_ia_campo("x", "api_key", "  sk-123  "));
  // Values are stored untouched, spaces included.
  EXPECT_EQ(ai.ias[0].api_key, "  sk-123  ");
  // An empty value is accepted and clears the field; without a backend the settings no longer
  // count as set.
  ASSERT_TRUE(ai.set_ia_campo("P", "backend", ""));
  EXPECT_EQ(ai.llm.backend, "");
}

TEST(AiRouting, Resolve) {
  AiConfig ai = with_entries("P", {entry("rápido", "ollama"), entry("lento", "cohere")});
  ai.por_rol = {{"chat", "lento"}, {"blanco", " \t"}, {"fantasma", "nadie"}, {"jefe", "P"}};
  ai.por_app = {{"korin", "rápido"}, {"rota", "nadie"}, {"vacía", ""}};
  // These pointers go into ias, so they are taken once it is filled; adding an entry after this
  // could leave them dangling.
  const LlmSettings* principal = &ai.llm;
  const LlmSettings* rapido = &ai.ias[0];
  const LlmSettings* lento = &ai.ias[1];
  struct Case {
    std::optional<std::string_view> rol, app;
    const LlmSettings* want;
  };
  // The application is looked at first, then the role, then the principal. With "chat" and "korin"
  // both mapped, korin wins and gives rápido. A mapping that is blank or names nobody ends at the
  // principal without trying the role, and keys are case-sensitive, so "Chat" has no mapping.
  const Case cases[] = {
      {std::nullopt, std::nullopt, principal},
      {"chat", std::nullopt, lento},
      {"chat", "otra", lento},  // an application without a mapping falls to the role
      {"chat", "korin", rapido},
      {std::nullopt, "korin", rapido},
      {"chat", "rota", principal},  // a mapped application decides, even to nothing
      {"chat", "vacía", principal},
      {"blanco", std::nullopt, principal},
      {"fantasma", std::nullopt, principal},
      {"jefe", std::nullopt, principal},
      {"Chat", std::nullopt, principal},
  };
  // Checks identity by address, so an entry with equal settings would not pass for the right one.
  for (const Case& c : cases)
    EXPECT_EQ(&ai.resolve(c.rol, c.app), c.want)
        << c.rol.value_or("none") << " / " << c.app.value_or("none");
}

}  // namespace
