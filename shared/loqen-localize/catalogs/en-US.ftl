# en-US catalog (English, United States): the texts shared by the suite's applications.
# Ids and variables are those of the es-PE catalog, which states the conventions.

# === Generic actions ===

save = Save
load = Load
open = Open
close = Close
cancel = Cancel
confirm = OK
yes = Yes
no = No
delete = Delete
edit = Edit
new = New

# === Playback states ===

play = Play
pause = Pause
resume = Resume
stop = Stop

# === Menu titles ===

file = File
view = View
profiles = Profiles
help = Help
settings = Settings
exit = Exit

# === Common window chrome ===

search = Search
language = Language
undo = Undo
redo = Redo
cut = Cut
copy = Copy
paste = Paste
select-all = Select all
open-dots = Open…
save-as = Save as…
close-tab = Close tab
find-in-file = Find in file
find-in-project = Find in project
symbols = Symbols
goto-definition = Go to definition
terminal = Terminal
command-palette = Command palette
minimap = Minimap
cycle-theme = Cycle theme
editing = Editing
about = About
refresh = Refresh
reconnect = Reconnect

# === Message levels ===

info = Info
warning = Warning
error = Error
success = Done

# === Interpolation samples ===

welcome-user = Welcome, { $name }.
items-count = { $count } items.

# korin's messages, sorted by id.

