/*
 * Gives Msg its value behaviour: the held variant lives in storage_, and ops_ points to the
 * operations that know its real type. Copying, moving, destroying and comparing all go through
 * that table, so the two members must always describe the same variant. A separate list of names
 * maps a variant's index to readable text.
 */
#include "korin_app_vistral/msg.hpp"

#include <array>

namespace korin_app_vistral::msg {

// If the copy operation throws, the constructor has not finished, so the destructor does not run
// on storage that holds no value.
Msg::Msg(const Msg& other) : ops_(other.ops_) {
  ops_->copy(storage_, other.storage_);
}

// The source keeps its ops_, and its destructor will still call destroy on its storage. The move
// operation must therefore leave something there that destroy can accept.
Msg::Msg(Msg&& other) noexcept : ops_(other.ops_) {
  ops_->move(storage_, other.storage_);
}

Msg& Msg::operator=(const Msg& other) {
  if (this == &other) return *this;
  // Copied aside first: a copy that throws leaves this message as it was.
  Msg copy(other);
  // Hands over to the move assignment, so the replacement of the old value is written in one place
  // only.
  return *this = std::move(copy);
}

Msg& Msg::operator=(Msg&& other) noexcept {
  // Without this test a self-move would destroy the value and then read from it.
  if (this == &other) return *this;
  // The old value must be destroyed before ops_ changes, because only the old table knows its
  // type. Between this line and the move the storage holds no value, so the move must not fail.
  ops_->destroy(storage_);
  ops_ = other.ops_;
  ops_->move(storage_, other.storage_);
  return *this;
}

Msg::~Msg() {
  ops_->destroy(storage_);
}

bool Msg::operator==(const Msg& other) const {
  // The index is compared first because equal reads both storages as the same type; for different
  // variants it must not be reached.
  return ops_->index == other.ops_->index && ops_->equal(storage_, other.storage_);
}

namespace {

// Names are found by position, so the order must match the variant indices. An extra name does not
// compile, but a missing one would leave an empty name at the end, and one left out in the middle
// shifts all that follow.
constexpr std::array<std::string_view, kVariantCount> kNames{
    "Acordes",
    "ToggleAcordes",
    "PlayToggle",
    "PlayCountIn",
    "SeekPlay",
    "Tick",
    "Edit",
    "ToggleMetronome",
    "ToggleLoop",
    "CycleSnap",
    "Undo",
    "Redo",
    "PasteAtPlayhead",
    "TrackProgramStep",
    "AnchorVolume",
    "AnchorPan",
    "Save",
    "ExportMidi",
    "ExportWav",
    "RollPress",
    "RollContextPress",
    "RollDrag",
    "PitchScroll",
    "MenuOpen",
    "MenuCommand",
    "MenuNav",
    "MenuActivate",
    "MenuFrame",
    "MenuClose",
    "ContextMenuOpen",
    "SidebarLeft",
    "SidebarRight",
    "SelectTrack",
    "ShowOverview",
    "TrackLaneWave",
    "WavePress",
    "WaveDrag",
    "RecordToggle",
    "RecordNoteOn",
    "RecordNoteOff",
    "RecordBackingToggle",
    "RecordOctave",
    "SelectProject",
    "NewProject",
    "SealVersion",
    "RestoreVersion",
    "ToggleVersionsSection",
    "ToggleTracksSection",
    "ToastExpire",
    "VoiceRecordToggle",
    "VoicePitch",
    "VoiceFormant",
    "InstrumentPreset",
    "SectionRibbonPress",
    "SectionRibbonDrag",
    "SectionEditOpen",
    "SectionEditClose",
    "SectionEditKey",
    "SectionEditInput",
    "SectionEditRename",
    "SectionEditDelete",
    "SectionEditAdd",
    "InstrOpen",
    "InstrClose",
    "InstrKey",
    "InstrProseInput",
    "InstrToggleLlm",
    "InstrReseed",
    "InstrSubmit",
    "InstrPatchReady",
    "VoiceTune",
    "VoiceRestoreOriginal",
    "EstiloOpen",
    "EstiloClose",
    "EstiloBackdrop",
    "EstiloSetStyle",
    "EstiloSetMood",
    "EstiloTempo",
    "EstiloBars",
    "EstiloToggleKeep",
    "EstiloApply",
    "GoHome",
    "HomeChoose",
    "HomeBack",
    "HomeOpenRecent",
    "HumRecordStart",
    "HumBuild",
    "HomeSetStyle",
    "HomeSetMood",
    "HomeBars",
    "HomeSetDrumsFollow",
    "HomeSetTonic",
    "HomeSetMinor",
    "HomeSetProgression",
    "HomeBuildChords",
    "GenesisOpen",
    "GenesisClose",
    "GenesisSubmit",
    "GenesisToggleLlm",
    "LlmNextBackend",
    "LlmNextModel",
    "ImportWav",
    "WavImportOpen",
    "WavImportClose",
    "WavImportKey",
    "WavImportInput",
    "WavImportSubmit",
    "GenesisBriefReady",
    "LlmChunk",
    "GenesisKey",
    "GenesisProseInput",
    "GenesisReseed",
    "GenesisSetScale",
    "GenesisSetStyle",
    "GenesisSetMood",
    "GenesisSetRoot",
    "GenesisBars",
    "GenesisTempo",
    "GenesisTogglePart",
    "EscuchaOpen",
    "EscuchaClose",
    "EscuchaBackdrop",
    "EscuchaSetMode",
    "EscuchaBars",
    "EscuchaReseed",
    "EscuchaToggleLlm",
    "EscuchaRun",
    "EscuchaContinued",
    "EscuchaDeduced",
    "Quit",
    "VoicePeaksReady",
};

}  // namespace

std::string_view variant_name(std::size_t index) {
  // Index 0 gives "Acordes"; an index of kVariantCount or more gives "?" instead of reading past
  // the array.
  return index < kNames.size() ? kNames[index] : std::string_view("?");
}

}  // namespace korin_app_vistral::msg
