// Laying out a 200-character paragraph with the toolkit's text engine: cold (shaped, broken
// and aligned anew) and cached (a shape-cache hit, as labels are on every frame). Goals: cold
// well under 1 ms, cached a few microseconds.
#include <benchmark/benchmark.h>

#include <memory>

#include "plat/text/font.hpp"
#include "vistral_text/typesetter.hpp"

namespace {

using vistral_text::TypesetterProsa;

const std::string kParagraph =
    "La melodía sube por la escala de la menor, descansa en el quinto grado y vuelve, mientras "
    "el bajo marca la fundamental en cada compás y los acordes cambian cada dos tiempos sin prisa. "
    "Luego, silencio.";

TypesetterProsa engine() {
  return TypesetterProsa(std::make_unique<plat::text::FixedFontSource>());
}

vistral_text::PlainLayout lay_out(TypesetterProsa& ts) {
  return ts.layout(kParagraph, {.size = 14.f, .max_width = 320.f, .line_height = 1.4f});
}

void BM_ParagraphCold(benchmark::State& state) {
  TypesetterProsa ts = engine();
  for (auto _ : state) {
    ts.font_context_mut();  // empties the cache: every layout is built anew
    benchmark::DoNotOptimize(lay_out(ts).height());
  }
}
BENCHMARK(BM_ParagraphCold)->Unit(benchmark::kMicrosecond);

void BM_ParagraphCached(benchmark::State& state) {
  TypesetterProsa ts = engine();
  lay_out(ts);
  for (auto _ : state)
    benchmark::DoNotOptimize(lay_out(ts).height());
}
BENCHMARK(BM_ParagraphCached)->Unit(benchmark::kMicrosecond);

}  // namespace
