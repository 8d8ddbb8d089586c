// Keys of the window layer as the toolkit's `KeyEvent`s, the rule of the software repeat and the
// key debug line.
//
//   tecla_de_ventana(pw::KeyInput{.logical = pw::NamedKey{pw::KeyName::Super}});  // Named(Other)
//   key_is_char(Key::character("C"), 'c');                                       // true
//   app.on_key(model, key_event_de(input, modifiers));
#pragma once

#include <chrono>
#include <string>

#include "plat/sys/clock.hpp"
#include "plat/window/events.hpp"
#include "vistral_entrada/teclado.hpp"

namespace vistral_ui {

// The logical key: characters keep their text; named keys outside the toolkit's set, unknown
// and dead keys become `NamedKey::Other`.
vistral_entrada::Key tecla_de_ventana(const plat::window::KeyInput& key);
// A character key whose first character is `c`, ASCII letters compared without case.
bool key_is_char(const vistral_entrada::Key& key, char c);
// The window layer's modifier report; its super flag is meta.
vistral_entrada::Modifiers modifiers_de(const plat::window::ModifierState& m);
// The event as the application receives it, with the modifiers held now.
vistral_entrada::KeyEvent key_event_de(const plat::window::KeyInput& key,
                                       vistral_entrada::Modifiers modifiers);
// Whether a press arms the software repeat: arrows, Backspace and Delete always; any other key
// when it types text with none of ctrl, alt and meta held.
bool tecla_repite(const plat::window::KeyInput& key, vistral_entrada::Modifiers modifiers);

// VISTRAL_DEBUG_KEY, read once.
bool sonda_teclas_activa();
// "vistral-key: t=… state=… repeat=… logical=… text=… text_all_mods=None mods=Some(…)"; t in
// milliseconds since the Unix epoch, 0 before it.
std::string linea_de_tecla(const plat::window::KeyInput& key, vistral_entrada::Modifiers modifiers,
                           std::chrono::system_clock::time_point ahora);
// Writes that line when the probe is on.
void depurar_tecla(const plat::window::KeyInput& key, vistral_entrada::Modifiers modifiers,
                   const plat::sys::WallClock& wall);

}  // namespace vistral_ui
