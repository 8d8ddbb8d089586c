// The text field's costs on a focused field holding 500 characters: one typed character with
// the view built, mounted, laid out and painted, both passes (goal ≤ 0.5 ms with a warm shape
// cache); and the column under a click, col_from_x_pad_m (goal ≤ 50 µs).
#include <benchmark/benchmark.h>

#include <string>

#include "plat/vector/scene.hpp"
#include "text_input/view.hpp"
#include "vistral_compositor/render/capas.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/render/rango.hpp"

namespace {

namespace vc = vistral_compositor;
using text_input::TextInputEvent;
using text_input::TextInputState;
using vistral_entrada::Key;
using vistral_entrada::NamedKey;

struct Msg {
  TextInputEvent event;
};

std::string sentence(std::size_t n) {
  const std::string words = "la melodía sube y baja sobre el bajo que camina despacio ";
  std::string out;
  while (out.size() < n)
    out += words;
  out.resize(n);
  return out;
}

void BM_TypedCharacterInAFocusedField(benchmark::State& st) {
  TextInputState field;
  field.set_text(sentence(500));
  field.box_width.set(380.f);
  vistral_text::TypesetterProsa engine;
  const text_input::TextInputPalette palette;
  vc::LayoutTree tree = vc::LayoutTree::make();
  bool type = true;
  for (auto _ : st) {
    // Typing and deleting by turns keeps the text at about 500 characters.
    field.apply_key(type ? vistral_entrada::KeyEvent{.key = Key::character("a"), .text = "a"}
                         : vistral_entrada::KeyEvent{.key = Key::named(NamedKey::Backspace)});
    type = !type;
    tree.clear();
    const vc::Mounted m = vc::render::montaje::mount(
        tree, text_input::text_input_view_full<Msg>(field, "Buscar…", true, palette,
                                                    [](TextInputEvent e) { return Msg{e}; }));
    auto layout = vc::render::medicion::compute_layout(tree, m, 400.f, 34.f, engine);
    plat::vector::Scene scene;
    vc::render::rango::paint_range(scene, {m.nodes, *layout, {}, {}}, engine, 0, m.nodes.size());
    vc::render::capas::paint_over_at(scene, m.nodes, *layout, engine, 0.f, 0.f);
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_TypedCharacterInAFocusedField)->Unit(benchmark::kMicrosecond);

void BM_ColumnFromX(benchmark::State& st) {
  const std::string text = sentence(500);
  const text_input::Metricas m;
  text_input::prefix_width_m(text, 500, m);  // warm the shape cache
  float x = 0.f;
  for (auto _ : st) {
    x = x > 2000.f ? 0.f : x + 37.f;
    benchmark::DoNotOptimize(text_input::col_from_x_pad_m(text, x, 11.f, m));
  }
}
BENCHMARK(BM_ColumnFromX)->Unit(benchmark::kMicrosecond);

}  // namespace
