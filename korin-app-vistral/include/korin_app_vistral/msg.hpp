// The application's one message type: every control, key, hook, background thread and the
// tick speak `Msg`, and only the update changes the model in answer. A message is a plain value
// that owns its payload. Each record kind carries one small table of its copy, move, destruction
// and `==`, so a message costs the compiler only the records a source file uses (a standard
// variant of this many alternatives costs it quadratically, in every file that names one).
//
//   msg::Msg m = msg::Msg::ToastExpire{.id = 3};
//   m.index() == msg::index_of<msg::Msg::ToastExpire>;             // 48
//   auto* e = m.get_if<msg::Msg::ToastExpire>();                   // e->id == 3
//   toast_stack(..., msg::ctor::ToastExpire);                      // what a widget is handed
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "korin_core/instrument.hpp"
#include "korin_core/score.hpp"
#include "korin_editor_core/edit_command.hpp"
#include "korin_escucha/records.hpp"
#include "korin_genesis/brief.hpp"
#include "rag_sidebar/state.hpp"
#include "text_input/text_input.hpp"
#include "vistral_compositor/view_records.hpp"
#include "vistral_entrada/teclado.hpp"

namespace korin_app_vistral {

namespace acordes {

// An action of the chord screen: one small record per variant, in tag order (the index is the
// tag). Its reducer lives with the chord screen.
struct Accion {
  // The records here are plain aggregates and their data fields have a `{}` initialiser, so
  // `Tonica{}` holds 0 instead of an indeterminate value and `Tonica{7}` sets the field by
  // position.
  struct Tonica {  // 0
    std::size_t n{};
    bool operator==(const Tonica&) const = default;
  };
  struct Modo {  // 1
    std::size_t m{};
    bool operator==(const Modo&) const = default;
  };
  // A record without fields: the tag is its whole content, so two actions holding this kind
  // compare equal.
  struct Septimas {  // 2
    bool operator==(const Septimas&) const = default;
  };
  struct Cadencia {  // 3
    std::size_t i{};
    bool operator==(const Cadencia&) const = default;
  };
  struct Circulo {  // 4
    bool operator==(const Circulo&) const = default;
  };
  // Two fields set by position, `n` before `t`: `Paleta{7, 2}` gives n 7 and t 2. `t` has 8 bits,
  // so braces refuse a wider run-time value unless it is cast first.
  struct Paleta {  // 5
    std::size_t n{};
    std::uint8_t t{};
    bool operator==(const Paleta&) const = default;
  };
  struct Prestado {  // 6
    std::size_t i{};
    bool operator==(const Prestado&) const = default;
  };
  struct Grado {  // 7
    std::size_t i{};
    bool operator==(const Grado&) const = default;
  };
  struct PaletaLibre {  // 8
    bool operator==(const PaletaLibre&) const = default;
  };
  struct Cualidad {  // 9
    std::size_t i{};
    bool operator==(const Cualidad&) const = default;
  };
  struct Libre {  // 10
    std::size_t n{};
    bool operator==(const Libre&) const = default;
  };
  struct Seleccionar {  // 11
    std::size_t i{};
    bool operator==(const Seleccionar&) const = default;
  };
  struct Quitar {  // 12
    bool operator==(const Quitar&) const = default;
  };
  struct Duplicar {  // 13
    bool operator==(const Duplicar&) const = default;
  };
  // The field is signed, unlike the `std::size_t` ones above, so `Mover{-1}` keeps its sign.
  struct Mover {  // 14
    std::int32_t d{};
    bool operator==(const Mover&) const = default;
  };
  // With a float payload the defaulted `==` follows floating-point rules: an action holding NaN is
  // not equal to its own copy, and 0.0 equals -0.0.
  struct Compases {  // 15
    float d{};
    bool operator==(const Compases&) const = default;
  };
  struct Octava {  // 16
    std::int32_t d{};
    bool operator==(const Octava&) const = default;
  };
  struct Inversion {  // 17
    std::int32_t d{};
    bool operator==(const Inversion&) const = default;
  };
  struct CiclarPatron {  // 18
    bool operator==(const CiclarPatron&) const = default;
  };
  struct PatronEnTodo {  // 19
    bool operator==(const PatronEnTodo&) const = default;
  };
  struct ElegirPatron {  // 20
    std::size_t i{};
    bool operator==(const ElegirPatron&) const = default;
  };
  struct NuevoPatron {  // 21
    bool operator==(const NuevoPatron&) const = default;
  };
  struct CiclarPaso {  // 22
    std::size_t s{};
    bool operator==(const CiclarPaso&) const = default;
  };
  struct Pasos {  // 23
    std::size_t n{};
    bool operator==(const Pasos&) const = default;
  };
  struct Rotar {  // 24
    std::int32_t k{};
    bool operator==(const Rotar&) const = default;
  };
  struct LimpiarPatron {  // 25
    bool operator==(const LimpiarPatron&) const = default;
  };
  struct HacerMio {  // 26
    bool operator==(const HacerMio&) const = default;
  };
  struct Rasgueo {  // 27
    float d{};
    bool operator==(const Rasgueo&) const = default;
  };
  // It has the same layout as `Rasgueo` and `Swing` but is a type of its own. The variant tells
  // its alternatives apart by type, so `std::get_if<Accion::Tempo>(&accion.v)` answers for tag 28
  // and gives null for 27 and 30.
  struct Tempo {  // 28
    float d{};
    bool operator==(const Tempo&) const = default;
  };
  struct Compas {  // 29
    float v{};
    bool operator==(const Compas&) const = default;
  };
  struct Swing {  // 30
    float d{};
    bool operator==(const Swing&) const = default;
  };
  struct Bajo {  // 31
    bool operator==(const Bajo&) const = default;
  };
  struct Bateria {  // 32
    bool operator==(const Bateria&) const = default;
  };
  struct Transponer {  // 33
    std::int32_t n{};
    bool operator==(const Transponer&) const = default;
  };
  struct Repetir {  // 34
    bool operator==(const Repetir&) const = default;
  };
  struct TocarLoop {  // 35
    bool operator==(const TocarLoop&) const = default;
  };
  // The last tag. A new record placed anywhere but after this one, here and in `Variant`, shifts
  // the tags behind it.
  struct AlPianoRoll {  // 36
    bool operator==(const AlPianoRoll&) const = default;
  };

