/*
 * Gathers what floats above the main tree and joins it into one optional view. layers() fills a
 * fixed slot for each kind of layer whose state is present in the model, and assemble() skips the
 * empty slots and stacks the rest. The slot numbers set the order of the children in that stack,
 * so renumbering them changes how layers are ordered.
 */
#include "korin_app_vistral/overlay.hpp"

#include <algorithm>

#include "korin_app_vistral/escucha.hpp"
#include "korin_app_vistral/estilo.hpp"
#include "korin_app_vistral/genesis.hpp"
#include "korin_app_vistral/instr.hpp"
#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/llmhud.hpp"
#include "korin_app_vistral/menus.hpp"
#include "korin_app_vistral/voz.hpp"
#include "korin_app_vistral/wavimport.hpp"
#include "toast/toast.hpp"

namespace korin_app_vistral::overlay {

namespace lay = plat::layout;

// Filters a copy and leaves the model's list alone. A toast whose expiry equals the current time
// is already dropped.
std::vector<toast::Toast> unexpired(const std::vector<toast::Toast>& toasts,
                                    plat::sys::MonotonicClock::time_point now) {
  std::vector<toast::Toast> kept;
  std::copy_if(toasts.begin(), toasts.end(), std::back_inserter(kept),
               [&](const toast::Toast& t) { return t.expires > now; });
  return kept;
}

Layers layers(const appmodel::Model& model) {
  Layers out;
  // An estimate, shared by the right drawer's overlay and the toasts so that both work from the
  // same width.
  const menus::WindowSize window = menus::estimated_window_size(model);
  out[0] = menu_layer(model);
  out[1] = proyecto::left_multiselect_overlay(model, model.theme, 100.f);
  out[2] = chrome::right_multiselect_overlay(model, model.theme, window.width, 100.f);
  const std::vector<toast::Toast> toasts = unexpired(model.toasts, model.plataforma.clock.now());
  // When all toasts have expired the slot stays empty, so it does not count as a layer in
  // assemble().
  if (!toasts.empty()) {
    out[3] = toast::toast_stack_view<msg::Msg>(toasts, window.width, window.height,
                                               msg::ctor::ToastExpire);
  }
  // The tests from here on are independent of each other, so several panels can be present at
  // once, each in its own slot.
  if (model.voz) out[4] = voz::overlay(model.voz->level, model.voz->seconds, model.theme);
  if (model.llm_hud) out[5] = llmhud::overlay(*model.llm_hud, model.theme);
  if (model.genesis)
    out[6] = genesis::overlay(*model.genesis, model.llm_backend, model.llm_model, model.theme);
  if (model.instr)
    out[7] = instr::overlay(*model.instr, model.llm_backend, model.llm_model, model.theme);
  if (model.section_edit) out[8] = section_form(*model.section_edit, model.theme);
  if (model.wav_import) out[9] = wavimport::overlay(*model.wav_import, model.theme);
  if (model.escucha)
    out[10] = escucha::overlay(*model.escucha, model.llm_backend, model.llm_model, model.theme);
  if (model.estilo) out[11] = estilo::overlay(*model.estilo, model.theme);
  return out;
}

// Takes the layers by value because the views are moved out of them.
std::optional<MsgView> assemble(Layers layers) {
  const auto present = [](const std::optional<MsgView>& l) { return l.has_value(); };
  const auto count = std::count_if(layers.begin(), layers.end(), present);
  // With nothing to show the caller gets no view at all, rather than an empty one covering the
  // window.
  if (count == 0) return std::nullopt;
  // A single layer is passed on without a wrapper, since it has no neighbour to share the space
  // with. The count of one guarantees that the search finds it.
  if (count == 1) return std::move(*std::find_if(layers.begin(), layers.end(), present));
  // Each layer gets the whole window: in a plain row, two full-size layers would halve it.
  vistral_compositor::Views<msg::Msg> holders;
  for (std::optional<MsgView>& layer : layers) {
    if (!layer) continue;
    holders.push_back(MsgView()
                          .position(lay::Position::Absolute)
                          .inset({.top = lay::px(0.f),
                                  .right = lay::px(0.f),
                                  .bottom = lay::px(0.f),
                                  .left = lay::px(0.f)})
                          .child(std::move(*layer)));
  }
  // The relative position makes this view the reference for the absolute holders, so their zero
  // insets stretch to its full size.
  return MsgView()
      .size({lay::pct(100.f), lay::pct(100.f)})
      .position(lay::Position::Relative)
      .flex_direction(lay::FlexDirection::Row)
      .children(std::move(holders));
}

}  // namespace korin_app_vistral::overlay

namespace korin_app_vistral {

std::optional<vistral_ui::View<msg::Msg>> Korin::view_overlay(const State& model) {
  return overlay::assemble(overlay::layers(model));
}

}  // namespace korin_app_vistral
