// Frames of korin on the runtime's scripted loop (fake surfaces of the soft GPU, a manual
// clock): the content slides up into its place after start-up, after a screen change and after
// the active project changes, and only then.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/main_view.hpp"
#include "plat/sys/diag.hpp"
#include "support/banco_ui.hpp"
#include "test_platform.hpp"
#include "vistral_ui/runtime_state.hpp"

namespace {

using namespace std::chrono_literals;
using korin_app_vistral::Korin;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
namespace pw = plat::window;

// Where the content was drawn in the last frame presented before a probe message.
struct Seen {
  float top = 0.f;        // its laid-out top plus the entry's translation
  std::uint64_t key = 0;  // its animation key
};

struct Bench;
Bench* g_bench = nullptr;

// Korin, started on the bench's clock without the tick thread, and three messages of the test's
// own: `ShowOverview` puts screen 1 up, `SelectProject` makes a project active (no handler does
// either yet), and `MenuFrame` probes the frame last drawn.
struct KorinOnTheBench {
  using Msg = korin_app_vistral::msg::Msg;
  using State = Model;
  static std::string_view title() { return Korin::title(); }
  static State init(vistral_ui::Handle<Msg>&);
  static State update(State s, Msg m, vistral_ui::Handle<Msg>& h);
  static vistral_ui::View<Msg> view(const State& s) { return Korin::view(s); }
  static std::optional<vistral_ui::View<Msg>> view_overlay(const State& s) {
    return Korin::view_overlay(s);
  }
  static std::optional<Msg> on_key(const State& s, const vistral_ui::KeyEvent& k) {
    return Korin::on_key(s, k);
  }
  static std::optional<Msg> on_file_drop(const State& s, std::filesystem::path p) {
    return Korin::on_file_drop(s, std::move(p));
  }
  static std::optional<Msg> on_wheel(const State& s, float dx, float dy, vistral_ui::Modifiers m) {
    return Korin::on_wheel(s, dx, dy, m);
  }
};

struct Bench : banco_ui::BancoUi {
  Bench() { g_bench = this; }
  ~Bench() { g_bench = nullptr; }

  void run(std::vector<pw::ScriptStep> steps) {
    plat::sys::CapturedLines quiet;
    correr<KorinOnTheBench>(std::move(steps));
  }
  pw::ScriptStep post(std::chrono::milliseconds at, Msg m) const {
    return {t0 + at,
            pw::PostUser{pw::UserPayload::of(vistral_ui::UserEvent{
                vistral_ui::UserEvent::Msg{vistral_compositor::MsgBox::of(std::move(m))}})}};
  }
  pw::ScriptStep probe(std::chrono::milliseconds at) const { return post(at, Msg::MenuFrame{}); }

  // The frame the runtime drew last, as the render cache keeps it.
  void look() {
    const auto& cache = runtime->state()->render_cache;
    ASSERT_TRUE(cache);
    for (const auto& n : cache->mounted.nodes) {
      if (!n.rare || !n.rare->animation) continue;
      const float y = cache->layout.get(n.layout_node).value_or(vistral_layout::Rect{}).y;
      const float ty = n.rare->transform ? static_cast<float>(n.rare->transform->f) : 0.f;
      seen.push_back({y + ty, n.rare->animation->key});
      return;
    }
    ADD_FAILURE() << "no animated content in the frame";
  }

  // A pixel of the last frame presented, as R, G, B, A.
  std::array<int, 4> pixel(std::uint32_t x, std::uint32_t y) const {
    const auto& f = superficie->presented.back();
    const std::size_t i = (std::size_t{y} * f.size.width + x) * 4;
    auto c = [&](std::size_t k) { return static_cast<int>(f.texels[i + k]); };
    if (f.format == plat::gpu::TextureFormat::Bgra8Unorm) return {c(2), c(1), c(0), c(3)};
    return {c(0), c(1), c(2), c(3)};
  }
  // Within one step of each channel of the colour.
  static bool near(const std::array<int, 4>& p, const vistral_theme::Color& c) {
    const float want[3] = {c.r, c.g, c.b};
    for (std::size_t k = 0; k < 3; ++k)
      if (std::abs(p[k] - static_cast<int>(std::lround(want[k] * 255.f))) > 1) return false;
    return true;
  }

  korin_test::TestPlatform platform;
  pw::Instant t0 = reloj.now();
  std::vector<Seen> seen;
};

Model KorinOnTheBench::init(vistral_ui::Handle<Msg>&) {
  korin_app_vistral::appmodel::Plataforma p = g_bench->platform.plataforma();
  p.clock = g_bench->reloj.clock();
  return korin_app_vistral::appmodel::iniciar(korin_app_vistral::appmodel::Handle::Detached(),
                                              std::move(p));
}

Model KorinOnTheBench::update(Model s, Msg m, vistral_ui::Handle<Msg>& h) {
  if (m.get_if<Msg::MenuFrame>()) {
    g_bench->look();
    return s;
  }
  if (m.get_if<Msg::ShowOverview>()) {
    s.screen = 1;
    return s;
  }
  if (const auto* p = m.get_if<Msg::SelectProject>()) {
    s.active_proyecto = p->project;
    return s;
  }
  return Korin::update(std::move(s), std::move(m), h);
}

TEST(Frames, TheContentRisesTwentyFourPixelsIntoPlaceAfterStartAScreenChangeAndAProjectChange) {
  Bench b;
  std::vector<pw::ScriptStep> steps;
  // Start-up: the first frame, then 320 ms later.
  steps.push_back(b.probe(1ms));
  steps.push_back(b.probe(400ms));
  // Screen 1.
  steps.push_back(b.post(500ms, Msg::ShowOverview{}));
  steps.push_back(b.probe(501ms));
  steps.push_back(b.probe(900ms));
  // Project 1 on the same screen.
  steps.push_back(b.post(1000ms, Msg::SelectProject{1}));
  steps.push_back(b.probe(1001ms));
  steps.push_back(b.probe(1400ms));
  // A tick changes nothing: no new entry.
  steps.push_back(b.post(1500ms, Msg::Tick{}));
  steps.push_back(b.probe(1501ms));
  b.run(std::move(steps));

  ASSERT_EQ(b.seen.size(), 7u);
  const auto& s = b.seen;
  EXPECT_EQ(s[0].key, 5'000'000u);
  EXPECT_EQ(s[0].top, s[1].top + 24.f) << "start-up";
  EXPECT_EQ(s[1].top, 30.f) << "under the menubar";
  EXPECT_EQ(s[2].key, 1'000'000u);
  EXPECT_EQ(s[2].top, s[3].top + 24.f) << "screen change";
  EXPECT_EQ(s[4].key, 1'000'001u);
  EXPECT_EQ(s[4].top, s[5].top + 24.f) << "project change";
  EXPECT_EQ(s[6].key, 1'000'001u);
  EXPECT_EQ(s[6].top, s[5].top) << "a tick on an unchanged screen";

  // The last frame on the window: the overview's padding from its top down to the window's foot.
  const vistral_theme::Theme theme = vistral_theme::Theme::default_();
  const auto top = static_cast<std::uint32_t>(s[6].top);
  EXPECT_TRUE(b.near(b.pixel(600, top + 1), theme.bg_app));
  EXPECT_TRUE(b.near(b.pixel(600, 638), theme.bg_app));
  EXPECT_FALSE(b.near(b.pixel(600, top - 1), theme.bg_app));
}

}  // namespace
