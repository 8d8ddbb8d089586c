// The application interface, and the one place where the application's types meet the runtime:
// `envolver<A>` wraps A's operations once over type-erased state and messages, so the runtime
// itself is compiled once, whatever the application.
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
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// The application's state, moved through the runtime without its type.
class Estado {
 public:
  Estado() = default;
  template <class S>
  static Estado of(S state) {
    Estado e;
    e.box_ = std::make_unique<Holder<S>>(std::move(state));
    return e;
  }
  bool has_value() const { return box_ != nullptr; }
  // The state, which must be an S.
  template <class S>
  S& get() {
    return static_cast<Holder<S>&>(*box_).value;
  }
  template <class S>
  const S& get() const {
    return static_cast<const Holder<S>&>(*box_).value;
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <class S>
  struct Holder final : Base {
    explicit Holder(S v) : value(std::move(v)) {}
    S value;
  };
  std::unique_ptr<Base> box_;
};

// The application's operations over erased values. An absent message is an empty MsgBox.
struct AppOps {
  std::string title;
  std::function<Estado()> init;
  // Moves the state through one update: the state is taken out, updated and put back.
  std::function<void(Estado&, MsgBox)> update;
  std::function<ViewCore(const Estado&)> view;
  std::function<std::optional<ViewCore>(const Estado&)> view_overlay;
  std::function<MsgBox(const Estado&, const KeyEvent&)> on_key;
  std::function<MsgBox(const Estado&, std::filesystem::path)> on_file_drop;
  std::function<MsgBox(const Estado&, float, float, Modifiers)> on_wheel;
};

// A's operations, each handed `handle` (the runtime's) where A asks for one.
template <App A>
AppOps envolver(HandleCore handle) {
  using Msg = typename A::Msg;
  using State = typename A::State;
  auto h = std::make_shared<Handle<Msg>>(std::move(handle));
  return AppOps{
      .title = std::string(A::title()),
      .init = [h] { return Estado::of<State>(A::init(*h)); },
      .update =
          [h](Estado& e, MsgBox box) {
            std::optional<Msg> m = box.take<Msg>();
            if (!m) return;
            State& s = e.get<State>();
            s = A::update(std::move(s), std::move(*m), *h);
          },
      .view = [](const Estado& e) { return A::view(e.get<State>()).take_core(); },
      .view_overlay = [](const Estado& e) -> std::optional<ViewCore> {
        std::optional<View<Msg>> v = A::view_overlay(e.get<State>());
        if (!v) return std::nullopt;
        return std::move(*v).take_core();
      },
      .on_key = [](const Estado& e,
                   const KeyEvent& k) { return MsgBox::of(A::on_key(e.get<State>(), k)); },
      .on_file_drop =
          [](const Estado& e, std::filesystem::path p) {
            return MsgBox::of(A::on_file_drop(e.get<State>(), std::move(p)));
          },
      .on_wheel =
          [](const Estado& e, float dx, float dy, Modifiers mods) {
            return MsgBox::of(A::on_wheel(e.get<State>(), dx, dy, mods));
          },
  };
}

}  // namespace vistral_ui
