/*
 * Checks how key events travel from the window layer through the runtime to an application: key
 * mapping, the debug line, software repeat, Tab focus and copying. A Guion collects timed steps,
 * BancoTeclas plays them through a scripted loop on a manual clock, and Teclista, the application
 * under the runtime, logs what reaches it into VistoTeclas through the global g_teclas. Options in
 * VistoTeclas must be set before correr, since the view and the key handler read them while the
 * script runs. Afterwards the tests compare the logs, the loop's records and the runtime's state.
 * The mapping, repeat and text rules are also called directly, without a loop.
 */
#include "vistral_ui/teclado.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/banco_ui.hpp"
#include "plat/sys/diag.hpp"
#include "plat/window/scripted_loop.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/seleccion.hpp"

namespace {

using namespace std::chrono_literals;
using namespace vistral_ui;
namespace pw = plat::window;
using banco_ui::a_ventana;
using banco_ui::mensaje;
using vistral_entrada::Key;
using vistral_entrada::KeyState;
using vistral_entrada::NamedKey;

// What the key application saw; one per test.
struct VistoTeclas {
  plat::sys::ManualClock reloj;  // the runtime's
  // Script instants and logged times are both counted from here, so a step written at 10ms shows
  // up as "10 ..." when it is delivered on time.
  pw::Instant t0;
  // Each key event as "<ms since t0> <state> <key>[ +shift][ +ctrl][ repeat]".
  std::vector<std::string> teclas;
  // Messages in the order update received them, whether they came from a key, a click or the
  // script.
  std::vector<int> mensajes;
  // on_key answers a press of this character with message 1.
  std::string responde_a = "m";
  // How far update moves the manual clock on, which imitates a slow update without any real
  // waiting.
  std::chrono::milliseconds update_tarda{0};
  bool sin_foco = false;  // the view has no focusable node
  // Adds a node at (600, 300), 100 × 100, whose click (message 7) waits out a double tap.
  bool con_doble_toque = false;
  // Key events as in `teclas` and messages as "<ms> msg <m>", in the order they arrived.
  std::vector<std::string> sucesos;
  // Called at the end of each update when set, so a test can change the runtime's state from
  // inside the loop.
  std::function<void()> al_actualizar;
};
// Teclista has only static functions and finds its test through this pointer. The bench's
// constructor sets it and the destructor clears it, so only one BancoTeclas may live at a time:
// destroying one would leave the other's application with a null pointer.
VistoTeclas* g_teclas = nullptr;

// Names just the keys whose identity the tests check. Other named keys share one word, so Home
// appears in an expected log as "otra".
std::string nombre_tecla(const Key& k) {
  if (const auto* c = std::get_if<Key::Character>(&k.value)) return c->text;
  switch (std::get<Key::Named>(k.value).key) {
    case NamedKey::ArrowLeft:
      return "ArrowLeft";
    case NamedKey::Tab:
      return "Tab";
    case NamedKey::Shift:
      return "Shift";
    case NamedKey::Control:
      return "Control";
    default:
      return "otra";
  }
}

// Reads the clock at the moment of the call, cut to whole milliseconds, so a late delivery shows
// as a later time than the script gave.
long ms_desde_t0() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(g_teclas->reloj.now() - g_teclas->t0)
          .count());
}

