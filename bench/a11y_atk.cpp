// The ATK adapter's update on a 2,000-node tree: applying a tree whose only change is one label
// (goal ≤ 1 ms: the diff, the one object's update and its signal), and an unchanged tree. The
// tree is a window, a panel and 100 rows of 19 buttons, each with bounds, a label and actions.
#include "vistral_ui/a11y_atk.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace vistral_ui::a11y;

ArbolActualizado arbol_2000() {
  ArbolActualizado t;
  Nodo ventana;
  ventana.rol = Rol::Window;
  ventana.label = "banco";
  ventana.hijos = {1000};
  t.nodos.emplace_back(1, ventana);
  Nodo panel;
  panel.limites = Limites{0, 0, 1200, 640};
  t.nodos.emplace_back(1000, panel);
  std::uint64_t id = 1001;
  for (int fila = 0; fila < 100; ++fila) {
    const std::uint64_t id_fila = id++;
    t.nodos[1].second.hijos.push_back(id_fila);
    Nodo f;
    f.rol = Rol::Row;
    f.limites = Limites{0, fila * 6.0, 1200, fila * 6.0 + 6};
    t.nodos.emplace_back(id_fila, f);
    const std::size_t i_fila = t.nodos.size() - 1;
    for (int c = 0; c < 19; ++c) {
      Nodo b;
      b.rol = Rol::Button;
      b.label = "botón " + std::to_string(fila) + "." + std::to_string(c);
      b.limites = Limites{c * 60.0, fila * 6.0, c * 60.0 + 58, fila * 6.0 + 6};
      b.acciones = {Accion::Click, Accion::Focus};
      t.nodos[i_fila].second.hijos.push_back(id);
      t.nodos.emplace_back(id++, b);
    }
  }
  return t;
}

const atk::Ventana kVentana{.x = 0, .y = 0, .ancho = 1200, .alto = 640};

void BM_OneLabelChanged(benchmark::State& state) {
  atk::ArbolAtk arbol({.nombre = "banco"});
  ArbolActualizado a = arbol_2000();
  ArbolActualizado b = a;
  b.nodos[1500].second.label = "otro texto";
  arbol.aplicar(a, kVentana);
  bool par = false;
  for (auto _ : state) {
    arbol.aplicar(par ? a : b, kVentana);
    par = !par;
  }
  state.counters["nodes"] = static_cast<double>(a.nodos.size());
}
BENCHMARK(BM_OneLabelChanged)->Unit(benchmark::kMicrosecond);

void BM_Unchanged(benchmark::State& state) {
  atk::ArbolAtk arbol({.nombre = "banco"});
  const ArbolActualizado a = arbol_2000();
  arbol.aplicar(a, kVentana);
  for (auto _ : state)
    arbol.aplicar(a, kVentana);
}
BENCHMARK(BM_Unchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
