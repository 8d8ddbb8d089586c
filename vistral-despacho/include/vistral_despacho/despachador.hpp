// Despachador: anything that takes one message at a time. Code that only sends messages (a
// widget's helper, an animation) asks for this instead of the runtime's whole handle.
//
//   void avisar(vistral_despacho::Despachador<Msg>& d) { d.despachar(Msg::Tick); }
#pragma once

namespace vistral_despacho {

template <class Msg>
class Despachador {
 public:
  virtual ~Despachador() = default;
  // Hands over one message; never blocks.
  virtual void despachar(Msg message) = 0;
};

}  // namespace vistral_despacho