// The smallest application that can show key routing. Its state is only the sum of its messages;
// what the tests look at goes through g_teclas.
struct Teclista {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "teclas"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, Handle<Msg>&) {
    g_teclas->mensajes.push_back(m);
    g_teclas->sucesos.push_back(std::to_string(ms_desde_t0()) + " msg " + std::to_string(m));
    // Moves the clock after logging, so the logged time is when the update began. Events due in
    // the meantime are overdue once it returns.
    g_teclas->reloj.advance(g_teclas->update_tarda);
    if (g_teclas->al_actualizar) g_teclas->al_actualizar();
    return s + m;
  }
  // Three boxes with focus keys 11, 12 and 13 serve the Tab tests. The text with key 5 is the one
  // the copy tests select; its ñ takes two bytes, so a byte offset can fall inside a character.
  static View<Msg> view(const State&) {
    using plat::layout::px;
    const auto caja = [](std::uint64_t key) {
      View<Msg> v = View<Msg>().size({px(80.f), px(30.f)});
      // Without focus the boxes keep their size and lose only the focus key, so Tab finds nothing
      // to walk to.
      return g_teclas->sin_foco ? std::move(v) : std::move(v).focus_key(key);
    };
    View<Msg> v = View<Msg>().children(
        views(caja(11), caja(12), caja(13),
              View<Msg>().text("añbc", 14.f, {1.f, 1.f, 1.f, 1.f}).selectable(5),
              View<Msg>().text("estilo", 14.f, {1.f, 1.f, 1.f, 1.f})));
    // The result of child is not used: the call adds the node to v itself, which is returned
    // below. The absolute position keeps the node out of the flow, and it covers x 600 to 700 and
    // y 300 to 400.
    if (g_teclas->con_doble_toque)
      std::move(v).child(View<Msg>()
                             .position(plat::layout::Position::Absolute)
                             .inset({.top = px(300.f), .left = px(600.f)})
                             .size({px(100.f), px(100.f)})
                             .on_click(7)
                             .on_double_tap(8)
                             .double_tap_exclusive());
    return v;
  }
  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  // Logs every event it is given, answered or not, so a key missing from the log was consumed by
  // the runtime before it got here. A shifted repeat reads "610 P ArrowLeft +shift repeat".
  static std::optional<Msg> on_key(const State&, const KeyEvent& e) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(g_teclas->reloj.now() - g_teclas->t0);
    std::string s = std::to_string(ms.count()) + (e.state == KeyState::Pressed ? " P " : " R ") +
                    nombre_tecla(e.key);
    if (e.modifiers.shift) s += " +shift";
    if (e.modifiers.ctrl) s += " +ctrl";
    if (e.repeat) s += " repeat";
    g_teclas->teclas.push_back(s);
    g_teclas->sucesos.push_back(s);
    // A repeat also arrives as Pressed, so holding the chosen key sends message 1 again at each
    // repeat. A release is never answered.
    if (e.state == KeyState::Pressed && e.key == Key::character(g_teclas->responde_a)) return 1;
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) { return {}; }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return {}; }
};
// Reports a mismatch with the App concept here, instead of inside the templates that run the
// application.
static_assert(App<Teclista>);

// The bench for one script run: it ties Teclista to its own log and turns the loop's records into
// short texts that a test can compare whole.
struct BancoTeclas : banco_ui::BancoUi {
  plat::sys::CapturedLines quiet;  // start-up and watchdog lines
  // The body runs after all members are built, so visto already exists when its address is
  // published, although it is declared last.
  explicit BancoTeclas(const banco_ui::Vars& env = {}) : BancoUi(env) { g_teclas = &visto; }
  ~BancoTeclas() { g_teclas = nullptr; }
  void correr(std::vector<pw::ScriptStep> steps) { BancoUi::correr<Teclista>(std::move(steps)); }
  // The recorded key events, and what the loop waited for after `desde` (ms since t0).
  std::vector<std::string> esperas(std::chrono::milliseconds desde) const {
    std::vector<std::string> out;
    for (const pw::Record& r : loop->records()) {
      const auto* w = std::get_if<pw::Waited>(&r.what);
      // Keeps only waits, and only from the given instant on. The limit is inclusive:
      // esperas(10ms) still shows the wait that begins at 10.
      if (!w || r.at < visto.t0 + desde) continue;
      const auto ms = [&](pw::Instant i) {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(i - visto.t0).count());
      };
      if (std::holds_alternative<pw::Poll>(w->flow)) out.push_back(ms(r.at) + " poll");
      // The first number is when the wait began, the second its deadline: "10 until 610" is a wait
      // begun at 10 that ends at 610 unless an event comes sooner.
      if (const auto* u = std::get_if<pw::WaitUntil>(&w->flow))
        out.push_back(ms(r.at) + " until " + ms(u->deadline));
      if (std::holds_alternative<pw::Wait>(w->flow)) out.push_back(ms(r.at) + " wait");
    }
    return out;
  }
  // Clipboard writes in order. An empty result means that nothing was copied, which differs from
  // one empty string.
  std::vector<std::string> portapapeles() const {
    std::vector<std::string> out;
    for (const pw::Record& r : loop->records())
      if (const auto* c = std::get_if<pw::ClipboardSet>(&r.what)) out.push_back(c->text);
    return out;
  }
  // Built after the base class, whose clock it takes. The copy has to share its time with the
  // original, because update advances this one and the runtime must see the delay.
  VistoTeclas visto{.reloj = reloj, .t0 = reloj.now()};
};

// ---- script helpers -----------------------------------------------------------------------

pw::KeyInput nombrada(pw::KeyName n, pw::ElementState st = pw::ElementState::Pressed,
                      std::optional<std::string> text = std::nullopt) {
  return {.logical = pw::NamedKey{n}, .text = std::move(text), .state = st};
}
// The key's character and the text it types are passed separately, since they can differ: a
// release or a Ctrl press carries no text, and the repeat rule looks at the text.
pw::KeyInput caracter(std::string c, std::optional<std::string> text,
                      pw::ElementState st = pw::ElementState::Pressed, bool repeat = false) {
  return {.logical = pw::CharacterKey{std::move(c)},
          .text = std::move(text),
          .state = st,
          .repeat = repeat};
}
constexpr auto kSuelta = pw::ElementState::Released;

