#include "korin_app_vistral/appmodel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "korin_app/io.hpp"
#include "korin_app_vistral/acordes_file.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/dirs.hpp"
#include "plat/sys/make_dirs.hpp"
#include "rag_sidebar/persistencia.hpp"

namespace korin_app_vistral::appmodel {

namespace {

using namespace std::chrono_literals;

void report(std::string_view text) {
  plat::sys::write_line(plat::sys::Stream::Err, fmt::format("korin · {}", text));
}

// Step 4: the default output of the platform's host; none, after its lines, when it fails.
std::optional<korin_playback::Player> open_player(Model& m) {
  std::expected<korin_playback::Player, korin_playback::OpenError> opened =
      open_output(m.plataforma);
  if (!opened) {
    const std::string error = korin_playback::to_string(opened.error());
    report(fmt::format("sin audio: {}", error));
    m.status = fmt::format("sin audio: {}", error);
    return std::nullopt;
  }
  m.status =
      fmt::format("Space = play · device {} Hz / {} ch", opened->sample_rate(), opened->channels());
  report(m.status);
  return std::move(*opened);
}

// Step 9: the chord song of the projects folder. A folder korin chose itself is made first,
// owner-only, so that nobody else can plant the song in it.
acordes::Estado start_chord_song(const plat::sys::Env& env, const std::filesystem::path& dir) {
  if (!env.get("KORIN_PROJ_DIR")) (void)plat::sys::make_dirs(dir, plat::sys::owner_only_dir);
  return acordes::cargar(dir);
}

// Step 11: a fixed rail of 244 px, then the saved width of `key` when there is one.
rag_sidebar::RagSidebarState start_sidebar(const plat::sys::Env& env, std::string_view key,
                                           std::optional<std::uint64_t> open_tooth) {
  rag_sidebar::RagSidebarState s;
  s.rail_mode = 1;
  s.width = 244.f;
  s.open_tooth = open_tooth;
  s.last_tooth = open_tooth;
  rag_sidebar::persistencia::restaurar(s, "korin", key, env);
  return s;
}

}  // namespace

Plataforma Plataforma::sistema() {
  return Plataforma{.env = plat::sys::Env::process(),
                    .clock = plat::sys::system_monotonic_clock(),
                    .wall_clock = plat::sys::system_wall_clock(),
                    .audio_host = std::shared_ptr<plat::audio_io::Host>(
                        plat::audio_io::default_host())};
}

std::expected<korin_playback::Player, korin_playback::OpenError> open_output(
    const Plataforma& plataforma) {
  if (!plataforma.audio_host)
    return std::unexpected(korin_playback::OpenError{korin_playback::OpenError::NoDevice{}});
  return korin_playback::Player::open(*plataforma.audio_host);
}

Model::Model(Plataforma p) : plataforma(std::move(p)) {}
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;
Model::~Model() = default;

void VozRec::refresh() {
  const float current = recorder.level();
  const float held = level * 0.82f;
  level = std::isnan(current) || std::isnan(held) ? current : std::max(current, held);
  seconds = recorder.seconds();
}

std::filesystem::path projects_dir(const plat::sys::Env& env) {
  if (std::optional<std::string> dir = env.get("KORIN_PROJ_DIR")) return *dir;
  // Per user, not the shared temporary folder where another user could plant the chord song.
  return korin_app::io::data_dir(env) / "korin-proyectos";
}

Model iniciar(const Handle& handle, Plataforma plataforma) {
  Model m(std::move(plataforma));

  // 1, 2, 3: the start score in the editor, and its line.
  StartScore start = start_score(m.plataforma);
  m.editor = korin_editor_core::EditorState::with_score(std::move(start.score));
  report(fmt::format("cargado {} ({} pistas, {:.1f} beats)", start.source,
                     m.editor.score.tracks.size(), m.editor.score.duration_beats()));
  m.source = std::move(start.source);

  // 4, 5: the audio output and the synthesis engine at its rate.
  m.player = open_player(m);
  StartSound sound =
      start_sound(m.plataforma, m.editor.score, m.player ? m.player->sample_rate() : 44100);
  m.sf2 = std::move(sound.sf2);
  m.engine = std::move(sound.engine);

  // 6: the tick; its thread only posts.
  handle.spawn_periodic(50ms, [] { return msg::Msg(msg::Msg::Tick{}); });

  // 7: save path and projects directory.
  m.editor.save_path = std::move(start.save_path);
  m.proyectos_dir = projects_dir(m.plataforma.env);

  // 8: the first project, in memory only.
  m.proyectos.push_back(korin_proyecto::Proyecto::nuevo(m.source, m.editor.score));
  m.active_proyecto = 0;

  // 9, 10: the chord song; the menu tween already finished.
  m.acordes = start_chord_song(m.plataforma.env, m.proyectos_dir);
  m.menu_tween = vistral_motion::Tween{.start = m.plataforma.clock.now() - 1s,
                                       .duration = 1ms,
                                       .easing = vistral_theme::motion::linear,
                                       .from = 1.f,
                                       .to = 1.f};

  // 11: the sidebars.
  m.sidebar_izq = start_sidebar(m.plataforma.env, "izq", 0);
  m.sidebar_der = start_sidebar(m.plataforma.env, "der", std::nullopt);
  return m;
}

}  // namespace korin_app_vistral::appmodel
