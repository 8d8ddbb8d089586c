// The home screen's ways in: the wizard's steps and settings, a hummed take built into a whole
// song, a chord song started from a key and a known cadence, and a WAV file (typed in its
// dialog or dropped on the window) as an audio track.
#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korin_acordes/cancion.hpp"
#include "korin_acordes/paleta.hpp"
#include "korin_acordes/progresion.hpp"
#include "korin_app/clipstore.hpp"
#include "korin_escucha/armar.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/clipboard.hpp"
#include "update_cycle.hpp"
#include "update_llm.hpp"

namespace korin_app_vistral::update {

namespace {

namespace fs = std::filesystem;
namespace ids = loqen_localize::korin_ids;
using korin_core::AudioClip;
using loqen_localize::t;
using loqen_localize::t_args;
using msg::Msg;

// The wizard's controls send indexes; anything past the last choice reads as the last one.
constexpr std::size_t kLastStyleOrMood = 5;
// Twelve pitch classes, 0 to 11.
constexpr std::size_t kLastTonic = 11;
constexpr std::size_t kLastProgression = 9;
// The limits for a hummed song's length, applied when the wizard steps the bars.
constexpr std::size_t kFewestHumBars = 2;
constexpr std::size_t kMostHumBars = 32;

std::string secs_one_decimal(float seconds) {
  return fmt::format("{:.1f}", seconds);
}

// Cards 0 and 1 only move the wizard to its next step. Cards 2 and 3 leave for screen 1 and open a
// dialog there through a derived message, so the dialog opens by the same route as from anywhere
// else. Every other number starts an empty project.
void home_choose(Model& model, std::size_t card, const Cycle& cycle) {
  switch (card) {
    case 0:
      model.inicio.step = 1;
      break;
    case 1:
      model.inicio.step = 2;
      break;
    case 2:
      show_screen(model, 1);
      cycle.derive(model, Msg::GenesisOpen{});
      break;
    case 3:
      show_screen(model, 1);
      cycle.derive(model, Msg::WavImportOpen{});
      break;
    default:
      // The empty canvas: a new project, and the cards stay on screen.
      model.inicio.step = 0;
      cycle.derive(model, Msg::NewProject{});
      break;
  }
}

void hum_record_start(Model& model, const Cycle& cycle) {
  // Without a rate the take did not open, and this function leaves the status alone.
  if (const std::optional<std::uint32_t> rate = open_voice_take(model, cycle))
    model.status = t_args(ids::sing_anything, {{"sr", fmt::format("{}", *rate)}});
}

// Ends the take in model.voz and hands its samples to armar_desde_tarareo, the builder that also
// decides what happens when no pitch is found.
void hum_build(Model& model, const Cycle& cycle) {
  if (!model.voz) {
    model.status = t(ids::no_voice_captured);
    return;
  }
  // The recording leaves the model before it is finished, so the slot is empty on the failure path
  // as well as on success, and a repeated press lands in the check above.
  appmodel::VozRec take = std::move(*model.voz);
  model.voz.reset();
  auto [samples, rate] = std::move(take.recorder).finish();
  // A take that ran but caught nothing gets a toast as well as the status; pressing build with no
  // take at all gets the status only.
  if (samples.empty()) {
    std::string text = t(ids::no_voice_captured);
    model.status = text;
    push_toast(model, cycle.handle(), std::move(text), toast::ToastKind::Error);
    return;
  }
  armar_desde_tarareo(model, cycle.handle(),
                      AudioClip{.sample_rate = rate, .samples = std::move(samples)});
}

// Leaves the tempo unset for armar and always asks for all four parts. The style and mood indexes
// are clamped again here, next to the table lookups, so a stored value past 5 cannot read beyond
// the tables.
korin_escucha::OpcionesArmado hum_options(const appmodel::InicioState& inicio) {
  return korin_escucha::OpcionesArmado{
      .bpm = std::nullopt,
      .bars = inicio.bars,
      .seed = inicio.seed,
      .parts = {.melody = true, .chords = true, .bass = true, .drums = true},
      .beats_por_acorde = 4.f,
      .ritmo_de_audio = inicio.drums_follow,
      .mood = korin_genesis::kMoods[std::min(inicio.mood, kLastStyleOrMood)],
      .style = korin_genesis::kStyles[std::min(inicio.style, kLastStyleOrMood)]};
}

// Where the first verse starts, in beats; the song's end without one.
float first_verse_beat(const std::vector<korin_genesis::Section>& secciones) {
  // Counts four beats to a bar. Four bars of another section before the verse give 16; sections of
  // 4 and 8 bars with no verse give 48, the song's end.
  float beat = 0.f;
  for (const korin_genesis::Section& s : secciones) {
    if (s.kind == korin_genesis::SectionKind::Verso) break;
    beat += static_cast<float>(s.bars) * 4.f;
  }
  return beat;
}

// Replaces the song on the chord screen from the wizard's key, mode and cadence. The piece in the
// editor is not touched here.
void build_chord_song(Model& model) {
  const appmodel::InicioState& inicio = model.inicio;
  const korin_acordes::Paleta paleta{
      .tonica =
          korin_core::pitch_class_of(static_cast<std::int64_t>(std::min(inicio.tonic, kLastTonic))),
      .tipo =
          inicio.minor ? korin_acordes::TipoTonalidad::Menor : korin_acordes::TipoTonalidad::Mayor,
      .septimas = false};
  // The starting song supplies the remaining settings, such as the pattern; only its progression
  // is then replaced by the chosen cadence, built on the same palette.
  korin_acordes::Cancion cancion = korin_acordes::Cancion::de_arranque(paleta);
  cancion.progresion =
      korin_acordes::Progresion::cadencia(paleta, std::min(inicio.progression, kLastProgression));
  // The screen's own choices (free palette, circle, quality) stay as the user left them.
  model.acordes.banco = cancion.banco();
  // Back to the first slot, since the old selection belonged to the previous progression. The bank
  // above and the pattern below are read from the song before it is moved into the model, and that
  // order has to stay.
  model.acordes.ranura_sel = 0;
  model.acordes.patron_sel = cancion.ajustes.patron;
  model.acordes.cancion = std::move(cancion);
  show_screen(model, 3);
  // Read after the move, so the summary describes the new song.
  model.status = model.acordes.resumen();
}

// Reached from the dialog and from ImportWav directly. A file that cannot be read is reported in
// the status and a toast, and no track is added.
void import_wav_track(Model& model, const fs::path& path, const Cycle& cycle) {
  std::expected<AudioClip, std::error_code> clip = korin_app::clipstore::import_wav(path);
  if (!clip) {
    std::string text = t_args(ids::wav_import_failed, {{"err", clip.error().message()}});
    model.status = text;
    push_toast(model, cycle.handle(), std::move(text), toast::ToastKind::Error);
    return;
  }
  // The count is taken before the track is added, so a nameless file in a piece with three tracks
  // becomes "sample 4".
  std::string name = wav_track_name(path, model.editor.score.tracks.size());
  // A rate of 0 is treated as 1 to avoid dividing by zero. For example, 96000 samples at 48000
  // give 2.0 seconds. This has to come before the clip is moved away below.
  const float seconds = static_cast<float>(clip->samples.size()) /
                        static_cast<float>(std::max<std::uint32_t>(clip->sample_rate, 1));
  agregar_clip_como_pista(model, cycle.handle(), std::move(*clip), std::move(name),
                          fmt::format("WAV importado · {}s", secs_one_decimal(seconds)));
}

void wav_import_submit(Model& model, const Cycle& cycle) {
  if (!model.wav_import) return;
  // The text is copied out because the reset on the next line destroys the form, and the trimmed
  // view below points into this copy.
  const std::string text = model.wav_import->path.text();
  model.wav_import.reset();
  const std::string_view path = plat::unicode::trim_white_space(text);
  // A blank or all-space path is reported after the dialog has closed, so the user has to open it
  // again.
  if (path.empty()) {
    model.status = t(ids::wav_empty_path);
    return;
  }
  // A derived message sends the typed path through the same import as any other ImportWav.
  cycle.derive(model, Msg::ImportWav{.path = fs::path(std::string(path))});
}

// The dialog's own messages; with the dialog closed only opening it does anything.
void wav_dialog(Model& model, const Msg& message, const Cycle& cycle) {
  if (message.get_if<Msg::WavImportOpen>()) {
    model.wav_import = appmodel::WavImportForm::make();
  } else if (!model.wav_import) {
    return;
  } else if (message.get_if<Msg::WavImportClose>()) {
    model.wav_import.reset();
  } else if (const auto* m = message.get_if<Msg::WavImportKey>()) {
    model.wav_import->path.apply_key(m->key);
  } else if (const auto* m = message.get_if<Msg::WavImportInput>()) {
    text_editor_core::MemClipboard clipboard;
    model.wav_import->path.handle(m->event, clipboard);
  } else if (message.get_if<Msg::WavImportSubmit>()) {
    wav_import_submit(model, cycle);
  }
}

}  // namespace

// Builds a song from the take and then adds the take itself as a muted track. If no melody is
// found, it skips the song and keeps only the take, in the current piece.
void armar_desde_tarareo(Model& model, const Handle& handle, AudioClip clip) {
  const float seconds = clip.sample_rate == 0 ? 0.f
                                              : static_cast<float>(clip.samples.size()) /
                                                    static_cast<float>(clip.sample_rate);
  const std::string secs = secs_one_decimal(seconds);
  // The clip is passed without a move because both outcomes below still need it.
  korin_escucha::Armado song = korin_escucha::armar(
      korin_escucha::Semilla{korin_escucha::Semilla::Audio{clip}}, hum_options(model.inicio));

  if (song.melodia.notes.empty()) {
    // Nothing pitched to build on: the take still lands in the piece being edited, on the
    // overview.
    agregar_clip_como_pista(model, handle, std::move(clip), "voz 1",
                            t_args(ids::no_pitch, {{"secs", secs}}));
    return;
  }

  // Summary and verse position are taken from the song while it is whole, before its score is
  // moved into the editor.
  std::string summary = song.resumen();
  model.inicio.last_summary = summary;
  const float entry = first_verse_beat(song.secciones);
  // The new piece must be open before the clip is added, or the voice would land in the old one.
  abrir_pieza_generada(model, handle, std::move(song.score), "Tarareo");
  // Lines the take up with the first verse: after a four-bar opening it starts at beat 16.
  clip.start_beat = entry;
  // Counted in the piece just opened, so an arrangement of four tracks gives "voz 5".
  std::string name = fmt::format("voz {}", model.editor.score.tracks.size() + 1);
  const std::size_t track = agregar_clip_como_pista(model, handle, std::move(clip), std::move(name),
                                                    t_args(ids::your_hum, {{"secs", secs}}));
  // Silent under the arrangement, there to compare against.
  model.editor.score.tracks[track].mute = true;
  // Set last, so the song's summary is what remains whatever the calls above wrote to the status.
  model.status = std::move(summary);
}

// Uses the file name without its extension, so "kick.wav" gives "kick". A path ending in a
// separator has no file name and gets a numbered one, as do "." and "..".
std::string wav_track_name(const fs::path& path, std::size_t tracks) {
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return fmt::format("sample {}", tracks + 1);
  return plat::unicode::to_utf8(plat::unicode::to_utf32(path.stem().string()));
}

// Settings are clamped as they are stored, and the builders clamp the indexes again when they read
// them. Messages that match nothing here fall through to the WAV dialog, which ignores them unless
// it is open or being opened.
void start_message(Model& model, Msg message, const Cycle& cycle) {
  appmodel::InicioState& inicio = model.inicio;
  if (const auto* m = message.get_if<Msg::HomeChoose>()) {
    home_choose(model, m->card, cycle);
  } else if (message.get_if<Msg::HomeBack>()) {
    inicio.step = 0;
  } else if (const auto* m = message.get_if<Msg::HomeOpenRecent>()) {
    // The screen changes first; the project itself is loaded by the derived message.
    show_screen(model, 1);
    cycle.derive(model, Msg::SelectProject{m->project});
  } else if (message.get_if<Msg::HumRecordStart>()) {
    hum_record_start(model, cycle);
  } else if (message.get_if<Msg::HumBuild>()) {
    hum_build(model, cycle);
  } else if (const auto* m = message.get_if<Msg::HomeSetStyle>()) {
    inicio.style = std::min(m->style, kLastStyleOrMood);
  } else if (const auto* m = message.get_if<Msg::HomeSetMood>()) {
    inicio.mood = std::min(m->mood, kLastStyleOrMood);
  } else if (const auto* m = message.get_if<Msg::HomeBars>()) {
    // The cast back to 32 bits loses nothing, since the result is held between 2 and 32.
    inicio.bars =
        static_cast<std::uint32_t>(clamp_step(inicio.bars, m->delta, kFewestHumBars, kMostHumBars));
  } else if (const auto* m = message.get_if<Msg::HomeSetDrumsFollow>()) {
    inicio.drums_follow = m->follow;
  } else if (const auto* m = message.get_if<Msg::HomeSetTonic>()) {
    inicio.tonic = std::min(m->pitch_class, kLastTonic);
  } else if (const auto* m = message.get_if<Msg::HomeSetMinor>()) {
    inicio.minor = m->minor;
  } else if (const auto* m = message.get_if<Msg::HomeSetProgression>()) {
    inicio.progression = std::min(m->preset, kLastProgression);
  } else if (message.get_if<Msg::HomeBuildChords>()) {
    build_chord_song(model);
  } else if (const auto* m = message.get_if<Msg::ImportWav>()) {
    // Handled ahead of the dialog's messages, so a file can be imported with no dialog open.
    import_wav_track(model, m->path, cycle);
  } else {
    wav_dialog(model, message, cycle);
  }
}

}  // namespace korin_app_vistral::update