// Builds a script with times relative to the bench's t0. Write steps in the order they should
// arrive; where a modifier change and a key share an instant, the change goes first so that the
// key is seen with it. The bench is held by reference and must outlive the builder.
struct Guion {
  const BancoTeclas& b;
  std::vector<pw::ScriptStep> pasos;
  Guion& tecla(std::chrono::milliseconds at, pw::KeyInput k) {
    pasos.push_back(a_ventana(b.visto.t0 + at, b.ventana->id(), pw::KeyboardInput{std::move(k)}));
    return *this;
  }
  Guion& mods(std::chrono::milliseconds at, pw::ModifierState m) {
    pasos.push_back(a_ventana(b.visto.t0 + at, b.ventana->id(), pw::ModifiersChanged{m}));
    return *this;
  }
  // Moves the steps out, so call it last and once.
  std::vector<pw::ScriptStep> fin() { return std::move(pasos); }
  Guion& ventana(std::chrono::milliseconds at, pw::WindowEvent e) {
    pasos.push_back(a_ventana(b.visto.t0 + at, b.ventana->id(), std::move(e)));
    return *this;
  }
  // Posts a message straight to the application, to get an update without any key event.
  Guion& msg(std::chrono::milliseconds at, int m) {
    pasos.push_back(mensaje(b.visto.t0 + at, m));
    return *this;
  }
};

// ---- the window layer's keys ----------------------------------------------------------------