  using Variant =
      std::variant<Tonica, Modo, Septimas, Cadencia, Circulo, Paleta, Prestado, Grado, PaletaLibre,
                   Cualidad, Libre, Seleccionar, Quitar, Duplicar, Mover, Compases, Octava,
                   Inversion, CiclarPatron, PatronEnTodo, ElegirPatron, NuevoPatron, CiclarPaso,
                   Pasos, Rotar, LimpiarPatron, HacerMio, Rasgueo, Tempo, Compas, Swing, Bajo,
                   Bateria, Transponer, Repetir, TocarLoop, AlPianoRoll>;

  // `v.index()` is the tag written beside each record, which holds only while the list in
  // `Variant` keeps the order of the declarations. A default-made `Accion` holds the first
  // alternative, `Tonica` with 0.
  Variant v;

  // The variant compares tags first and the records only when the tags match, so `Tonica{1}` and
  // `Modo{1}` differ although both carry 1.
  bool operator==(const Accion&) const = default;
};

}  // namespace acordes

namespace msg {

using vistral_compositor::DragPhase;
using vistral_entrada::KeyEvent;

namespace detail {

// An empty type that only carries a list of types. The functions below take a pointer to it and
// are handed a null one, so the list is deduced from the pointer's type and no record is ever
// built to ask about it.
template <class... Ts>
struct Records {};

// Position of `V` in the list, found at compile time. The match is on the exact type: a
// const-qualified or derived type is not found.
template <class V, class... Ts>
constexpr std::size_t index_in(Records<Ts...>*) {
  // One flag per listed type, filled by a single pack expansion. A plain loop can then search it,
  // where a recursive template would cost one instantiation per position.
  constexpr std::array<bool, sizeof...(Ts)> same{std::is_same_v<V, Ts>...};
  // The first match wins, so a type listed twice would get its earlier position and the later one
  // could never be reached.
  for (std::size_t i = 0; i < same.size(); ++i)
    if (same[i]) return i;
  // Not found is reported as the length of the list, one past the last valid index: 131 for the
  // records of `Msg`. Callers must compare with `count` before using the result as an index.
  return sizeof...(Ts);
}
// Length of the list, which doubles as the "not found" answer of `index_in`.
template <class... Ts>
constexpr std::size_t count(Records<Ts...>*) {
  return sizeof...(Ts);
}
// Size of the largest record, which sets the room reserved in each message. It needs complete
// types and at least one of them, since the maximum of an empty list is not a constant.
template <class... Ts>
constexpr std::size_t max_size(Records<Ts...>*) {
  return std::max({sizeof(Ts)...});
}
// The strictest alignment of the list, kept apart from the size because the largest record need
// not be the most strictly aligned one.
template <class... Ts>
constexpr std::size_t max_align(Records<Ts...>*) {
  return std::max({alignof(Ts)...});
}

// What a message does with its record, one table per record kind.
struct MsgOps {
  // The record's number, stored in the table so that a message needs no tag field beside its table
  // pointer.
  std::size_t index;
  // Constructs a copy of `from` in the raw memory at `to`, which must hold no live record. It may
  // throw, for example when a string or vector cannot allocate; nothing lives at `to` then.
  void (*copy)(void* to, const void* from);
  // Constructs at `to` from the record at `from`. The source stays a live, moved-from record and
  // still has to be destroyed.
  void (*move)(void* to, void* from) noexcept;
  // Ends the record's lifetime without releasing memory, since the bytes belong to the message. It
  // must run once for each record constructed.
  void (*destroy)(void* at) noexcept;
  // Casts both pointers to the table's own record type, so it may be called only after the two
  // messages are known to hold the same kind.
  bool (*equal)(const void* a, const void* b);
};

}  // namespace detail

// The invariant behind each member: `ops_` points at the table of the record that is alive in
// `storage_`. There is no default constructor and no empty state, so a message that may be absent
// has to be a `std::optional<Msg>`.
class Msg {
 public:
  // One record per variant, in the order of declaration: the index is the message's number.
  struct Acordes {  // 0
    // The chord screen's actions are nested, so two numbers are involved: a message holding
    // `Modo{1}` has index 0, while `accion.v.index()` is 1.
    acordes::Accion accion;
    bool operator==(const Acordes&) const = default;
  };
  struct ToggleAcordes {  // 1
    bool operator==(const ToggleAcordes&) const = default;
  };
  struct PlayToggle {  // 2
    bool operator==(const PlayToggle&) const = default;
  };
  struct PlayCountIn {  // 3
    bool operator==(const PlayCountIn&) const = default;
  };
  struct SeekPlay {  // 4
    float beat{};
    bool operator==(const SeekPlay&) const = default;
  };
  struct Tick {  // 5
    bool operator==(const Tick&) const = default;
  };
  struct Edit {  // 6
    // The command is held by value. Its type therefore needs `==` for the comparison below and a
    // non-throwing move for the check in `ops_of`.
    korin_editor_core::EditCommand command;
    bool operator==(const Edit&) const = default;
  };
  struct ToggleMetronome {  // 7
    bool operator==(const ToggleMetronome&) const = default;
  };
  struct ToggleLoop {  // 8
    bool operator==(const ToggleLoop&) const = default;
  };
  struct CycleSnap {  // 9
    bool operator==(const CycleSnap&) const = default;
  };
  struct Undo {  // 10
    bool operator==(const Undo&) const = default;
  };
  struct Redo {  // 11
    bool operator==(const Redo&) const = default;
  };
  struct PasteAtPlayhead {  // 12
    bool operator==(const PasteAtPlayhead&) const = default;
  };
  struct TrackProgramStep {  // 13
    // A signed step rather than a target value, so the result depends on the model at the time the
    // update runs.
    std::int32_t delta{};
    bool operator==(const TrackProgramStep&) const = default;
  };
  struct AnchorVolume {  // 14
    bool operator==(const AnchorVolume&) const = default;
  };
  struct AnchorPan {  // 15
    bool operator==(const AnchorPan&) const = default;
  };
  struct Save {  // 16
    bool operator==(const Save&) const = default;
  };
  struct ExportMidi {  // 17
    bool operator==(const ExportMidi&) const = default;
  };
  struct ExportWav {  // 18
    bool operator==(const ExportWav&) const = default;
  };
  // Field order matters when this is filled by position: here `x` and `y` come first, while
  // `RollDrag` starts with `dx` and `dy`. They are all floats, so a mix-up compiles.
  struct RollPress {  // 19
    float x{};
    float y{};
    float w{};
    float h{};
    bool operator==(const RollPress&) const = default;
  };
  // The same four fields as `RollPress`, kept as a separate kind so that the record type alone
  // tells the two presses apart.
  struct RollContextPress {  // 20
    float x{};
    float y{};
    float w{};
    float h{};
    bool operator==(const RollContextPress&) const = default;
  };
  // Five fields, of which the first four are floats. Designated initialisers (`.dx = …, .x = …`)
  // guard against swapping a pair unnoticed.
  struct RollDrag {  // 21
    float dx{};
    float dy{};
    float x{};
    float y{};
    DragPhase phase{};
    bool operator==(const RollDrag&) const = default;
  };
  struct PitchScroll {  // 22
    // A whole number of lines. For wheel input `wheel_message` does the rounding: 2.5 becomes 3,
    // while 0.4 rounds to 0 and sends no message.
    std::int32_t lines{};
    bool operator==(const PitchScroll&) const = default;
  };
  struct MenuOpen {  // 23
    // Empty is a value of its own and differs from 0, which is the first menu. Test `has_value()`
    // before reading it.
    std::optional<std::size_t> index;
    bool operator==(const MenuOpen&) const = default;
  };
  struct MenuCommand {  // 24
    // A command id such as "file.save", which `menus::command_message` translates to `Save`. An id
    // may translate to nothing, as "help.about" does, so this record does not guarantee that
    // another message follows.
    std::string id;
    bool operator==(const MenuCommand&) const = default;
  };
  struct MenuNav {  // 25
    std::int32_t delta{};
    bool operator==(const MenuNav&) const = default;
  };
  struct MenuActivate {  // 26
    bool operator==(const MenuActivate&) const = default;
  };
  struct MenuFrame {  // 27
    bool operator==(const MenuFrame&) const = default;
  };
  struct MenuClose {  // 28
    bool operator==(const MenuClose&) const = default;
  };
  struct ContextMenuOpen {  // 29
    float x{};
    float y{};
    bool operator==(const ContextMenuOpen&) const = default;
  };
  // Left and right carry the same event type, so the side is known only from the record kind. That
  // lets one piece of code serve both sidebars by being handed a different wrapper, as
  // `keys::sidebar_search_key` is.
  struct SidebarLeft {  // 30
    rag_sidebar::RagSidebarMsg event;
    bool operator==(const SidebarLeft&) const = default;
  };
  struct SidebarRight {  // 31
    rag_sidebar::RagSidebarMsg event;
    bool operator==(const SidebarRight&) const = default;
  };
  struct SelectTrack {  // 32
    std::size_t track{};
    bool operator==(const SelectTrack&) const = default;
  };
  struct ShowOverview {  // 33
    bool operator==(const ShowOverview&) const = default;
  };
  // Both fields are needed: the message names its own track instead of relying on the selected
  // one, and `wave` states the wanted value rather than asking for a flip.
  struct TrackLaneWave {  // 34
    std::size_t track{};
    bool wave{};
    bool operator==(const TrackLaneWave&) const = default;
  };
  struct WavePress {  // 35
    float x{};
    float w{};
    bool operator==(const WavePress&) const = default;
  };
  // Here `dx` precedes `x`, whereas `WavePress` begins with `x`; keep that in mind when filling
  // either by position.
  struct WaveDrag {  // 36
    float dx{};
    float x{};
    DragPhase phase{};
    bool operator==(const WaveDrag&) const = default;
  };
  struct RecordToggle {  // 37
    bool operator==(const RecordToggle&) const = default;
  };
  struct RecordNoteOn {  // 38
    // A pitch number that already includes the octave, such as 60 for the z key in its example in
    // keys.hpp.
    std::uint8_t pitch{};
    bool operator==(const RecordNoteOn&) const = default;
  };
  struct RecordNoteOff {  // 39
    // Must be the pitch its press started, not one worked out again at release: if z started 60
    // and the octave then moved, the release still has to name 60 or that note would go on
    // sounding in the take.
    std::uint8_t pitch{};
    bool operator==(const RecordNoteOff&) const = default;
  };
  struct RecordBackingToggle {  // 40
    bool operator==(const RecordBackingToggle&) const = default;
  };
  struct RecordOctave {  // 41
    std::int32_t delta{};
    bool operator==(const RecordOctave&) const = default;
  };
  struct SelectProject {  // 42
    std::size_t project{};
    bool operator==(const SelectProject&) const = default;
  };
  struct NewProject {  // 43
    bool operator==(const NewProject&) const = default;
  };
  struct SealVersion {  // 44
    bool operator==(const SealVersion&) const = default;
  };
  struct RestoreVersion {  // 45
    // The 32 bytes sit inside the record, so copying it allocates nothing, and `==` compares them
    // one by one.
    std::array<std::uint8_t, 32> commit{};
    bool operator==(const RestoreVersion&) const = default;
  };
  struct ToggleVersionsSection {  // 46
    bool operator==(const ToggleVersionsSection&) const = default;
  };
  struct ToggleTracksSection {  // 47
    bool operator==(const ToggleTracksSection&) const = default;
  };
  struct ToastExpire {  // 48
    std::uint64_t id{};
    bool operator==(const ToastExpire&) const = default;
  };
  struct VoiceRecordToggle {  // 49
    bool operator==(const VoiceRecordToggle&) const = default;
  };
  struct VoicePitch {  // 50
    float delta{};
    bool operator==(const VoicePitch&) const = default;
  };
  struct VoiceFormant {  // 51
    float delta{};
    bool operator==(const VoiceFormant&) const = default;
  };
  struct InstrumentPreset {  // 52
    std::uint8_t preset{};
    bool operator==(const InstrumentPreset&) const = default;
  };
  struct SectionRibbonPress {  // 53
    float x{};
    float w{};
    bool operator==(const SectionRibbonPress&) const = default;
  };
  struct SectionRibbonDrag {  // 54
    float dx{};
    DragPhase phase{};
    bool operator==(const SectionRibbonDrag&) const = default;
  };
  struct SectionEditOpen {  // 55
    std::size_t section{};
    bool operator==(const SectionEditOpen&) const = default;
  };
  struct SectionEditClose {  // 56
    bool operator==(const SectionEditClose&) const = default;
  };
  struct SectionEditKey {  // 57
    // The whole key event is passed on rather than a character, which leaves the choice between
    // editing, closing and ignoring to the update.
    KeyEvent key;
    bool operator==(const SectionEditKey&) const = default;
  };
  struct SectionEditInput {  // 58
    text_input::TextInputEvent event;
    bool operator==(const SectionEditInput&) const = default;
  };
  struct SectionEditRename {  // 59
    bool operator==(const SectionEditRename&) const = default;
  };
  struct SectionEditDelete {  // 60
    bool operator==(const SectionEditDelete&) const = default;
  };
  struct SectionEditAdd {  // 61
    bool operator==(const SectionEditAdd&) const = default;
  };
  struct InstrOpen {  // 62
    bool operator==(const InstrOpen&) const = default;
  };
  struct InstrClose {  // 63
    bool operator==(const InstrClose&) const = default;
  };
  struct InstrKey {  // 64
    KeyEvent key;
    bool operator==(const InstrKey&) const = default;
  };
  struct InstrProseInput {  // 65
    text_input::TextInputEvent event;
    bool operator==(const InstrProseInput&) const = default;
  };
  struct InstrToggleLlm {  // 66
    bool operator==(const InstrToggleLlm&) const = default;
  };
  struct InstrReseed {  // 67
    bool operator==(const InstrReseed&) const = default;
  };
  struct InstrSubmit {  // 68
    bool operator==(const InstrSubmit&) const = default;
  };
  // Posted by the `instr_llm_job` worker. `track` and `project` are those of the request, because
  // the user may have moved on before the reply arrives.
  struct InstrPatchReady {  // 69
    korin_core::Patch patch;
    std::size_t track{};
    // What `update::resultado_vigente` compares with the active project. `track` is only an index,
    // so applied under another project it would reach an unrelated track.
    std::size_t project{};
    bool operator==(const InstrPatchReady&) const = default;
  };
  struct VoiceTune {  // 70
    bool hard{};
    bool operator==(const VoiceTune&) const = default;
  };
  struct VoiceRestoreOriginal {  // 71
    bool operator==(const VoiceRestoreOriginal&) const = default;
  };
  struct EstiloOpen {  // 72
    bool operator==(const EstiloOpen&) const = default;
  };
  struct EstiloClose {  // 73
    bool operator==(const EstiloClose&) const = default;
  };
  struct EstiloBackdrop {  // 74
    bool operator==(const EstiloBackdrop&) const = default;
  };
  struct EstiloSetStyle {  // 75
    std::size_t style{};
    bool operator==(const EstiloSetStyle&) const = default;
  };
  struct EstiloSetMood {  // 76
    std::size_t mood{};
    bool operator==(const EstiloSetMood&) const = default;
  };
  struct EstiloTempo {  // 77
    std::int32_t delta{};
    bool operator==(const EstiloTempo&) const = default;
  };
  struct EstiloBars {  // 78
    std::int32_t delta{};
    bool operator==(const EstiloBars&) const = default;
  };
  struct EstiloToggleKeep {  // 79
    std::size_t which{};
    bool operator==(const EstiloToggleKeep&) const = default;
  };
  struct EstiloApply {  // 80
    bool operator==(const EstiloApply&) const = default;
  };
  struct GoHome {  // 81
    bool operator==(const GoHome&) const = default;
  };
  struct HomeChoose {  // 82
    std::size_t card{};
    bool operator==(const HomeChoose&) const = default;
  };
  struct HomeBack {  // 83
    bool operator==(const HomeBack&) const = default;
  };
  struct HomeOpenRecent {  // 84
    std::size_t project{};
    bool operator==(const HomeOpenRecent&) const = default;
  };
  struct HumRecordStart {  // 85
    bool operator==(const HumRecordStart&) const = default;
  };
  struct HumBuild {  // 86
    bool operator==(const HumBuild&) const = default;
  };
  struct HomeSetStyle {  // 87
    std::size_t style{};
    bool operator==(const HomeSetStyle&) const = default;
  };
  struct HomeSetMood {  // 88
    std::size_t mood{};
    bool operator==(const HomeSetMood&) const = default;
  };
  struct HomeBars {  // 89
    std::int32_t delta{};
    bool operator==(const HomeBars&) const = default;
  };
  struct HomeSetDrumsFollow {  // 90
    // The wanted value itself, so handling the same message twice asks for the same state, unlike
    // the toggles, which carry none.
    bool follow{};
    bool operator==(const HomeSetDrumsFollow&) const = default;
  };
  struct HomeSetTonic {  // 91
    std::size_t pitch_class{};
    bool operator==(const HomeSetTonic&) const = default;
  };
  struct HomeSetMinor {  // 92
    bool minor{};
    bool operator==(const HomeSetMinor&) const = default;
  };
  struct HomeSetProgression {  // 93
    std::size_t preset{};
    bool operator==(const HomeSetProgression&) const = default;
  };
  struct HomeBuildChords {  // 94
    bool operator==(const HomeBuildChords&) const = default;
  };
  struct GenesisOpen {  // 95
    bool operator==(const GenesisOpen&) const = default;
  };
  struct GenesisClose {  // 96
    bool operator==(const GenesisClose&) const = default;
  };
  struct GenesisSubmit {  // 97
    bool operator==(const GenesisSubmit&) const = default;
  };
  struct GenesisToggleLlm {  // 98
    bool operator==(const GenesisToggleLlm&) const = default;
  };
  struct LlmNextBackend {  // 99
    bool operator==(const LlmNextBackend&) const = default;
  };
  struct LlmNextModel {  // 100
    bool operator==(const LlmNextModel&) const = default;
  };
  struct ImportWav {  // 101
    // An owned path, so it outlives the drop event it came from. `==` compares the paths as
    // written and does not look at the files, so two spellings of one file can differ.
    std::filesystem::path path;
    bool operator==(const ImportWav&) const = default;
  };
  struct WavImportOpen {  // 102
    bool operator==(const WavImportOpen&) const = default;
  };
  struct WavImportClose {  // 103
    bool operator==(const WavImportClose&) const = default;
  };
  struct WavImportKey {  // 104
    KeyEvent key;
    bool operator==(const WavImportKey&) const = default;
  };
  struct WavImportInput {  // 105
    text_input::TextInputEvent event;
    bool operator==(const WavImportInput&) const = default;
  };
  struct WavImportSubmit {  // 106
    bool operator==(const WavImportSubmit&) const = default;
  };
  struct GenesisBriefReady {  // 107
    // Unlike the other results of language-model jobs, this one carries no project index, so there
    // is nothing to check against the active project.
    korin_genesis::Brief brief;
    bool operator==(const GenesisBriefReady&) const = default;
  };
  struct LlmChunk {  // 108
    // One streamed piece, not the text so far. It is a `std::string` because the worker's callback
    // only has a view, which may be gone by the time the UI thread reads the message. Nothing here
    // says which request the piece belongs to.
    std::string text;
    bool operator==(const LlmChunk&) const = default;
  };
  struct GenesisKey {  // 109
    KeyEvent key;
    bool operator==(const GenesisKey&) const = default;
  };
  struct GenesisProseInput {  // 110
    text_input::TextInputEvent event;
    bool operator==(const GenesisProseInput&) const = default;
  };
  struct GenesisReseed {  // 111
    bool operator==(const GenesisReseed&) const = default;
  };
  struct GenesisSetScale {  // 112
    std::size_t scale{};
    bool operator==(const GenesisSetScale&) const = default;
  };
  struct GenesisSetStyle {  // 113
    std::size_t style{};
    bool operator==(const GenesisSetStyle&) const = default;
  };
  struct GenesisSetMood {  // 114
    std::size_t mood{};
    bool operator==(const GenesisSetMood&) const = default;
  };
  struct GenesisSetRoot {  // 115
    std::size_t pitch_class{};
    bool operator==(const GenesisSetRoot&) const = default;
  };
  struct GenesisBars {  // 116
    std::int32_t delta{};
    bool operator==(const GenesisBars&) const = default;
  };
  struct GenesisTempo {  // 117
    std::int32_t delta{};
    bool operator==(const GenesisTempo&) const = default;
  };
  struct GenesisTogglePart {  // 118
    std::size_t part{};
    bool operator==(const GenesisTogglePart&) const = default;
  };
  struct EscuchaOpen {  // 119
    bool operator==(const EscuchaOpen&) const = default;
  };
  struct EscuchaClose {  // 120
    bool operator==(const EscuchaClose&) const = default;
  };
  struct EscuchaBackdrop {  // 121
    bool operator==(const EscuchaBackdrop&) const = default;
  };
  struct EscuchaSetMode {  // 122
    std::size_t mode{};
    bool operator==(const EscuchaSetMode&) const = default;
  };
  struct EscuchaBars {  // 123
    std::int32_t delta{};
    bool operator==(const EscuchaBars&) const = default;
  };
  struct EscuchaReseed {  // 124
    bool operator==(const EscuchaReseed&) const = default;
  };
  struct EscuchaToggleLlm {  // 125
    bool operator==(const EscuchaToggleLlm&) const = default;
  };
  struct EscuchaRun {  // 126
    bool operator==(const EscuchaRun&) const = default;
  };
  // Posted by the `continuar_llm_job` worker. The continuation was computed from the seed material
  // the job owned, so it has to be checked with `project` before it lands in a score.
  struct EscuchaContinued {  // 127
    korin_escucha::Continuacion result;
    std::size_t project{};
    bool operator==(const EscuchaContinued&) const = default;
  };
  struct EscuchaDeduced {  // 128
    korin_escucha::Deduccion result;
    // The project at the time of the request: if it was 2 and project 0 is active on arrival,
    // `update::resultado_vigente` answers false.
    std::size_t project{};
    bool operator==(const EscuchaDeduced&) const = default;
  };
  struct Quit {  // 129
    bool operator==(const Quit&) const = default;
  };
  // The waveform peaks of `source` (the track `track` held at voice edit `edit`, at the
  // score's tempo `tempo_bpm`), computed off the UI thread.
  struct VoicePeaksReady {  // 130
    // An index taken when the computation began. Together with `edit`, `source` and `tempo_bpm` it
    // records the inputs of the peaks, which lets a receiver tell whether they still match the
    // model.
    std::size_t track{};
    std::uint64_t edit{};
    // A full copy of the track, so the worker never reads the model. Copying or comparing this
    // message walks the track and the peaks; move it where possible.
    korin_core::Track source;
    float tempo_bpm{};
    std::vector<float> peaks;
    bool operator==(const VoicePeaksReady&) const = default;
  };

