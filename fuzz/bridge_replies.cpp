// A model's reply as the language-model bridges read it: the object cut out of it, the four reply
// records, the merges and the chord names. Nothing crashes; a cut is a "{...}" piece of the reply;
// a merged patch lies within the sanitized ranges and a merged brief within 40..220 BPM and
// 1..64 bars; a plan's degrees fit the scale; every chord read names itself back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "korin_escucha_llm/continuacion.hpp"
#include "korin_escucha_llm/dto.hpp"
#include "korin_genesis_llm/brief.hpp"
#include "korin_genesis_llm/patch.hpp"
#include "plat/sys/diag.hpp"
#include "scriv_llm_core/respuesta_json.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool within(float x, float lo, float hi) {
  return x >= lo && x <= hi;  // false for NaN
}

void check_patch(const korin_core::Patch& p) {
  check(within(p.attack, 0.f, 3.f) && within(p.decay, 0.f, 3.f) && within(p.sustain, 0.f, 1.f) &&
        within(p.release, 0.f, 4.f) && within(p.cutoff_hz, 80.f, 20000.f) &&
        within(p.detune_cents, 0.f, 50.f) && within(p.gain, 0.f, 1.5f));
}

void check_brief(const korin_genesis::Brief& b) {
  check(within(b.tempo_bpm, 40.f, 220.f) && b.bars >= 1 && b.bars <= 64 && b.root < 12);
}

void check_chord(std::string_view name) {
  const auto chord = korin_escucha_llm::dto::parse_chord(name);
  if (!chord) return;
  check(static_cast<int>(chord->quality) <= static_cast<int>(korin_core::ChordQuality::Dominant7));
  check(korin_escucha_llm::dto::parse_chord(chord->name()) == chord);
}

// Answers every request with the fuzzer's text, streamed whole.
class Eco final : public scriv_llm_core::ChatClient {
 public:
  explicit Eco(std::string_view text) : text_(text) {}
  std::string_view model_id() const override { return "eco"; }
  bool ve_imagenes() const override { return false; }

 protected:
  scriv_llm_core::ChatResult do_complete(const scriv_llm_core::ChatRequest&,
                                         std::stop_token) const override {
    return scriv_llm_core::ChatResponse{.text = std::string(text_)};
  }

 private:
  std::string_view text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fallback lines would flood the run's log.
  static const bool silenced = [] {
    plat::sys::set_line_sink(
        [](plat::sys::Stream, std::string_view) { return plat::sys::WriteStatus::Written; });
    return true;
  }();
  (void)silenced;
  const std::string_view reply(reinterpret_cast<const char*>(data), size);

  check_chord(reply);
  const auto cut = scriv_llm_core::extract_json(reply);
  if (!cut) return 0;
  check(cut->starts_with('{') && cut->ends_with('}') && reply.contains(*cut));

  namespace dto = korin_escucha_llm::dto;
  if (const auto acordes = plat::json::from_text<dto::AcordesDto>(*cut))
    for (const std::string& name : acordes->acordes)
      check_chord(name);
  if (const auto plan = plat::json::from_text<dto::PlanDto>(*cut)) {
    const auto made = korin_escucha_llm::plan_desde_dto(*plan, 7);
    if (made.grados)
      for (const std::size_t g : *made.grados)
        check(g < 7);
    if (made.densidad) check(within(*made.densidad, 0.f, 1.f));
  }
  if (const auto brief = plat::json::from_text<korin_genesis_llm::dto::BriefDto>(*cut)) {
    korin_genesis::Brief merged = korin_genesis::Brief::from_prompt("", 1);
    korin_genesis_llm::apply_brief_dto(merged, *brief);
    check_brief(merged);
  }

  // The whole bridges over the same reply.
  const Eco client(reply);
  const auto brief = korin_genesis_llm::brief_from_prompt_llm_streaming(client, "balada", 3, {});
  check_brief(brief);
  check(brief.seed == 3);
  check_patch(korin_genesis_llm::patch_from_prompt_llm_streaming(client, "pad", 3, {}));
  return 0;
}
