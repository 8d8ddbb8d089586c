#include "vistral_ui/envolver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vistral_ui {
namespace {

struct Contador {
  using Msg = int;
  using State = std::string;
  static std::string_view title() { return "contador"; }
  static State init(Handle<Msg>&) { return "0"; }
  static State update(State s, Msg m, Handle<Msg>&) { return s + "+" + std::to_string(m); }
  static View<Msg> view(const State&) { return View<Msg>(); }
  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) {
    return std::nullopt;
  }
};

TEST(Envolver, TheErasedOperationsCarryTheStateThroughUpdates) {
  AppOps ops = envolver<Contador>(HandleCore::detached());
  Estado e = ops.init();
  ops.update(e, MsgBox::of(2));
  ops.update(e, MsgBox());  // an absent message leaves the state alone
  ops.update(e, MsgBox::of(5));
  EXPECT_EQ(e.get<std::string>(), "0+2+5");
  EXPECT_EQ(std::as_const(e).get<std::string>(), "0+2+5");
}

// A state read as another type, or read when there is none, is a broken invariant of the
// runtime: it stops with a line instead of reading memory as the wrong type.
TEST(EstadoDeathTest, ReadingAnotherTypeOrAnEmptySlotStops) {
  const Estado otro = Estado::of(std::string("x"));
  EXPECT_DEATH((void)otro.get<int>(), "otro tipo");
  Estado vacio;
  EXPECT_DEATH((void)vacio.get<int>(), "no hay estado");
}

}  // namespace
}  // namespace vistral_ui