  // The records in their numbering order.
  using Records = detail::Records<
      Acordes, ToggleAcordes, PlayToggle, PlayCountIn, SeekPlay, Tick, Edit, ToggleMetronome,
      ToggleLoop, CycleSnap, Undo, Redo, PasteAtPlayhead, TrackProgramStep, AnchorVolume, AnchorPan,
      Save, ExportMidi, ExportWav, RollPress, RollContextPress, RollDrag, PitchScroll, MenuOpen,
      MenuCommand, MenuNav, MenuActivate, MenuFrame, MenuClose, ContextMenuOpen, SidebarLeft,
      SidebarRight, SelectTrack, ShowOverview, TrackLaneWave, WavePress, WaveDrag, RecordToggle,
      RecordNoteOn, RecordNoteOff, RecordBackingToggle, RecordOctave, SelectProject, NewProject,
      SealVersion, RestoreVersion, ToggleVersionsSection, ToggleTracksSection, ToastExpire,
      VoiceRecordToggle, VoicePitch, VoiceFormant, InstrumentPreset, SectionRibbonPress,
      SectionRibbonDrag, SectionEditOpen, SectionEditClose, SectionEditKey, SectionEditInput,
      SectionEditRename, SectionEditDelete, SectionEditAdd, InstrOpen, InstrClose, InstrKey,
      InstrProseInput, InstrToggleLlm, InstrReseed, InstrSubmit, InstrPatchReady, VoiceTune,
      VoiceRestoreOriginal, EstiloOpen, EstiloClose, EstiloBackdrop, EstiloSetStyle, EstiloSetMood,
      EstiloTempo, EstiloBars, EstiloToggleKeep, EstiloApply, GoHome, HomeChoose, HomeBack,
      HomeOpenRecent, HumRecordStart, HumBuild, HomeSetStyle, HomeSetMood, HomeBars,
      HomeSetDrumsFollow, HomeSetTonic, HomeSetMinor, HomeSetProgression, HomeBuildChords,
      GenesisOpen, GenesisClose, GenesisSubmit, GenesisToggleLlm, LlmNextBackend, LlmNextModel,
      ImportWav, WavImportOpen, WavImportClose, WavImportKey, WavImportInput, WavImportSubmit,
      GenesisBriefReady, LlmChunk, GenesisKey, GenesisProseInput, GenesisReseed, GenesisSetScale,
      GenesisSetStyle, GenesisSetMood, GenesisSetRoot, GenesisBars, GenesisTempo, GenesisTogglePart,
      EscuchaOpen, EscuchaClose, EscuchaBackdrop, EscuchaSetMode, EscuchaBars, EscuchaReseed,
      EscuchaToggleLlm, EscuchaRun, EscuchaContinued, EscuchaDeduced, Quit, VoicePeaksReady>;