TEST(Teclas, LibraryKeysMapToTheToolkitsKeys) {
  struct Caso {
    pw::LogicalKey library;
    Key toolkit;
  };
  using K = pw::KeyName;
  // A key the toolkit has no name for must still come through, as Other, rather than be lost. Dead
  // and unidentified keys follow the same path.
  const std::vector<Caso> casos = {
      {pw::CharacterKey{"a"}, Key::character("a")},
      {pw::CharacterKey{"ñ"}, Key::character("ñ")},
      {pw::NamedKey{K::Enter}, Key::named(NamedKey::Enter)},
      {pw::NamedKey{K::Escape}, Key::named(NamedKey::Escape)},
      {pw::NamedKey{K::Backspace}, Key::named(NamedKey::Backspace)},
      {pw::NamedKey{K::Tab}, Key::named(NamedKey::Tab)},
      {pw::NamedKey{K::Space}, Key::named(NamedKey::Space)},
      {pw::NamedKey{K::Delete}, Key::named(NamedKey::Delete)},
      {pw::NamedKey{K::Insert}, Key::named(NamedKey::Insert)},
      {pw::NamedKey{K::Home}, Key::named(NamedKey::Home)},
      {pw::NamedKey{K::End}, Key::named(NamedKey::End)},
      {pw::NamedKey{K::PageUp}, Key::named(NamedKey::PageUp)},
      {pw::NamedKey{K::PageDown}, Key::named(NamedKey::PageDown)},
      {pw::NamedKey{K::ArrowUp}, Key::named(NamedKey::ArrowUp)},
      {pw::NamedKey{K::ArrowDown}, Key::named(NamedKey::ArrowDown)},
      {pw::NamedKey{K::ArrowLeft}, Key::named(NamedKey::ArrowLeft)},
      {pw::NamedKey{K::ArrowRight}, Key::named(NamedKey::ArrowRight)},
      {pw::NamedKey{K::Shift}, Key::named(NamedKey::Shift)},
      {pw::NamedKey{K::Control}, Key::named(NamedKey::Control)},
      {pw::NamedKey{K::Alt}, Key::named(NamedKey::Alt)},
      {pw::NamedKey{K::Meta}, Key::named(NamedKey::Meta)},
      {pw::NamedKey{K::CapsLock}, Key::named(NamedKey::CapsLock)},
      {pw::NamedKey{K::F1}, Key::named(NamedKey::F1)},
      {pw::NamedKey{K::F7}, Key::named(NamedKey::F7)},
      {pw::NamedKey{K::F12}, Key::named(NamedKey::F12)},
      // Outside the toolkit's set: the Super key itself (its modifier flag is meta).
      {pw::NamedKey{K::Super}, Key::named(NamedKey::Other)},
      {pw::NamedKey{K::AltGraph}, Key::named(NamedKey::Other)},
      {pw::NamedKey{K::NumLock}, Key::named(NamedKey::Other)},
      {pw::NamedKey{K::F13}, Key::named(NamedKey::Other)},
      {pw::NamedKey{K::MediaPlayPause}, Key::named(NamedKey::Other)},
      {pw::NamedKey{K::BrowserBack}, Key::named(NamedKey::Other)},
      {pw::UnidentifiedKey{38}, Key::named(NamedKey::Other)},
      {pw::DeadKey{U'^'}, Key::named(NamedKey::Other)},
      {pw::DeadKey{}, Key::named(NamedKey::Other)},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(tecla_de_ventana({.logical = c.library}), c.toolkit) << pw::debug_text(c.library);
  // Two flags change name on the way: control becomes ctrl and super becomes meta. Control is the
  // only one left false, so mixing it up with another flag fails the test.
  EXPECT_EQ(modifiers_de({.shift = true, .control = false, .alt = true, .super = true}),
            (Modifiers{.shift = true, .ctrl = false, .alt = true, .meta = true}));
}

// Both sides are folded, but only within ASCII. In UTF-8 "ç" begins with the byte 0xC3, so it
// never equals 'c', and an empty text has no first character to compare.
TEST(Teclas, KeyIsCharFoldsAsciiCaseOnly) {
  struct Caso {
    Key key;
    char c;
    bool es;
  };
  for (const Caso& k : {
           Caso{Key::character("c"), 'c', true},
           Caso{Key::character("C"), 'c', true},  // Ctrl+Shift+C
           Caso{Key::character("c"), 'C', true},
           Caso{Key::character("cx"), 'c', true},  // the first character counts
           Caso{Key::character("x"), 'c', false},
           Caso{Key::character(""), 'c', false},
           Caso{Key::character("ç"), 'c', false},
           Caso{Key::named(NamedKey::Other), 'c', false},
       })
    EXPECT_EQ(key_is_char(k.key, k.c), k.es) << std::get<Key::Character>(k.key.value).text;
}

// Two ways to repeat show in the rows. Editing and arrow keys such as Backspace, Delete and
// ArrowLeft repeat even with a modifier held. Other keys need text and no Ctrl, Alt or Meta; Shift
// does not stop them. Ctrl+A stays single even when the platform supplies a text, so a shortcut
// does not fire again while held.
TEST(Teclas, WhichPressesRepeat) {
  struct Caso {
    const char* nombre;
    pw::KeyInput key;
    Modifiers mods;
    bool repite;
  };
  using K = pw::KeyName;
  const Modifiers ctrl{.ctrl = true}, shift{.shift = true};
  for (const Caso& c : {
           Caso{"letter", caracter("a", "a"), {}, true},
           Caso{"Shift+letter", caracter("A", "A"), shift, true},
           Caso{"Ctrl+A", caracter("a", std::nullopt), ctrl, false},
           Caso{"Ctrl+A with text", caracter("a", "a"), ctrl, false},
           Caso{"Alt+letter", caracter("a", "a"), {.alt = true}, false},
           Caso{"Meta+letter", caracter("a", "a"), {.meta = true}, false},
           Caso{"Ctrl+Backspace", nombrada(K::Backspace), ctrl, true},
           Caso{"Shift+ArrowLeft", nombrada(K::ArrowLeft), shift, true},
           Caso{"Alt+Delete", nombrada(K::Delete), {.alt = true}, true},
           Caso{"Enter with its text",
                nombrada(K::Enter, pw::ElementState::Pressed, "\r"),
                {},
                true},
           Caso{"Tab without text", nombrada(K::Tab), {}, false},
           Caso{"Shift", nombrada(K::Shift), shift, false},
           Caso{"Home", nombrada(K::Home), {}, false},
       })
    EXPECT_EQ(tecla_repite(c.key, c.mods), c.repite) << c.nombre;
}

TEST(Teclas, DebugLineText) {
  using std::chrono::system_clock;
  // The extra 999 microseconds check that the time is cut to whole milliseconds, not rounded up to
  // 1234568.
  EXPECT_EQ(linea_de_tecla(nombrada(pw::KeyName::ArrowLeft), {.ctrl = true},
                           system_clock::time_point(1234567ms + 999us)),
            "vistral-key: t=1234567 state=Pressed repeat=false logical=Named(ArrowLeft) "
            "text=None text_all_mods=None mods=Some(Modifiers { shift: false, ctrl: true, alt: "
            "false, meta: false })");
  pw::KeyInput comilla = caracter("\"", "\"\t\\", kSuelta, true);
  // A time before the epoch prints as 0 rather than as a negative number. The quote, tab and
  // backslash in the text come out escaped, which keeps the entry on one line.
  EXPECT_EQ(linea_de_tecla(comilla, {.shift = true, .meta = true}, system_clock::time_point(-5s)),
            R"(vistral-key: t=0 state=Released repeat=true logical=Character("\"") )"
            R"(text=Some("\"\t\\") text_all_mods=None )"
            R"(mods=Some(Modifiers { shift: true, ctrl: false, alt: false, meta: true }))");
}

