// Catalog parsing (once per locale) and cached lookups (every redraw asks for dozens of texts).
#include "loqen_localize/localize.hpp"

#include <benchmark/benchmark.h>

#include "loqen_localize/catalogs.hpp"
#include "plat/fluent/syntax.hpp"

static void BM_ParseSpanishCatalog(benchmark::State& state) {
  // Fetched before the loop, so the timing covers parsing alone and not the catalog lookup.
  const std::string_view ftl = loqen_localize::builtin_catalogs()[0].ftl;
  for (auto _ : state)
    benchmark::DoNotOptimize(plat::fluent::parse(ftl));
  // Total bytes are iterations times the catalog's size, which makes the library report parsing
  // speed as bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(ftl.size()));
}
BENCHMARK(BM_ParseSpanishCatalog);

static void BM_CachedLookup(benchmark::State& state) {
  loqen_localize::Localizer loc;
  // Looks up a different key before timing, so one-time work set off by a first call stays out;
  // the measured key is still first asked for inside the loop.
  loc.t("korin-drums");
  for (auto _ : state)
    benchmark::DoNotOptimize(loc.t("korin-wiz-hum-help"));
}
BENCHMARK(BM_CachedLookup);

static void BM_CachedLookupWithArguments(benchmark::State& state) {
  loqen_localize::Localizer loc;
  loc.t("korin-drums");
  // The argument list is rebuilt on each pass, so its cost counts too.
  for (auto _ : state)
    benchmark::DoNotOptimize(
        loc.t_args("korin-wav-exported", {{"nombre", "toma.wav"}, {"secs", "4.2"}}));
}
BENCHMARK(BM_CachedLookupWithArguments);

static void BM_PluralLookup(benchmark::State& state) {
  loqen_localize::Localizer loc;
  (void)loc.register_override("es-PE", "n = { $n ->\n    [one] uno\n   *[other] { $n }\n}\n");
  std::int64_t n = 0;
  // The count cycles 0, 1, 2, 3, 4; under Spanish plural rules only 1 picks [one], the rest the
  // default.
  for (auto _ : state)
    benchmark::DoNotOptimize(loc.t_n("n", "n", n++ % 5));
}
BENCHMARK(BM_PluralLookup);