  // Any record is a message.
  template <class V>
  requires(detail::index_in<V>(static_cast<Records*>(nullptr)) <
           detail::count(static_cast<Records*>(nullptr))) Msg(V v)
      : ops_(ops_of<V>()) {
    ::new (static_cast<void*>(storage_)) V(std::move(v));
  }

  // The five special members are written out because `storage_` is raw bytes. Defaulted ones would
  // duplicate the bytes of strings and vectors, leaving two messages owning the same memory, and
  // would never run a record's destructor.
  Msg(const Msg& other);
  // The promise not to throw rests on the table's `move` entry being `noexcept`, which `ops_of`
  // checks for each record kind.
  Msg(Msg&& other) noexcept;
  // The two sides may hold different kinds, so `ops_` and the record have to change together.
  // Copying can throw, and the destructor still relies on a live record matching `ops_`
  // afterwards.
  Msg& operator=(const Msg& other);
  Msg& operator=(Msg&& other) noexcept;
  ~Msg();

  // Messages of different kinds are unequal. The kinds have to be compared before the table's
  // `equal` is used, since that function casts both sides to one type.
  bool operator==(const Msg& other) const;

  // Reads the number through the table, so `ops_` must never be null.
  std::size_t index() const { return ops_->index; }

  // Null when the message holds another kind: for a `ToastExpire` message, `get_if<Msg::Tick>()`
  // compares 48 with 5 and fails. The pointer refers into the message, so it ends with it or with
  // the next assignment to it.
  template <class V>
  const V* get_if() const {
    // `std::launder` is needed because the record was created by placement new inside a byte
    // array; a cast pointer alone does not formally refer to that object.
    return index() == number<V>() ? std::launder(reinterpret_cast<const V*>(storage_)) : nullptr;
  }
  // The mutable form lets the update move a payload out, such as the peaks vector. The record
  // stays alive in its moved-from state and is still destroyed with the message.
  template <class V>
  V* get_if() {
    return index() == number<V>() ? std::launder(reinterpret_cast<V*>(storage_)) : nullptr;
  }