korin-add-first-track = Add the first one with “+ new track” below.
korin-add-ia-tracks = Adds “Melody (AI)” and “Chords (AI)” tracks after the fragment.
korin-after = + after
korin-anchor-point = Anchor point (to playhead/selection)
korin-another-variant = Another variant
korin-audio-ready = audio ready · { $hz } Hz / { $ch } ch
korin-bad-json = Invalid JSON: { $err }
korin-bar = bar
korin-borrowed = Borrowed
korin-chords-rhythms = Chords and rhythms
korin-circle = circle
korin-clear-automation = Clear automation
korin-continuation = continuation · { $n } new notes
korin-deciphering-ia = deciphering with AI…
korin-deduce-chords = Deduces chords + a rhythm loop from the piece and adds
korin-deduce-chords-2 = “Chords” (pads) and “Drums” tracks with the loop.
korin-delete-selection = Delete selection
korin-delete-track = Delete active track
korin-describe-sound = ✨ describe a sound…
korin-drag-dots = (drag the dots on the grid to edit)
korin-drums = drums
korin-empty-slot = + empty
korin-empty-track = track “{ $nombre }” (empty)
korin-factory = factory
korin-follow-thread = Follow the thread
korin-from-song = the song's
korin-generating-ia = generating with AI…
korin-generating-instrument = generating instrument with AI…
korin-genesis = genesis
korin-genesis-ph = describe the piece: “sad ballad in A minor”, “dark techno for dancing”…
korin-genesis-title = Genesis — compose with AI
korin-harmony = harmony
korin-how-to-start = how do we start?
korin-ia-instrument = AI instrument — describe the sound
korin-ia-instrument-ph = describe the timbre: “warm dark pad”, “deep sub bass”, “bright lead”…
korin-inversion = inversion
korin-karaoke-autotune = auto-tune: { $pct } %
korin-karaoke-cannot-open = cannot open { $ruta }: { $e }
korin-karaoke-cannot-write = could not write: { $e }
korin-karaoke-centered = well centered
korin-karaoke-flat-by = you're { $cents } cents flat
korin-karaoke-keys = Space sing · V { $voz } · A/Z tune { $pct }% · Enter listen · S save
korin-karaoke-latency-unmeasured = latency NOT measured (headphones?) — the voice may drift
korin-karaoke-listening = listening to the take
korin-karaoke-mono = the backing track is mono: there is no center to cancel
korin-karaoke-no-audio-device = no audio device
korin-karaoke-no-audio-device-long = no audio device: the lyrics show, but nothing plays
korin-karaoke-no-mic = no microphone: { $e }
korin-karaoke-no-take = there is no take to save yet
korin-karaoke-nothing-sung = you haven't sung anything yet
korin-karaoke-pitch-again = again
korin-karaoke-pitch-great = very good
korin-karaoke-pitch-ok = doing fine
korin-karaoke-pitch-perfect = spot on
korin-karaoke-pitch-silent = you could barely be heard
korin-karaoke-pitch-weak = weak
korin-karaoke-ready = ready — Space to sing
korin-karaoke-sharp-by = you're { $cents } cents sharp
korin-karaoke-track-guide = backing with voice (guide)
korin-karaoke-track-instrumental = backing without voice
korin-karaoke-with-voice = with voice
korin-karaoke-without-voice = without voice
korin-keep = Keep
korin-last-understood = Last thing I understood: { $entendido }
korin-listening-ia = listening with AI…
korin-make-mine = make it mine
korin-melody = melody
korin-melody-ia = Melody (AI)
korin-metronome = Metronome
korin-mine = mine
korin-mood = Mood
korin-new-project = new project “{ $nombre }”
korin-new-track = + new track
korin-new-track-item = New track
korin-no-active-track = no active track
korin-no-audio = no audio: { $err } — check the output device
korin-no-changes = no changes since the last version
korin-no-chords = no chords
korin-no-chords-yet = no chords to play yet
korin-no-data-chunk = no data chunk
korin-no-matching-versions = no matching versions
korin-no-melody = no recognizable melody
korin-no-mic = no microphone: { $err }
korin-no-pitch = I found no pitch in the hum ({ $secs }s) — keeping your voice as a track
korin-no-selection-whole-track = no selection — ops apply to the whole track (drag over the wave)
korin-no-sf2 = no SF2 loaded — oscillator synthesis
korin-no-sf2-program = no SF2 — program does not apply
korin-no-tracks = Project without tracks
korin-no-versions = no versions — “save version” seals the first one
korin-no-voice-captured = voice: no audio was captured
korin-not-wav = not a WAV
korin-nothing-to-continue = Nothing to continue on the active track
korin-open-new-project = Open new project
korin-open-wav = open wav
korin-organ = organ
korin-outside-key = chords from outside the key that still sound right — one click drops them on the tape
korin-paste-playhead = Paste at playhead
korin-play-countin = Play with count-in
korin-playback = Playback
korin-read-failed = could not read: { $err }
korin-rec-stopped = recording stopped · { $n } notes
korin-recording = ● recording — play on the keyboard (z s x d c v…)
korin-redo-empty = nothing to redo
korin-result-dropped = result dropped: the active project changed
korin-root = Root
korin-save-chords-failed = error saving the chord song: { $err }
korin-save-project-failed = error saving project: { $err }
korin-save-version = ＋ save version
korin-section = section
korin-section-added = section added
korin-section-deleted = section “{ $nombre }” deleted
korin-section-moved = section boundary moved
korin-section-n = Section { $n }
korin-section-renamed = section renamed: { $nombre }
korin-selection = selection
korin-sf2-hint = (KORIN_SF2=<soundfont> for GM timbres)
korin-sing-anything = sing whatever you like… (mic { $sr } Hz)
korin-snap-edit = Edit snap
korin-snap-key = Snap to key
korin-tape-empty = the tape is empty — play a chord from above
korin-to-original = back to the original
korin-to-piano-roll = to the piano roll
korin-track-hint = view · mute · name = open
korin-track-no-melody = the active track has no melody or hum
korin-track-no-voice = the active track has no voice
korin-undo-empty = nothing to undo
korin-version-n = version { $n }
korin-version-restored = version restored
korin-version-sealed = version { $n } sealed
korin-voice-tuned-hard = voice tuned · hard (instant snap)
korin-warm-pad = Warm pad
korin-wav-empty-path = import WAV: empty path
korin-wav-exported = WAV exported · { $nombre } ({ $secs }s)
korin-wav-import-failed = could not import the WAV: { $err }
korin-wav-unsupported = unsupported WAV format (expected f32 or PCM16)
korin-with-sevenths = with sevenths
korin-wiz-build = Done — build the song
korin-wiz-chords = Start with the chords
korin-wiz-chords-help = Pick the key and a well-known progression. It starts looping with a strum, and from there you can change the chords or the rhythm, or add a melody.
korin-wiz-continue-last = or pick up where you left off
korin-wiz-five-ways = Five ways to start a song. They all end in the same place: the piece open, editable note by note.
korin-wiz-how-start = How do we start?
korin-wiz-hum = Hum an idea
korin-wiz-hum-help = Sing or whistle a few bars — “la la la” is enough. When you stop, korin transcribes what you sang, finds its key and pulse, harmonizes it and builds the song around it. Your voice stays as one more track.
korin-wiz-mood = mood
korin-wiz-style = of the style
korin-wiz-tonic = tonic
korin-your-hum = your hum · { $secs }s · muted, so it doesn't cover the arrangement
