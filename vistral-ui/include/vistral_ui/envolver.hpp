// Where the application's types meet the runtime: `envolver<A>` wraps A's operations once over
// type-erased state and messages, so the runtime itself is compiled once, whatever the
// application. Only run.hpp and the runtime include this; screens and widgets include app.hpp.
//
//   AppOps ops = envolver<Demo>(handle);      // what run<Demo>() hands run_core
//   Estado e = ops.init();
//   ops.update(e, MsgBox::of(Demo::Msg::Tick));
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "vistral_compositor/handlers.hpp"
#include "vistral_ui/app.hpp"

namespace vistral_ui {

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
  // The state, which must be an S: an empty slot or another type stops, as MsgBox::get does.
  template <class S>
  S& get() {
    return checked<S>().value;
  }
  template <class S>
  const S& get() const {
    return const_cast<Estado&>(*this).checked<S>().value;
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
  template <class S>
  Holder<S>& checked() {
    if (!box_) vistral_compositor::halt("Estado: no hay estado");
    auto* h = dynamic_cast<Holder<S>*>(box_.get());
    if (!h) vistral_compositor::halt("Estado: el estado guardado es de otro tipo");
    return *h;
  }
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
  // Empty when the application has no `on_close_requested`: a close request ends the loop.
  std::function<MsgBox(const Estado&)> on_close_requested;
};

// An application may answer the main window's close request with a message to apply instead
// of ending the loop (to write its work first); none ends the loop.
template <class A>
concept HasCloseHook = requires(const typename A::State& cs) {
  { A::on_close_requested(cs) } -> std::same_as<std::optional<typename A::Msg>>;
};

// A's operations, each handed `handle` (the runtime's) where A asks for one.
template <App A>
AppOps envolver(HandleCore handle) {
  using Msg = typename A::Msg;
  using State = typename A::State;
  auto h = std::make_shared<Handle<Msg>>(std::move(handle));
  AppOps ops{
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
  if constexpr (HasCloseHook<A>)
    ops.on_close_requested = [](const Estado& e) {
      return MsgBox::of(A::on_close_requested(e.get<State>()));
    };
  return ops;
}

// Builds the application's operations around the runtime's handle.
using AppWrapper = std::function<AppOps(HandleCore)>;

}  // namespace vistral_ui