 private:
  // The same number as `index_of`, but asking for a type that is not a record stops the build here
  // instead of giving 131, which would merely never match.
  template <class V>
  static constexpr std::size_t number() {
    constexpr std::size_t n = detail::index_in<V>(static_cast<Records*>(nullptr));
    static_assert(n < detail::count(static_cast<Records*>(nullptr)), "not a record of Msg");
    return n;
  }

  // The table for `V`, instantiated when a source file builds a message from that record. A file
  // that only sends `Tick` pays for the table of `Tick` and for no other.
  template <class V>
  static const detail::MsgOps* ops_of() {
    // A move that could throw would leave an assignment half done.
    static_assert(std::is_nothrow_move_constructible_v<V>);
    // Static and constant, so it exists before any message does and outlives them all. The lambdas
    // capture nothing, which is what lets them convert to the plain function pointers of `MsgOps`.
    static constexpr detail::MsgOps ops{
        .index = number<V>(),
        .copy = [](void* to, const void* from) { ::new (to) V(*static_cast<const V*>(from)); },
        .move = [](void* to,
                   void* from) noexcept { ::new (to) V(std::move(*static_cast<V*>(from))); },
        .destroy = [](void* at) noexcept { static_cast<V*>(at)->~V(); },
        .equal =
            [](const void* a, const void* b) {
              // Nothing checks the types here; the caller has already established that both sides
              // hold a `V`.
              return *static_cast<const V*>(a) == *static_cast<const V*>(b);
            },
    };
    return &ops;
  }

