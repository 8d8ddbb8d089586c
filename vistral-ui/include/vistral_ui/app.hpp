// The application interface: what an application's screens and widgets include. The runtime
// meets the application's types through `envolver<A>` (envolver.hpp, included by run.hpp only).
//
//   struct Contador {
//     using Msg = int;
//     using State = int;
//     static std::string_view title() { return "contador"; }
//     static State init(vistral_ui::Handle<Msg>&) { return 0; }
//     static State update(State s, Msg m, vistral_ui::Handle<Msg>&) { return s + m; }
//     static View<Msg> view(const State&);
//     static std::optional<View<Msg>> view_overlay(const State&) { return {}; }
//     static std::optional<Msg> on_key(const State&, const KeyEvent&) { return {}; }
//     static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) { return {}; }
//     static std::optional<Msg> on_wheel(const State&, float dx, float dy, Modifiers) { return {};
//     }
//   };
#pragma once

#include <concepts>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "vistral_compositor/view.hpp"
#include "vistral_entrada/teclado.hpp"
#include "vistral_ui/handle.hpp"

namespace vistral_ui {

using vistral_compositor::View;
using vistral_compositor::ViewCore;
using vistral_entrada::KeyEvent;
using vistral_entrada::Modifiers;

// The application type carries no state: it names its message and state types and works on
// values of them. Every operation runs on the UI thread.
template <class A>
concept App = requires {
  typename A::Msg;
  typename A::State;
  { A::title() } -> std::convertible_to<std::string_view>;
}
&&requires(typename A::State s, const typename A::State& cs, typename A::Msg m,
           Handle<typename A::Msg>& h, const KeyEvent& key, std::filesystem::path path, float dx,
           float dy, Modifiers mods) {
  { A::init(h) } -> std::same_as<typename A::State>;
  { A::update(std::move(s), std::move(m), h) } -> std::same_as<typename A::State>;
  { A::view(cs) } -> std::same_as<View<typename A::Msg>>;
  { A::view_overlay(cs) } -> std::same_as<std::optional<View<typename A::Msg>>>;
  { A::on_key(cs, key) } -> std::same_as<std::optional<typename A::Msg>>;
  { A::on_file_drop(cs, std::move(path)) } -> std::same_as<std::optional<typename A::Msg>>;
  { A::on_wheel(cs, dx, dy, mods) } -> std::same_as<std::optional<typename A::Msg>>;
};

}  // namespace vistral_ui
