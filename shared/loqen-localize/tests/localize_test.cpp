/*
 * Tests the behaviour of a Localizer: lookups and their fallbacks, choice of locale, overrides,
 * broken catalogs, threads and the shared instance behind the free functions. Nearly every test
 * makes its own Localizer, so caches and overrides do not leak from one to the next. Where
 * warnings matter, a CapturedEvents is created before the call that may log, and the exact message
 * is compared. Several cases depend on the order of calls, because registering an override empties
 * the cache and sends the next lookup back to es-PE.
 */
#include "loqen_localize/localize.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plat/sys/log.hpp"

namespace {

using loqen_localize::Arg;
using loqen_localize::Localizer;
using plat::sys::CapturedEvents;

// Selections run on an override: no built-in text has one.
constexpr const char* selection_ftl =
    "test-count = { $n ->\n    [one] un archivo\n   *[other] { $n } archivos\n}\n"
    "test-word = { $g ->\n    [dos] la segunda\n   *[uno] la primera\n}\n";

TEST(Lookup, IdsTheCurrentCatalogLacksComeBackUnchanged) {
  Localizer loc;
  // Gives "solo-frances" a text in a locale that is not current; the lookup must not search there.
  ASSERT_TRUE(loc.register_override("fr-FR", "solo-frances = Bonjour\n"));
  // Also covers the empty id and "korin-", which is only the prefix of real ids: there is no
  // partial matching.
  for (const char* id : {"no-such-id", "", "solo-frances", "korin-"}) {
    EXPECT_EQ(loc.t(id), id);
  }
  EXPECT_EQ(loc.t("save"), "Guardar");
}

TEST(Lookup, FirstLookupBuildsOnlyTheSpanishBundle) {
  Localizer loc;
  // The constructor parses nothing; the work waits for the first lookup.
  EXPECT_TRUE(loc.cached_locales().empty());
  EXPECT_EQ(loc.t("korin-drums"), "batería");
  EXPECT_EQ(loc.current_locale(), "es-PE");
  EXPECT_EQ(loc.cached_locales(), std::vector<std::string>{"es-PE"});
}

TEST(Lookup, ArgumentsFillVariablesAndUnusedOnesAreIgnored) {
  Localizer loc;
  struct Case {
    const char* id;
    std::vector<Arg> args;
    const char* text;
  };
  const Case cases[] = {
      {"welcome-user", {{"name", "Ana"}}, "Bienvenido, Ana."},
      {"welcome-user", {{"name", "Ana"}, {"name", "Eva"}}, "Bienvenido, Eva."},  // last wins
      {"welcome-user", {{"name", "Ana"}, {"otro", "x"}}, "Bienvenido, Ana."},
      {"korin-drums", {{"n", "3"}}, "batería"},  // a message without variables is unchanged
      {"korin-audio-ready", {{"ch", "2"}, {"hz", "48000"}}, "audio listo · 48000 Hz / 2 ch"},
  };
  // Also shows that surplus arguments and repeated names raise no warning.
  CapturedEvents events;
  for (const Case& c : cases)
    EXPECT_EQ(loc.t_args(c.id, c.args), c.text) << c.id;
  EXPECT_TRUE(events.events().empty());
}

TEST(Lookup, AMissingVariableKeepsItsFallbackAndLogsOneWarning) {
  Localizer loc;
  CapturedEvents events;
  // The known argument is still filled in; only the missing one stays as its fallback.
  EXPECT_EQ(loc.t_args("korin-audio-ready", {{"hz", "44100"}}),
            "audio listo · 44100 Hz / {$ch} ch");
  const auto logged = events.events();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].level, plat::sys::Level::Warn);
  EXPECT_EQ(logged[0].target, "loqen-localize");
  EXPECT_EQ(logged[0].text, "errores formateando 'korin-audio-ready' en locale 'es-PE'");
  // The square brackets come from list_text, which wraps the errors even when there is just one.
  EXPECT_EQ(logged[0].fields,
            (std::vector<plat::sys::Field>{{"errors", "[variable desconocida: $ch]"}}));
}