TEST(Teclas, DebugLineForEveryKeyOfTheMainWindowOnlyWithTheSwitch) {
  for (const auto& [valor, lineas_esperadas] :
       std::vector<std::pair<std::optional<std::string>, int>>{
           {"", 2}, {"1", 2}, {"0", 0}, {std::nullopt, 0}}) {
    // An unset switch is made by leaving the variable out, since an empty value counts as on.
    banco_ui::Vars env;
    if (valor) env["VISTRAL_DEBUG_KEY"] = *valor;
    BancoTeclas b(env);
    // Created after the bench, which has a capture of its own, so that the lines written during
    // the run land in this one.
    plat::sys::CapturedLines lineas;
    b.correr(Guion{b}
                 .tecla(10ms, caracter("ñ", "ñ"))
                 .tecla(20ms, caracter("ñ", std::nullopt, kSuelta))
                 .fin());
    std::vector<std::string> vistas;
    // Drops everything before " state=", so the time, which the test does not fix, takes no part
    // in the comparison.
    for (const std::string& l : lineas.texts())
      if (l.starts_with("vistral-key: t=")) vistas.push_back(l.substr(l.find(" state=")));
    // Fatal on purpose: the checks below index the first two lines.
    ASSERT_EQ(static_cast<int>(vistas.size()), lineas_esperadas) << valor.value_or("unset");
    if (lineas_esperadas == 0) continue;
    EXPECT_EQ(vistas[0],
              R"( state=Pressed repeat=false logical=Character("ñ") text=Some("ñ") )"
              R"(text_all_mods=None mods=Some(Modifiers { shift: false, ctrl: false, alt: )"
              R"(false, meta: false }))");
    EXPECT_TRUE(
        vistas[1].starts_with(" state=Released repeat=false logical=Character(\"ñ\") "
                              "text=None "));
  }
}

// ---- software repeat ------------------------------------------------------------------------

TEST(RepeticionTeclas, HeldArrowRepeatsAfter600ThenEvery40UntilReleased) {
  BancoTeclas b;
  // The first repeat is due at 10 + 600 = 610, then every 40 at 650, 690, 730 and 770. The next
  // would be at 810, which the release at 800 prevents.
  b.correr(Guion{b}
               .tecla(10ms, nombrada(pw::KeyName::ArrowLeft))
               .tecla(800ms, nombrada(pw::KeyName::ArrowLeft, kSuelta))
               .fin());
  EXPECT_EQ(b.visto.teclas,
            (std::vector<std::string>{"10 P ArrowLeft", "610 P ArrowLeft repeat",
                                      "650 P ArrowLeft repeat", "690 P ArrowLeft repeat",
                                      "730 P ArrowLeft repeat", "770 P ArrowLeft repeat",
                                      "800 R ArrowLeft"}));
  // Each repeat: wait for its instant, prime and poll once, send it.
  const std::vector<std::string> esperas = b.esperas(10ms);
  ASSERT_GE(esperas.size(), 6u);
  // The poll between the deadline and the repeat lets events already queued go first, so a waiting
  // release can still cancel the repeat.
  EXPECT_EQ(std::vector<std::string>(esperas.begin(), esperas.begin() + 6),
            (std::vector<std::string>{"10 until 610", "610 poll", "610 until 650", "650 poll",
                                      "650 until 690", "690 poll"}));
  EXPECT_EQ(esperas.back(), "800 wait") << "nothing pending: sleep until the next event";
}

TEST(RepeticionTeclas, ARepeatDueBeforeAReleasedClickFiresFirstAndEachWakesAtItsOwnInstant) {
  // The click is pressed at 280 on a node that defers it 400 ms and released at 580: from then
  // the repeat is due in 30 ms (at 610) and the click in 100 ms (at 680).
  BancoTeclas b;
  b.visto.con_doble_toque = true;
  constexpr auto kIzq = pw::MouseButton::Left;
  // The pointer has to move onto the node before the press, because a button event carries no
  // position; (650, 350) is the node's centre.
  b.correr(Guion{b}
               .tecla(10ms, caracter("a", "a"))
               .ventana(280ms, pw::PointerMoved{650, 350})
               .ventana(280ms, pw::MouseInput{pw::ElementState::Pressed, kIzq})
               .ventana(580ms, pw::MouseInput{kSuelta, kIzq})
               .tecla(745ms, caracter("a", std::nullopt, kSuelta))
               .fin());
  // The click's message lands between two repeats without shifting them: 690 is still 650 + 40.
  // The release at 745 comes before the repeat due at 770.
  EXPECT_EQ(b.visto.sucesos,
            (std::vector<std::string>{"10 P a", "610 P a repeat", "650 P a repeat", "680 msg 7",
                                      "690 P a repeat", "730 P a repeat", "745 R a"}));
  // Until the repeat's instant; prime and poll; the repeat; then until the earlier of the next
  // repeat and the click, and so on. The click's message asks for a frame, hence its poll.
  const std::vector<std::string> esperas = b.esperas(580ms);
  ASSERT_GE(esperas.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(esperas.begin(), esperas.begin() + 9),
            (std::vector<std::string>{"580 until 610", "610 poll", "610 until 650", "650 poll",
                                      "650 until 680", "680 poll", "680 until 690", "690 poll",
                                      "690 until 730"}));
}