  // Set before the record is constructed in `storage_`. No half-built message results, because the
  // constructor moves its argument in and that move cannot throw.
  const detail::MsgOps* ops_;
  // Room for any one record, inside the message and without a heap allocation of its own. Each
  // message has the size of the largest record, even an empty `Tick`, so a big new payload makes
  // all of them grow. Bytes beyond the live record are indeterminate: never compare or hash a
  // message by its bytes.
  alignas(detail::max_align(static_cast<Records*>(nullptr)))
      std::byte storage_[detail::max_size(static_cast<Records*>(nullptr))];
};

// 131, so valid numbers run from 0 to 130. `index_of` returns this same value for a type that is
// not a record, without an error.
inline constexpr std::size_t kVariantCount = detail::count(static_cast<Msg::Records*>(nullptr));

// The number of a variant's record.
template <class V>
inline constexpr std::size_t index_of = detail::index_in<V>(static_cast<Msg::Records*>(nullptr));

// The variant's name for a number ("Tick" for 5); "?" past the last.
std::string_view variant_name(std::size_t index);

// Constructors handed to widgets: plain stateless functions from the widget's own value.
namespace ctor {

// Turns a widget's value into a message. As a template over the record it needs no captured state,
// so its address is an ordinary function pointer.
template <class V, class Arg>
Msg wrap(Arg value) {
  // Brace initialisation fills the first field, so this suits records with a single one: for
  // `ToastExpire`, the value 3 gives index 48 with id 3. Braces also refuse narrowing, so `Arg`
  // must fit the field's type.
  return Msg(V{std::move(value)});
}

// A pointer named after its record: `ctor::SidebarLeft` is a value to pass on, `Msg::SidebarLeft`
// is a type. Its signature is the one `keys::SidebarCtor` asks for.
inline constexpr Msg (*SidebarLeft)(rag_sidebar::RagSidebarMsg) =
    &wrap<Msg::SidebarLeft, rag_sidebar::RagSidebarMsg>;
inline constexpr Msg (*SidebarRight)(rag_sidebar::RagSidebarMsg) =
    &wrap<Msg::SidebarRight, rag_sidebar::RagSidebarMsg>;
// Takes the optional itself, so a widget can also report that no menu is meant; it is the open
// callback in `menus::menubar_spec`.
inline constexpr Msg (*MenuOpen)(std::optional<std::size_t>) =
    &wrap<Msg::MenuOpen, std::optional<std::size_t>>;
// The four text-field wrappers share one signature, so handing a field the wrong one compiles and
// sends its edits to another dialog.
inline constexpr Msg (*SectionEditInput)(text_input::TextInputEvent) =
    &wrap<Msg::SectionEditInput, text_input::TextInputEvent>;
inline constexpr Msg (*InstrProseInput)(text_input::TextInputEvent) =
    &wrap<Msg::InstrProseInput, text_input::TextInputEvent>;
inline constexpr Msg (*GenesisProseInput)(text_input::TextInputEvent) =
    &wrap<Msg::GenesisProseInput, text_input::TextInputEvent>;
inline constexpr Msg (*WavImportInput)(text_input::TextInputEvent) =
    &wrap<Msg::WavImportInput, text_input::TextInputEvent>;
// This pointer and the next four all take a `std::size_t`, so the compiler cannot notice when one
// is passed in place of another.
inline constexpr Msg (*GenesisSetRoot)(std::size_t) = &wrap<Msg::GenesisSetRoot, std::size_t>;
inline constexpr Msg (*GenesisSetScale)(std::size_t) = &wrap<Msg::GenesisSetScale, std::size_t>;
inline constexpr Msg (*GenesisSetStyle)(std::size_t) = &wrap<Msg::GenesisSetStyle, std::size_t>;
inline constexpr Msg (*GenesisSetMood)(std::size_t) = &wrap<Msg::GenesisSetMood, std::size_t>;
inline constexpr Msg (*EscuchaSetMode)(std::size_t) = &wrap<Msg::EscuchaSetMode, std::size_t>;
// Takes the toast's 64-bit id, not a position in the stack, which may have changed by the time it
// expires.
inline constexpr Msg (*ToastExpire)(std::uint64_t) = &wrap<Msg::ToastExpire, std::uint64_t>;

}  // namespace ctor

}  // namespace msg

}  // namespace korin_app_vistral
