/*
 * Reads switches from environment variables and turns their text into numbers and flags. Each
 * accessor but timing goes through leer_una_vez, which parses the variable on first use and keeps
 * the result in a cell of the process-wide Estado. The parsers work only on the text they are
 * given, so they need no environment. usar_entorno swaps the environment and makes the cells
 * forget, so the next read parses again.
 */
#include "vistral_ui/switches.hpp"

#include <array>
#include <atomic>
#include <charconv>
#include <mutex>
#include <string>
#include <system_error>

#include "plat/unicode.hpp"

namespace vistral_ui::switches {

namespace {

// Text that is not valid UTF-8 counts as unset, so the parsers built on this treat both cases
// alike.
std::optional<std::string_view> valido(std::optional<std::string_view> raw) {
  if (!raw || !plat::unicode::is_valid_utf8(*raw)) return std::nullopt;
  return raw;
}

// Folds only A to Z, whatever the locale; other bytes must be equal.
bool ascii_igual_sin_caso(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Unicode white space in UTF-8, as trimming an entry of a desktop list counts it.
std::size_t blanco_al_frente(std::string_view s) {
  static constexpr std::array<std::string_view, 25> kBlancos = {" ",
                                                                "\t",
                                                                "\n",
                                                                "\v",
                                                                "\f",
                                                                "\r",
                                                                "\xC2\x85",
                                                                "\xC2\xA0",
                                                                "\xE1\x9A\x80",
                                                                "\xE2\x80\x80",
                                                                "\xE2\x80\x81",
                                                                "\xE2\x80\x82",
                                                                "\xE2\x80\x83",
                                                                "\xE2\x80\x84",
                                                                "\xE2\x80\x85",
                                                                "\xE2\x80\x86",
                                                                "\xE2\x80\x87",
                                                                "\xE2\x80\x88",
                                                                "\xE2\x80\x89",
                                                                "\xE2\x80\x8A",
                                                                "\xE2\x80\xA8",
                                                                "\xE2\x80\xA9",
                                                                "\xE2\x80\xAF",
                                                                "\xE2\x81\x9F",
                                                                "\xE3\x80\x80"};
  // No entry is the beginning of another, so the order of the list does not matter. The result is
  // a length in bytes, and 0 means no blank.
  for (std::string_view b : kBlancos)
    if (s.starts_with(b)) return b.size();
  return 0;
}

std::size_t blanco_al_final(std::string_view s) {
  // Tries the last 1, 2 and 3 bytes, the lengths the list has. The blank must fill the whole tail:
  // for " a" the two-byte tail starts with a blank of length 1, not 2, so the space before the
  // letter is not cut.
  for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
    std::string_view cola = s.substr(s.size() - n);
    if (blanco_al_frente(cola) == n) return n;
  }
  return 0;
}

// Both helpers return 0 for empty text, so a string of blanks ends as an empty view. The result
// points into the caller's text.
std::string_view recortar(std::string_view s) {
  while (std::size_t n = blanco_al_frente(s))
    s.remove_prefix(n);
  while (std::size_t n = blanco_al_final(s))
    s.remove_suffix(n);
  return s;
}

// A value read once and kept, until the environment is replaced. Readers after the first pay
// one atomic load.
template <class T>
class Celda {
 public:
  // leer runs with the cell's mutex held, so it must not ask the same cell again. If it throws,
  // listo_ stays false and the next call tries once more.
  template <class Leer>
  T get(Leer leer) {
    // Pairs with the release store below: a reader that sees true also sees the value written
    // before it.
    if (listo_.load(std::memory_order_acquire)) return valor_;
    std::lock_guard lock(m_);
    // Checked again because another thread may have filled the cell while this one waited; the
    // mutex already gives the ordering, so relaxed is enough.
    if (!listo_.load(std::memory_order_relaxed)) {
      valor_ = leer();
      listo_.store(true, std::memory_order_release);
    }
    return valor_;
  }
  void olvidar() {
    std::lock_guard lock(m_);
    // The old value stays in valor_ until the next get overwrites it.
    listo_.store(false, std::memory_order_release);
  }