TEST(Lookup, TextArgumentsNeverMatchPluralCategoriesNumbersDo) {
  struct Case {
    const char* locale;
    bool as_number;
    const char* text;
  };
  for (const Case& c : {Case{"es-PE", false, "1 archivos"}, Case{"es-PE", true, "un archivo"},
                        Case{"en-US", false, "1 archivos"}, Case{"en-US", true, "un archivo"},
                        Case{"qu-PE", true, "1 archivos"}}) {  // Quechua has only "other"
    // A new one for each case, so that overrides from earlier cases do not pile up.
    Localizer loc;
    ASSERT_TRUE(loc.register_override(c.locale, selection_ftl));
    // Has to follow the registration, which empties the cache; in the other order the lookup would
    // run in es-PE.
    ASSERT_TRUE(loc.set_locale(c.locale));
    // The text "1" equals neither [one] nor [other] and takes the default variant. The number 1
    // falls in the category "one" in Spanish and English, which selects "un archivo".
    const std::string text =
        c.as_number ? loc.t_n("test-count", "n", 1) : loc.t_args("test-count", {{"n", "1"}});
    EXPECT_EQ(text, c.text) << c.locale << (c.as_number ? " number" : " text");
  }
  Localizer loc;
  ASSERT_TRUE(loc.register_override("es-PE", selection_ftl));
  // Text does match a variant key spelled the same: "dos" picks [dos], while "tres" matches none
  // and takes the default [uno].
  EXPECT_EQ(loc.t_args("test-word", {{"g", "dos"}}), "la segunda");
  EXPECT_EQ(loc.t_args("test-word", {{"g", "tres"}}), "la primera");
  // No variant is written for this number, so the default applies, and the digits come out without
  // separators.
  EXPECT_EQ(loc.t_n("test-count", "n", 1000000), "1000000 archivos");
}

// "es_MX" has no exact match, is cut at the underscore to "es" and finds es-PE. The empty request
// is cut to an empty language, which no tag has.
TEST(Negotiation, BestMatchAndElegir) {
  Localizer loc;
  struct Case {
    const char* requested;
    std::optional<std::string> match;
  };
  for (const Case& c : {
           Case{"es-PE", "es-PE"},
           Case{"es_MX", "es-PE"},
           Case{"es_AR", "es-PE"},
           Case{"es", "es-PE"},
           Case{"en-GB", "en-US"},
           Case{"qu", "qu-PE"},
           Case{"EN", std::nullopt},  // comparisons are case-sensitive
           Case{"EN-us", std::nullopt},
           Case{"", std::nullopt},
           Case{"fr-FR", std::nullopt},
       }) {
    EXPECT_EQ(loc.best_match(c.requested), c.match) << c.requested;
  }
  // Where best_match would give nothing, elegir gives the default locale.
  EXPECT_EQ(loc.elegir("de-DE"), "es-PE");
  EXPECT_EQ(loc.elegir("en"), "en-US");
}

TEST(Locale, SetLocaleSwitchesOrFailsWithoutChange) {
  Localizer loc;
  // Starts from a locale other than the default, so that a failing call which fell back to es-PE
  // would be noticed.
  ASSERT_TRUE(loc.set_locale("qu-PE"));
  EXPECT_EQ(loc.t("korin-wiz-how-start"), "Imaynatataq qallarisun?");
  struct Case {
    const char* tag;
    loqen_localize::LocalizeError error;
    const char* text;
  };
  // "qu" and "es" fail because set_locale wants the exact tag; only best_match and elegir go by
  // language.
  const Case cases[] = {
      {"qu", loqen_localize::NotCatalogued{"qu"}, "locale 'qu' no está catalogado"},
      {"es", loqen_localize::NotCatalogued{"es"}, "locale 'es' no está catalogado"},
      {"de-DE", loqen_localize::NotCatalogued{"de-DE"}, "locale 'de-DE' no está catalogado"},
  };
  for (const Case& c : cases) {
    auto result = loc.set_locale(c.tag);
    ASSERT_FALSE(result) << c.tag;
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(loqen_localize::to_string(result.error()), c.text);
    EXPECT_EQ(loc.current_locale(), "qu-PE");
  }
}