TEST(RepeticionTeclas, PressAndReleaseWithin600SendNoRepeat) {
  BancoTeclas b;
  // The release comes one millisecond before the repeat due at 610, the tightest case in which
  // none may be sent.
  b.correr(Guion{b}
               .tecla(10ms, caracter("a", "a"))
               .tecla(609ms, caracter("a", std::nullopt, kSuelta))
               .fin());
  EXPECT_EQ(b.visto.teclas, (std::vector<std::string>{"10 P a", "609 R a"}));
}

TEST(RepeticionTeclas, AQueuedReleaseBeatsAPrimedRepeat) {
  // The press's own update takes 700 ms: when the loop next idles the repeat is overdue and the
  // release (at 650) is already waiting behind it.
  BancoTeclas b;
  // Makes the pressed key send message 1, since the delay happens only in update.
  b.visto.responde_a = "x";
  b.visto.update_tarda = 700ms;
  b.correr(Guion{b}
               .tecla(10ms, caracter("x", "x"))
               .tecla(650ms, caracter("x", std::nullopt, kSuelta))
               .fin());
  // The clock reads 10 + 700 = 710 when the press has been handled. The repeat was due at 610, but
  // the release is delivered first, with the late time in the log, and ends the cycle.
  EXPECT_EQ(b.visto.teclas, (std::vector<std::string>{"10 P x", "710 R x"}));
  // A repeat that slipped through would have been answered with a second message.
  EXPECT_EQ(b.visto.mensajes, (std::vector<int>{1}));
}

TEST(RepeticionTeclas, ReleasingShiftMidRepeatMakesLaterRepeatsPlain) {
  BancoTeclas b;
  // Shift is let go between the repeats at 610 and 650. A repeat must carry the modifiers of its
  // own moment, not those held when the key went down.
  b.correr(Guion{b}
               .mods(5ms, {.shift = true})
               .tecla(5ms, nombrada(pw::KeyName::Shift))
               .tecla(10ms, nombrada(pw::KeyName::ArrowLeft))
               .mods(630ms, {})
               // Another key's release leaves the repeat running.
               .tecla(630ms, nombrada(pw::KeyName::Shift, kSuelta))
               .tecla(700ms, nombrada(pw::KeyName::ArrowLeft, kSuelta))
               .fin());
  EXPECT_EQ(
      b.visto.teclas,
      (std::vector<std::string>{
          "5 P Shift +shift", "10 P ArrowLeft +shift", "610 P ArrowLeft +shift repeat",
          "630 R Shift", "650 P ArrowLeft repeat", "690 P ArrowLeft repeat", "700 R ArrowLeft"}));
}

TEST(RepeticionTeclas, ASecondRepeatingKeyTakesOverAndANonRepeatingPressStopsIt) {
  BancoTeclas b;
  // The first key's repeat was due at 610 but is dropped when the second goes down at 400. That
  // one repeats at 400 + 600 = 1000, and Home at 1020 stops it before 1040.
  b.correr(Guion{b}
               .tecla(10ms, caracter("a", "a"))
               .tecla(400ms, caracter("b", "b"))            // its own 600 ms from here
               .tecla(1020ms, nombrada(pw::KeyName::Home))  // does not repeat: ends the cycle
               .tecla(1500ms, caracter("a", std::nullopt, kSuelta))
               .tecla(1500ms, caracter("b", std::nullopt, kSuelta))
               .tecla(1500ms, nombrada(pw::KeyName::Home, kSuelta))
               .fin());
  EXPECT_EQ(b.visto.teclas,
            (std::vector<std::string>{"10 P a", "400 P b", "1000 P b repeat", "1020 P otra",
                                      "1500 R a", "1500 R b", "1500 R otra"}));
}

