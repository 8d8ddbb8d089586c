// Every message id that korin asks the catalogs for, listed once: korin's code names its texts
// through these constants, and the catalog tests check that each resolves. The catalogs also
// hold korin ids that no screen asks for (the karaoke texts, "korin-organ"); they are not here.
#pragma once

#include <array>
#include <string_view>

namespace loqen_localize::korin_ids {

// Start wizard
inline constexpr std::string_view last_understood = "korin-last-understood";
// Each constant is its id without the "korin-" prefix and with underscores for hyphens. The
// compiler catches a misspelt constant but not a misspelt literal: the lookup then finds no
// message and returns the id itself, which would appear on screen.
inline constexpr std::string_view wiz_build = "korin-wiz-build";
// This id and the one ending in "-help" are independent messages. Lookup uses the whole id in the
// current locale, with no fallback to a shorter id or to another locale, so each catalog needs
// both.
inline constexpr std::string_view wiz_chords = "korin-wiz-chords";
inline constexpr std::string_view wiz_chords_help = "korin-wiz-chords-help";
inline constexpr std::string_view wiz_continue_last = "korin-wiz-continue-last";
inline constexpr std::string_view wiz_five_ways = "korin-wiz-five-ways";
inline constexpr std::string_view wiz_how_start = "korin-wiz-how-start";
inline constexpr std::string_view wiz_hum = "korin-wiz-hum";
inline constexpr std::string_view wiz_hum_help = "korin-wiz-hum-help";
// Separate from mood further down, so the two texts can be worded differently.
inline constexpr std::string_view wiz_mood = "korin-wiz-mood";
inline constexpr std::string_view wiz_style = "korin-wiz-style";
// Closes the first group, entries 0 to 11 of the array at the end; bar follows as entry 12. The
// views point at string literals, which live as long as the program, so they can be stored or
// copied freely.
inline constexpr std::string_view wiz_tonic = "korin-wiz-tonic";

// Chord screen (korin-drums also labels a choice of the start wizard)
inline constexpr std::string_view bar = "korin-bar";
inline constexpr std::string_view borrowed = "korin-borrowed";
inline constexpr std::string_view circle = "korin-circle";
// One message serves two places, so a change of its text in a catalog shows in both and has to fit
// both.
inline constexpr std::string_view drums = "korin-drums";
inline constexpr std::string_view empty_slot = "korin-empty-slot";
// The array at the end names the constants instead of repeating the literals. Changing a literal
// here therefore updates the array too, while renaming a constant stops the build until its entry
// there is renamed.
inline constexpr std::string_view factory = "korin-factory";
inline constexpr std::string_view from_song = "korin-from-song";
inline constexpr std::string_view inversion = "korin-inversion";
inline constexpr std::string_view make_mine = "korin-make-mine";
inline constexpr std::string_view mine = "korin-mine";
// Not interchangeable with no_chords_yet, which belongs to the refusals and has its own id.
inline constexpr std::string_view no_chords = "korin-no-chords";
inline constexpr std::string_view outside_key = "korin-outside-key";
inline constexpr std::string_view tape_empty = "korin-tape-empty";
inline constexpr std::string_view to_piano_roll = "korin-to-piano-roll";
// Nothing ties a constant to the array except its entry there. One declared here but left out of
// the array still compiles and works in lookups, but a check that walks the array passes over it.
inline constexpr std::string_view with_sevenths = "korin-with-sevenths";

// Generation, style and instrument dialogs
inline constexpr std::string_view another_variant = "korin-another-variant";
inline constexpr std::string_view genesis_ph = "korin-genesis-ph";
// Distinct from genesis in the toolbar group, which has an id of its own.
inline constexpr std::string_view genesis_title = "korin-genesis-title";
inline constexpr std::string_view harmony = "korin-harmony";
inline constexpr std::string_view ia_instrument = "korin-ia-instrument";
inline constexpr std::string_view ia_instrument_ph = "korin-ia-instrument-ph";
inline constexpr std::string_view keep = "korin-keep";
// Short names such as melody, mood and root are easily hidden by a local variable of the same
// name; writing korin_ids:: before them keeps the meaning plain.
inline constexpr std::string_view melody = "korin-melody";
inline constexpr std::string_view mood = "korin-mood";
inline constexpr std::string_view root = "korin-root";

// Toolbar, right dock and application menu
inline constexpr std::string_view anchor_point = "korin-anchor-point";
inline constexpr std::string_view chords_rhythms = "korin-chords-rhythms";
inline constexpr std::string_view clear_automation = "korin-clear-automation";
inline constexpr std::string_view delete_selection = "korin-delete-selection";
inline constexpr std::string_view delete_track = "korin-delete-track";
inline constexpr std::string_view describe_sound = "korin-describe-sound";
inline constexpr std::string_view drag_dots = "korin-drag-dots";
inline constexpr std::string_view genesis = "korin-genesis";
inline constexpr std::string_view metronome = "korin-metronome";
inline constexpr std::string_view new_track = "korin-new-track";
// A second message beside new_track, so a catalog that translates one of them still lacks the
// other.
inline constexpr std::string_view new_track_item = "korin-new-track-item";
inline constexpr std::string_view no_sf2 = "korin-no-sf2";
inline constexpr std::string_view open_wav = "korin-open-wav";
inline constexpr std::string_view play_countin = "korin-play-countin";
// Each group is sorted by name, with the underscore before the letters, which is why play_countin
// comes ahead of playback. A new constant goes in its sorted place here and in the same place in
// the array.
inline constexpr std::string_view playback = "korin-playback";
inline constexpr std::string_view sf2_hint = "korin-sf2-hint";
inline constexpr std::string_view snap_edit = "korin-snap-edit";
inline constexpr std::string_view snap_key = "korin-snap-key";
inline constexpr std::string_view to_original = "korin-to-original";
// Override files replace messages by id. After an id is changed in the code and the catalogs, an
// override still written for the old id no longer affects the text shown.
inline constexpr std::string_view warm_pad = "korin-warm-pad";

// Piano-roll overlays: note context menu, listening, section and program dialogs
inline constexpr std::string_view add_ia_tracks = "korin-add-ia-tracks";
inline constexpr std::string_view after = "korin-after";
inline constexpr std::string_view deduce_chords = "korin-deduce-chords";
// The 2 is part of the id, not a count or an argument. It names a second message, which has to
// exist in the catalogs next to the one without it.
inline constexpr std::string_view deduce_chords_2 = "korin-deduce-chords-2";
inline constexpr std::string_view follow_thread = "korin-follow-thread";
inline constexpr std::string_view paste_playhead = "korin-paste-playhead";
// The ending is likewise literal text in the id. A constant says nothing about the arguments its
// message takes; if the message has any, the caller passes them through t_args or t_n under the
// names used in the catalog.
inline constexpr std::string_view section_n = "korin-section-n";
inline constexpr std::string_view selection = "korin-selection";

// Arrangement overview, project sidebar and waveform editor
inline constexpr std::string_view add_first_track = "korin-add-first-track";
inline constexpr std::string_view no_matching_versions = "korin-no-matching-versions";
inline constexpr std::string_view no_selection_whole_track = "korin-no-selection-whole-track";
inline constexpr std::string_view no_tracks = "korin-no-tracks";
inline constexpr std::string_view no_versions = "korin-no-versions";
inline constexpr std::string_view open_new_project = "korin-open-new-project";
inline constexpr std::string_view save_version = "korin-save-version";
// Last of its group, entry 72 of the array; the status texts begin at 73.
inline constexpr std::string_view track_hint = "korin-track-hint";

// Status line, toasts and new names: progress and results
inline constexpr std::string_view audio_ready = "korin-audio-ready";
inline constexpr std::string_view continuation = "korin-continuation";
inline constexpr std::string_view deciphering_ia = "korin-deciphering-ia";
inline constexpr std::string_view generating_ia = "korin-generating-ia";
inline constexpr std::string_view generating_instrument = "korin-generating-instrument";
inline constexpr std::string_view how_to_start = "korin-how-to-start";
inline constexpr std::string_view listening_ia = "korin-listening-ia";
inline constexpr std::string_view melody_ia = "korin-melody-ia";
inline constexpr std::string_view new_project = "korin-new-project";
// Sorted ahead of recording by the same underscore rule.
inline constexpr std::string_view rec_stopped = "korin-rec-stopped";
inline constexpr std::string_view recording = "korin-recording";
inline constexpr std::string_view section = "korin-section";
// The section results have one full id each. Joining "korin-section" with an ending at run time
// would produce an id that neither the compiler nor the array could vouch for.
inline constexpr std::string_view section_added = "korin-section-added";
inline constexpr std::string_view section_deleted = "korin-section-deleted";
inline constexpr std::string_view section_moved = "korin-section-moved";
inline constexpr std::string_view section_renamed = "korin-section-renamed";
inline constexpr std::string_view sing_anything = "korin-sing-anything";
inline constexpr std::string_view version_n = "korin-version-n";
inline constexpr std::string_view version_restored = "korin-version-restored";
inline constexpr std::string_view version_sealed = "korin-version-sealed";
inline constexpr std::string_view voice_tuned_hard = "korin-voice-tuned-hard";
inline constexpr std::string_view wav_exported = "korin-wav-exported";
// Ends the progress and result texts at entry 95. The refusals start at 96, so a message that
// changes from one sort to the other moves in both lists.
inline constexpr std::string_view your_hum = "korin-your-hum";

// Status line and toasts: refusals and failures
inline constexpr std::string_view empty_track = "korin-empty-track";
inline constexpr std::string_view no_active_track = "korin-no-active-track";
inline constexpr std::string_view no_audio = "korin-no-audio";
inline constexpr std::string_view no_changes = "korin-no-changes";
inline constexpr std::string_view no_chords_yet = "korin-no-chords-yet";
inline constexpr std::string_view no_melody = "korin-no-melody";
inline constexpr std::string_view no_mic = "korin-no-mic";
inline constexpr std::string_view no_pitch = "korin-no-pitch";
// The narrower of two ids that start alike; no_sf2 in the toolbar group is a different message.
inline constexpr std::string_view no_sf2_program = "korin-no-sf2-program";
inline constexpr std::string_view no_voice_captured = "korin-no-voice-captured";
inline constexpr std::string_view nothing_to_continue = "korin-nothing-to-continue";
// Its counterpart undo_empty stands at the end of the group because of the sorting, so an edit
// meant for the pair has to touch both places.
inline constexpr std::string_view redo_empty = "korin-redo-empty";
inline constexpr std::string_view result_dropped = "korin-result-dropped";
inline constexpr std::string_view save_chords_failed = "korin-save-chords-failed";
inline constexpr std::string_view save_project_failed = "korin-save-project-failed";
inline constexpr std::string_view track_no_melody = "korin-track-no-melody";
inline constexpr std::string_view track_no_voice = "korin-track-no-voice";
inline constexpr std::string_view undo_empty = "korin-undo-empty";
inline constexpr std::string_view wav_empty_path = "korin-wav-empty-path";
inline constexpr std::string_view wav_import_failed = "korin-wav-import-failed";

// Application library: load errors of score files and audio clips
inline constexpr std::string_view bad_json = "korin-bad-json";
// These few are load errors and not screen labels, but they resolve through the same catalogs and
// count in the same array, as entries 116 to 120.
inline constexpr std::string_view no_data_chunk = "korin-no-data-chunk";
inline constexpr std::string_view not_wav = "korin-not-wav";
inline constexpr std::string_view read_failed = "korin-read-failed";
// Entry 120, the last. Adding a constant also means adding its entry below and raising the array
// size from 121. An entry too many fails to compile, but a size that is too large compiles and
// leaves an empty view at the end, which a walk over the array would then look up as an id.
inline constexpr std::string_view wav_unsupported = "korin-wav-unsupported";

// All of the above, in the order listed.
inline constexpr std::array<std::string_view, 121> all = {
    last_understood,
    wiz_build,
    wiz_chords,
    wiz_chords_help,
    wiz_continue_last,
    wiz_five_ways,
    wiz_how_start,
    wiz_hum,
    wiz_hum_help,
    wiz_mood,
    wiz_style,
    wiz_tonic,
    bar,
    borrowed,
    circle,
    drums,
    empty_slot,
    factory,
    from_song,
    inversion,
    make_mine,
    mine,
    no_chords,
    outside_key,
    tape_empty,
    to_piano_roll,
    with_sevenths,
    another_variant,
    genesis_ph,
    genesis_title,
    harmony,
    ia_instrument,
    ia_instrument_ph,
    keep,
    melody,
    mood,
    root,
    anchor_point,
    chords_rhythms,
    clear_automation,
    delete_selection,
    delete_track,
    describe_sound,
    drag_dots,
    genesis,
    metronome,
    new_track,
    new_track_item,
    no_sf2,
    open_wav,
    play_countin,
    playback,
    sf2_hint,
    snap_edit,
    snap_key,
    to_original,
    warm_pad,
    add_ia_tracks,
    after,
    deduce_chords,
    deduce_chords_2,
    follow_thread,
    paste_playhead,
    section_n,
    selection,
    add_first_track,
    no_matching_versions,
    no_selection_whole_track,
    no_tracks,
    no_versions,
    open_new_project,
    save_version,
    track_hint,
    audio_ready,
    continuation,
    deciphering_ia,
    generating_ia,
    generating_instrument,
    how_to_start,
    listening_ia,
    melody_ia,
    new_project,
    rec_stopped,
    recording,
    section,
    section_added,
    section_deleted,
    section_moved,
    section_renamed,
    sing_anything,
    version_n,
    version_restored,
    version_sealed,
    voice_tuned_hard,
    wav_exported,
    your_hum,
    empty_track,
    no_active_track,
    no_audio,
    no_changes,
    no_chords_yet,
    no_melody,
    no_mic,
    no_pitch,
    no_sf2_program,
    no_voice_captured,
    nothing_to_continue,
    redo_empty,
    result_dropped,
    save_chords_failed,
    save_project_failed,
    track_no_melody,
    track_no_voice,
    undo_empty,
    wav_empty_path,
    wav_import_failed,
    bad_json,
    no_data_chunk,
    not_wav,
    read_failed,
    wav_unsupported,
};

}  // namespace loqen_localize::korin_ids