TEST(Locale, TEnLooksUpElsewhereAndLeavesTheCurrentLocale) {
  Localizer loc;
  // t_en chooses its locale through elegir, so the bare language is enough here.
  EXPECT_EQ(loc.t_en("en", "korin-drums"), "drums");
  EXPECT_EQ(loc.t_en("de", "korin-drums"), "batería");  // no match: es-PE
  EXPECT_EQ(loc.t_args_en("qu-PE", "korin-section-n", std::vector<Arg>{{"n", "3"}}), "3 raki");
  EXPECT_EQ(loc.current_locale(), "es-PE");
  EXPECT_EQ(loc.t("korin-drums"), "batería");
}

TEST(Overrides, KeysFollowTheCatalogOfTheSameLanguage) {
  Localizer loc;
  ASSERT_TRUE(loc.register_override("es-CL", "korin-drums = bateria chilena\n"));
  // The override joined the Spanish catalog, so it applies without any change of locale.
  EXPECT_EQ(loc.t("korin-drums"), "bateria chilena");  // stored under es-PE
  // For the same reason "es-CL" does not become a locale of its own.
  EXPECT_EQ(loc.available_locales(), (std::vector<std::string>{"es-PE", "qu-PE", "en-US"}));

  auto bad = loc.register_override("es PE", "korin-drums = x\n");
  ASSERT_FALSE(bad);
  EXPECT_EQ(loqen_localize::to_string(bad.error()),
            "identificador de locale inválido 'es PE': subetiqueta de idioma inválida");
  // The rejected tag left both the stored sources and the cache untouched.
  EXPECT_EQ(loc.t("korin-drums"), "bateria chilena");
}

TEST(Overrides, LaterSourcesWinAndOwnLocalesFollowTheBuiltInOnes) {
  Localizer loc;
  // Both English sources are stored under en-US. The second replaces "korin-drums" only, so
  // "extra" from the first remains.
  ASSERT_TRUE(loc.register_override("en-GB", "korin-drums = kit\nextra = one\n"));
  ASSERT_TRUE(loc.register_override("en", "korin-drums = drum kit\n"));
  ASSERT_TRUE(loc.register_override("fr-FR", "korin-drums = batterie\n"));
  ASSERT_TRUE(loc.register_override("de", "korin-drums = Schlagzeug\n"));
  // Tags without a built-in language come last, in the order they were registered.
  EXPECT_EQ(loc.available_locales(),
            (std::vector<std::string>{"es-PE", "qu-PE", "en-US", "fr-FR", "de"}));
  EXPECT_EQ(loc.best_match("fr"), "fr-FR");
  ASSERT_TRUE(loc.set_locale("en-US"));
  EXPECT_EQ(loc.t("korin-drums"), "drum kit");
  EXPECT_EQ(loc.t("extra"), "one");
  EXPECT_EQ(loc.t("korin-organ"), "organ");  // the built-in text is still there
  ASSERT_TRUE(loc.set_locale("fr-FR"));      // a bundle from the override alone
  EXPECT_EQ(loc.t("korin-drums"), "batterie");
  // No fallback to Spanish: a message missing in the chosen locale gives its id.
  EXPECT_EQ(loc.t("korin-organ"), "korin-organ");
}

TEST(Overrides, RegisteringFlushesTheCacheAndTheNextLookupReturnsToSpanish) {
  Localizer loc;
  ASSERT_TRUE(loc.set_locale("en-US"));
  EXPECT_EQ(loc.t("korin-drums"), "drums");
  ASSERT_TRUE(loc.register_override("en-US", "korin-drums = drum kit\n"));
  EXPECT_TRUE(loc.cached_locales().empty());
  // en-US was current, but the empty cache makes this lookup build es-PE and switch to it, so the
  // new English text is not what appears.
  EXPECT_EQ(loc.t("korin-drums"), "batería");
  EXPECT_EQ(loc.current_locale(), "es-PE");
}