TEST(RepeticionTeclas, ASystemRepeatEndsSoftwareRepeatForGood) {
  BancoTeclas b;
  // A press already marked as a repeat shows that the system repeats keys itself, so going on in
  // software would send them twice. The arrow held from 1100 to 1900 checks that this lasts for
  // other keys too: it would otherwise repeat at 1700.
  b.correr(Guion{b}
               .tecla(10ms, caracter("a", "a"))
               .tecla(300ms, caracter("a", "a", pw::ElementState::Pressed, true))
               .tecla(333ms, caracter("a", "a", pw::ElementState::Pressed, true))
               .tecla(1000ms, caracter("a", std::nullopt, kSuelta))
               .tecla(1100ms, nombrada(pw::KeyName::ArrowLeft))
               .tecla(1900ms, nombrada(pw::KeyName::ArrowLeft, kSuelta))
               .fin());
  EXPECT_EQ(b.visto.teclas,
            (std::vector<std::string>{"10 P a", "300 P a repeat", "333 P a repeat", "1000 R a",
                                      "1100 P ArrowLeft", "1900 R ArrowLeft"}));
  // Starts at 300 because the wait before it still has the deadline 610 of the first press.
  for (const std::string& e : b.esperas(300ms))
    EXPECT_FALSE(e.contains("until")) << e << ": the loop waited for a key repeat";
}

// ---- Tab --------------------------------------------------------------------------------------

TEST(TabTeclas, TabAndShiftTabWalkTheFocusableNodesAndWrap) {
  struct Caso {
    const char* nombre;
    // Shift+Tab then Tab, written {true, false}, goes from nothing to 13 and wraps to 11.
    std::vector<bool> shifts;  // one Tab each, with Shift held or not
    std::uint64_t foco;
  };
  for (const Caso& c : {
           Caso{"Tab from nothing focuses the first", {false}, 11},
           Caso{"Shift+Tab from nothing focuses the last", {true}, 13},
           Caso{"Tab from the last wraps to the first", {true, false}, 11},
           Caso{"Shift+Tab from the first wraps to the last", {false, true}, 13},
           Caso{"two Tabs", {false, false}, 12},
       }) {
    // A new bench for each row, so that every walk starts with nothing focused.
    BancoTeclas b;
    Guion g{b};
    auto t = 10ms;
    for (bool shift : c.shifts) {
      // Sets the modifiers for every Tab, also when Shift is up, so that the state of the previous
      // step does not carry over. Each Tab is released after 5 ms, long before a repeat could
      // matter.
      g.mods(t, {.shift = shift})
          .tecla(t, nombrada(pw::KeyName::Tab))
          .tecla(t + 5ms, nombrada(pw::KeyName::Tab, kSuelta));
      t += 10ms;
    }
    b.correr(std::move(g.fin()));
    // The state is an optional-like handle that the next line reads through, so its absence has to
    // end the test here.
    ASSERT_TRUE(b.runtime->state());
    EXPECT_EQ(b.runtime->state()->input.focused_key, c.foco) << c.nombre;
    // Presses are consumed; releases still reach the application.
    for (const std::string& e : b.visto.teclas)
      EXPECT_TRUE(e.contains(" R Tab")) << c.nombre;
    // Together with the check above: exactly one release for each Tab and no press.
    EXPECT_EQ(b.visto.teclas.size(), c.shifts.size()) << c.nombre;
  }
}

TEST(TabTeclas, RightAfterAnUpdateTabStillWalksAndWithoutFocusableNodesReachesTheApplication) {
  {
    // The update in the same turn leaves the cache stale: Tab rebuilds it rather than pass by.
    BancoTeclas b;
    b.correr(
        Guion{b}.tecla(10ms, caracter("m", "m")).tecla(10ms, nombrada(pw::KeyName::Tab)).fin());
    // Tab is missing from the log because it was consumed, and focus on 11 shows that it walked.
    // Both keys arrive at 10, so no frame has to come between the update and the Tab.
    EXPECT_EQ(b.visto.teclas, (std::vector<std::string>{"10 P m"}));
    EXPECT_EQ(b.runtime->state()->input.focused_key, 11u);
  }
  {
    BancoTeclas b;
    // With nowhere to move the focus Tab is not consumed, and the application gets it like any
    // other key.
    b.visto.sin_foco = true;
    b.correr(Guion{b}.tecla(10ms, nombrada(pw::KeyName::Tab)).fin());
    EXPECT_EQ(b.visto.teclas, (std::vector<std::string>{"10 P Tab"}));
  }
}

// ---- copy ---------------------------------------------------------------------------------------