 private:
  std::mutex m_;
  std::atomic<bool> listo_{false};
  T valor_{};
};

// Never destroyed: threads that outlive the runtime may still ask.
struct Estado {
  // Guards env alone; each cell has a mutex of its own.
  std::mutex m;
  plat::sys::Env env = plat::sys::Env::process();
  Celda<double> umbral_ms, umbral_view_ms;
  Celda<std::optional<std::uint64_t>> perf, boundary;
  Celda<bool> vsync, frame_callback, debug_key, click_diag, debug_over, over_nocache,
      over_fullframe, over_off, skip, sesion;
};

Estado& estado() {
  static Estado* e = new Estado;
  return *e;
}

// Returns an owned string, so the text stays good after the lock is released and the environment
// is replaced.
std::optional<std::string> raw(std::string_view name) {
  Estado& e = estado();
  std::lock_guard lock(e.m);
  return e.env.raw(name);
}

template <class T, class Parse>
T leer_una_vez(Celda<T>& celda, const char* name, Parse parse) {
  return celda.get([&] {
    std::optional<std::string> bytes = raw(name);
    // The view points into a local string, so parse must return a value that does not refer to it.
    return parse(bytes ? std::optional<std::string_view>(*bytes) : std::nullopt);
  });
}

}  // namespace

// Takes one optional plus sign and decimal digits. "+12" gives 12; "", "+", "-1" and " 12" give
// nothing, and so does 18446744073709551616, one more than 64 bits hold.
std::optional<std::uint64_t> leer_entero(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The sign is taken off first and applied at the end, so "-2.5" is parsed as 2.5. The whole text
// must be used up: "2.5ms" gives nothing.
std::optional<double> leer_float(std::string_view text) {
  std::string_view cuerpo = text;
  bool negativo = false;
  if (!cuerpo.empty() && (cuerpo[0] == '+' || cuerpo[0] == '-')) {
    negativo = cuerpo[0] == '-';
    cuerpo.remove_prefix(1);
  }
  // from_chars would take a second sign, "nan(...)" and hexadecimal after "0x"; none is a float
  // here. Only digits, a point, an exponent and the two words remain.
  if (cuerpo.empty() || cuerpo[0] == '+' || cuerpo[0] == '-') return std::nullopt;
  for (char c : cuerpo)
    if (c == '(' || c == 'x' || c == 'X' || c == 'p' || c == 'P') return std::nullopt;
  double v = 0.0;
  auto [end, ec] =
      std::from_chars(cuerpo.data(), cuerpo.data() + cuerpo.size(), v, std::chars_format::general);
  // Out of range: a too large magnitude reads as infinity, a too small one as zero, as strtod.
  if (ec == std::errc::result_out_of_range) {
    if (end != cuerpo.data() + cuerpo.size()) return std::nullopt;
    // strtod needs a terminated string, which a view does not promise. "1e999" arrives here and
    // gives infinity, while "1e999z" has already been refused.
    std::string copia(cuerpo);
    v = std::strtod(copia.c_str(), nullptr);
  } else if (ec != std::errc{} || end != cuerpo.data() + cuerpo.size()) {
    return std::nullopt;
  }
  return negativo ? -v : v;
}

// Unset, empty and "0" mean off. "1" and text that is no number give the default, and from "2" on
// the number itself counts. Only the exact text "0" is off: "00" parses to 0 and gives the
// default.
std::optional<std::uint64_t> periodo(std::optional<std::string_view> raw, std::uint64_t defecto) {
  std::optional<std::string_view> v = valido(raw);
  if (!v || v->empty() || *v == "0") return std::nullopt;
  std::optional<std::uint64_t> n = leer_entero(*v);
  if (!n || *n <= 1) return defecto;
  return n;
}

// There is no off value: "0" gives a threshold of 0, and only unset, empty or unreadable text
// gives the default.
double umbral(std::optional<std::string_view> raw, double defecto) {
  std::optional<std::string_view> v = valido(raw);
  if (!v || v->empty()) return defecto;
  return leer_float(*v).value_or(defecto);
}

// On unless one of these exact words is given; "OFF" and the empty text leave it on.
bool salvo_apagado(std::optional<std::string_view> raw) {
  std::optional<std::string_view> v = valido(raw);
  return !(v && (*v == "0" || *v == "no" || *v == "off"));
}

// Off when unset, on for other valid text than "0", the empty one included.
bool salvo_cero(std::optional<std::string_view> raw) {
  std::optional<std::string_view> v = valido(raw);
  return v && *v != "0";
}

// Being set is enough: "0" and the empty text count as on too.
bool si_valido(std::optional<std::string_view> raw) {
  return valido(raw).has_value();
}

// Compares the entries of a colon-separated list one by one; "a: B :c" is checked as "a", "B" and
// "c".
bool escritorio_aplica_rueda(std::optional<std::string_view> raw) {
  std::optional<std::string_view> v = valido(raw);
  if (!v) return false;
  std::string_view resto = *v;
  while (true) {
    std::size_t corte = resto.find(':');
    if (ascii_igual_sin_caso(recortar(resto.substr(0, corte)), "velmaro")) return true;
    // Must come before the cut: npos + 1 wraps to 0, nothing would be removed and the loop would
    // not end.
    if (corte == std::string_view::npos) return false;
    resto.remove_prefix(corte + 1);
  }
}

double umbral_ms() {
  return leer_una_vez(estado().umbral_ms, "VISTRAL_UI_SLOW_MS",
                      [](auto r) { return umbral(r, kUmbralUpdateMs); });
}
double umbral_view_ms() {
  return leer_una_vez(estado().umbral_view_ms, "VISTRAL_UI_SLOW_VIEW_MS",
                      [](auto r) { return umbral(r, kUmbralViewMs); });
}
std::optional<std::uint64_t> perf_interval() {
  return leer_una_vez(estado().perf, "VISTRAL_PERF",
                      [](auto r) { return periodo(r, kPerfDefecto); });
}
std::optional<std::uint64_t> boundary_hint() {
  return leer_una_vez(estado().boundary, "VISTRAL_BOUNDARY_HINT",
                      [](auto r) { return periodo(r, kBoundaryHintDefecto); });
}
bool vsync_frames() {
  return leer_una_vez(estado().vsync, "VISTRAL_VSYNC_FRAMES", salvo_apagado);
}
bool frame_callback() {
  return leer_una_vez(estado().frame_callback, "VISTRAL_FRAME_CALLBACK", salvo_apagado);
}
// Not kept in a cell: each call takes the lock and looks the variable up again. Being set is
// enough, even with text that is not valid UTF-8.
bool timing() {
  return raw("VISTRAL_TIMING").has_value();
}
bool debug_key() {
  return leer_una_vez(estado().debug_key, "VISTRAL_DEBUG_KEY", salvo_cero);
}
bool click_diag() {
  return leer_una_vez(estado().click_diag, "ORVENA_CLICK_DIAG", si_valido);
}
bool debug_over() {
  return leer_una_vez(estado().debug_over, "VISTRAL_DEBUG_OVER", si_valido);
}
bool over_nocache() {
  return leer_una_vez(estado().over_nocache, "VISTRAL_OVER_NOCACHE", si_valido);
}
bool over_fullframe() {
  return leer_una_vez(estado().over_fullframe, "VISTRAL_OVER_FULLFRAME", si_valido);
}
bool over_off() {
  return leer_una_vez(estado().over_off, "VISTRAL_OVER_OFF", si_valido);
}
bool skip() {
  return leer_una_vez(estado().skip, "VISTRAL_SKIP", si_valido);
}
bool sesion_aplica_rueda() {
  return leer_una_vez(estado().sesion, "XDG_CURRENT_DESKTOP", escritorio_aplica_rueda);
}

// A new cell in Estado has to join one of the lists below, or it keeps the value of the old
// environment. There is one list per cell type.
void usar_entorno(plat::sys::Env env) {
  Estado& e = estado();
  {
    std::lock_guard lock(e.m);
    e.env = std::move(env);
  }
  // The new environment is in place first, so a cell filled after forgetting reads from it. The
  // lock on it is already released: get holds its cell's mutex while waiting for e.m, and taking
  // the two in the opposite order could deadlock.
  for (auto* c : {&e.umbral_ms, &e.umbral_view_ms})
    c->olvidar();
  for (auto* c : {&e.perf, &e.boundary})
    c->olvidar();
  for (auto* c : {&e.vsync, &e.frame_callback, &e.debug_key, &e.click_diag, &e.debug_over,
                  &e.over_nocache, &e.over_fullframe, &e.over_off, &e.skip, &e.sesion})
    c->olvidar();
}

}  // namespace vistral_ui::switches