TEST(Overrides, ASourceThatDoesNotParseIsSkippedWithAWarning) {
  Localizer loc;
  ASSERT_TRUE(loc.register_override("es-PE", "korin-drums = uno\n"));
  // The first message lacks its closing brace. The second is well formed, yet it is dropped with
  // the rest of the source, so "korin-bar" keeps its built-in text.
  ASSERT_TRUE(loc.register_override("es-PE", "korin-drums = { roto\nkorin-bar = dos\n"));
  // Created after the registrations because those do not parse the source; the warning comes from
  // the first lookup.
  CapturedEvents events;
  EXPECT_EQ(loc.t("korin-drums"), "uno");
  EXPECT_EQ(loc.t("korin-bar"), "compás");
  const auto logged = events.events();
  // One warning for two lookups, since the second finds the bundle in the cache.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].text, "override de 'es-PE' no parsea — se omite");
  ASSERT_EQ(logged[0].fields.size(), 1u);
  EXPECT_EQ(logged[0].fields[0].name, "errs");
  EXPECT_EQ(logged[0].fields[0].value, "[línea 2, columna 1: se esperaba «}» (E0003)]");
}

TEST(BuiltIns, ACatalogWithAParseErrorLeavesItsLocaleWithoutBundle) {
  // The Spanish text has a syntax error, which is fatal for its locale; the English one defines an
  // id twice, which is not.
  const loqen_localize::Catalog broken[] = {
      {"es-PE", "hola = Hola\nroto = { $x\n"},
      {"en-US", "hola = Hello\nhola = Hi\n"},
  };
  Localizer loc(broken);
  EXPECT_EQ(loc.t("hola"), "hola");  // every lookup returns its id, and tries again
  // A failed build stores nothing, so the cache stays empty.
  EXPECT_TRUE(loc.cached_locales().empty());
  auto result = loc.set_locale("es-PE");
  ASSERT_FALSE(result);
  EXPECT_EQ(loqen_localize::to_string(result.error()),
            "parseando catálogo de 'es-PE': línea 3, columna 1: se esperaba «}» (E0003)");

  CapturedEvents events;
  ASSERT_TRUE(loc.set_locale("en-US"));  // a clash only warns; the first definition stays
  EXPECT_EQ(loc.t("hola"), "Hello");
  // The warning arises while the bundle is built; the lookup after it adds none.
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_EQ(events.events()[0].text, "errores al añadir recurso embebido a bundle 'en-US'");
  EXPECT_EQ(events.events()[0].fields[0].value, "['hola' ya está definido en el bundle]");
}

TEST(Concurrency, LookupsRunAlongsideLocaleChangesAndRegistrations) {
  Localizer loc;
  // Atomic because all the threads count their unexpected results in it; the check comes after
  // they have finished.
  std::atomic<int> odd{0};
  std::vector<std::thread> threads;
  for (int r = 0; r < 3; ++r) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        const std::string s = loc.t("korin-drums");
        // Each of the three languages may be current at this moment. The id itself is also
        // accepted: a registration can empty the cache after the bundle was built and before it is
        // read.
        if (s != "batería" && s != "drums" && s != "tinya" && s != "korin-drums") ++odd;
        (void)loc.t_n("items-count", "count", 2);
        (void)loc.t_en("en-US", "save");
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 50; ++i) {
      if (!loc.set_locale(i % 2 ? "en-US" : "qu-PE")) ++odd;
      // Runs at i = 0, 10, 20, 30 and 40, so the cache is emptied five times amid the lookups.
      if (i % 10 == 0 && !loc.register_override("es-PE", "extra = x\n")) ++odd;
    }
  });
  // Must come before the vector is destroyed, as destroying a joinable thread ends the program.
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(odd.load(), 0);
}

TEST(Process, TheFreeFunctionsShareOneStateThatStartsInSpanish) {
  // Relies on being the first use of the shared instance; the other tests here work on their own
  // Localizer.
  EXPECT_EQ(loqen_localize::t("korin-no-tracks"), "Proyecto sin pistas");
  EXPECT_EQ(loqen_localize::current_locale(), "es-PE");
  EXPECT_EQ(loqen_localize::localizer().cached_locales(), std::vector<std::string>{"es-PE"});
  EXPECT_EQ(loqen_localize::t_args("korin-version-n", {{"n", "4"}}), "versión 4");
  ASSERT_TRUE(loqen_localize::set_locale("en-US"));
  EXPECT_EQ(loqen_localize::t("korin-no-tracks"), "Project without tracks");
  // The shared instance outlives this test, so its locale is put back.
  ASSERT_TRUE(loqen_localize::set_locale("es-PE"));
}

}  // namespace