TEST(CopiaTeclas, SelectedTextRule) {
  // Offsets count bytes and the end is exclusive. In the five bytes of "añbc", b is byte 3 and c
  // is byte 4, so 1 to 5 gives "ñbc". No value means an invalid range, while an empty text is a
  // valid range with nothing in it.
  struct Caso {
    std::size_t start, end;
    std::optional<std::string> texto;
  };
  // "añbc": ñ takes bytes 1 and 2.
  for (const Caso& c : {
           Caso{0, 3, "añ"},
           Caso{1, 5, "ñbc"},
           Caso{2, 2, std::nullopt},  // inside ñ, even when empty
           Caso{3, 3, ""},
           Caso{2, 4, std::nullopt},
           Caso{0, 2, std::nullopt},
           Caso{3, 1, std::nullopt},  // reversed
           Caso{0, 6, std::nullopt},  // past the end
           Caso{5, 5, ""},
       })
    EXPECT_EQ(texto_en_rango("añbc", c.start, c.end), c.texto) << c.start << ".." << c.end;
}

TEST(CopiaTeclas, CtrlOrMetaWithCCopiesANonEmptySelectionElseTheKeyGoesOn) {
  using plat::text::Cursor;
  struct Caso {
    const char* nombre;
    // Byte offsets into the text, in either order: anchor 5 with focus 3 is a backwards drag and
    // copies bytes 3 to 5, "bc".
    std::size_t anchor, focus;
    // The node that holds the selection: 5 is the selectable text of the view, and 99 matches no
    // node.
    std::uint64_t key;
    pw::ModifierState mods;
    std::string letra;
    std::optional<std::string> copiado;  // none: the press reached the application
  };
  const pw::ModifierState ctrl{.control = true};
  for (const Caso& c : {
           Caso{"Ctrl+C", 0, 3, 5, ctrl, "c", "añ"},
           Caso{"dragged backwards", 5, 3, 5, ctrl, "c", "bc"},
           Caso{"Ctrl+Shift+C", 0, 5, 5, {.shift = true, .control = true}, "C", "añbc"},
           Caso{"Meta+C", 0, 1, 5, {.super = true}, "c", "a"},
           Caso{"Alt+C", 0, 3, 5, {.alt = true}, "c", std::nullopt},
           Caso{"Ctrl+X", 0, 3, 5, ctrl, "x", std::nullopt},
           Caso{"collapsed", 3, 3, 5, ctrl, "c", std::nullopt},
           Caso{"inside a character", 0, 2, 5, ctrl, "c", std::nullopt},
           Caso{"the node is gone", 0, 3, 99, ctrl, "c", std::nullopt},
       }) {
    // Unpaced: the frame after the message comes before the keys.
    BancoTeclas b(banco_ui::Vars{{"VISTRAL_VSYNC_FRAMES", "off"}});
    // Writes the selection straight into the runtime's state instead of dragging the mouse, which
    // allows offsets such as 2, inside ñ. The captured references are good for the whole run,
    // since the bench and the row outlive it.
    b.visto.al_actualizar = [&b, &c] {
      b.runtime->state()->input.selection = TextSelection{
          .range = {Cursor{c.anchor}, Cursor{c.focus}}, .key = c.key, .dragging = false};
    };
    b.correr(Guion{b}
                 .msg(5ms, 0)  // sets the selection; the frame after it keeps a fresh cache
                 .mods(10ms, c.mods)
                 .tecla(10ms, caracter(c.letra, std::nullopt))
                 .tecla(20ms, caracter(c.letra, std::nullopt, kSuelta))
                 .fin());
    // Compares the whole list, so a second copy of the same text would fail as well.
    EXPECT_EQ(b.portapapeles(),
              c.copiado ? std::vector<std::string>{*c.copiado} : std::vector<std::string>{})
        << c.nombre;
    // The release always reaches the application; the press only when nothing was copied.
    ASSERT_FALSE(b.visto.teclas.empty()) << c.nombre;
    // Checks only the start of the entry, because the modifiers logged after the key differ from
    // row to row.
    EXPECT_TRUE(b.visto.teclas.back().starts_with("20 R " + c.letra)) << c.nombre;
    EXPECT_EQ(b.visto.teclas.size(), c.copiado ? 1u : 2u) << c.nombre;
  }
}

TEST(CopiaTeclas, WithoutASelectionCtrlCReachesTheApplication) {
  BancoTeclas b;
  b.correr(Guion{b}.mods(10ms, {.control = true}).tecla(10ms, caracter("c", std::nullopt)).fin());
  EXPECT_TRUE(b.portapapeles().empty());
  // The key is passed on with its modifier, so an application can give Ctrl+C a meaning of its own
  // when there is nothing to copy.
  EXPECT_EQ(b.visto.teclas, (std::vector<std::string>{"10 P c +ctrl"}));
}

}  // namespace
