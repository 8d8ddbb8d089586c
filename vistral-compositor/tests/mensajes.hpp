// The two message types the compiled core serves in these tests: a plain enum, and a record
// owning heap memory, so that a wrong copy or a double free shows under the sanitizers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vistral_compositor/view.hpp"
#include "vistral_compositor/view_access.hpp"

namespace vistral_compositor::test {

namespace lay = plat::layout;

enum class Ev { Guardar, Abrir, Cerrar };

struct Nota {
  std::string texto;
  std::vector<int> datos;
  bool operator==(const Nota&) const = default;
};

using V = View<Ev>;
using VN = View<Nota>;

// What a view holds, for the tests that look inside.
template <class M>
ViewData& data(View<M>& v) {
  return ViewAccess::data(v);
}
template <class M>
const ViewData& data(const View<M>& v) {
  return ViewAccess::data(v);
}
template <class M>
ViewCore& core(View<M>& v) {
  return ViewAccess::core(v);
}
template <class M>
const ViewCore& core(const View<M>& v) {
  return ViewAccess::core(v);
}
inline const ViewData& data(const ViewCore& v) {
  return ViewAccess::data(v);
}

inline Nota nota(int n) {
  return Nota{"una nota bastante larga para vivir en el heap " + std::to_string(n),
              {n, n + 1, n + 2}};
}

// A size in pixels, beside the one-length short form.
using vistral_compositor::px;
inline lay::Size<lay::LengthOrAuto> px(float w, float h) {
  return {px(w), px(h)};
}

}  // namespace vistral_compositor::test
