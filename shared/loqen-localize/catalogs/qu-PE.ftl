# Catálogo qu-PE (runasimi, Qusqu-Qullaw): punto de partida.
# Kay qillqakunaqa ñawpaq rurasqallam: runasimi rimaqmi allichanan, sut'inchanan ima.
# Este catálogo es un punto de partida: una persona que hable quechua debe revisarlo y
# corregirlo. Los ids y las variables son los del catálogo es-PE.

# === Tukuypaq ruraykuna ===

save = Waqaychay
load = Apamuy
open = Kichay
close = Wisq'ay
cancel = Saqiy
confirm = Allinmi
yes = Arí
no = Manam
delete = Qulluy
edit = Allichay
new = Musuq

# === Uyarichiypa kayninkuna ===

play = Uyarichiy
pause = Samachiy
resume = Hukmanta qallariy
stop = Sayachiy

# === Menú sutikuna ===

file = Qillqa
view = Qhaway
profiles = Rikch'aykuna
help = Yanapay
settings = Allichana
exit = Lluqsiy

# === Tukuy ventanakunapa kaqnin ===

search = Maskay
language = Simi
undo = Kutichiy
redo = Hukmanta ruray
cut = Kuchuy
copy = Iskaychay
paste = K'askachiy
select-all = Tukuyta akllay
open-dots = Kichay…
save-as = Hukhina waqaychay…
close-tab = Pestañata wisq'ay
find-in-file = Qillqapi maskay
find-in-project = Llamk'aypi maskay
symbols = Unanchakuna
goto-definition = Sut'inchayman riy
terminal = Terminal
command-palette = Kamachikuna paleta
minimap = Huch'uy mapa
cycle-theme = Rikch'ayta t'ikray
editing = Allichaspa
about = Imamanta
refresh = Musuqyachiy
reconnect = Hukmanta t'inkiy

# === Willakuy kamaykuna ===

info = Willakuy
warning = Yuyachiy
error = Pantay
success = Allinmi

# === Huk simikunata churanapaq qhawarina ===

welcome-user = Allin hamusqaykim, { $name }.
items-count = { $count } imaymana.

# korinpa willakuyninkuna, id nisqanman hina.

korin-add-first-track = Ñawpaq kaqta uraypi «+ musuq ñan» nispa yapay.
korin-add-ia-tracks = «Taki (IA)», «Akordekuna (IA)» ñankunata t'aqa qhipanman yapan.
korin-after = + qhipanman
korin-anchor-point = Chiqanta watay (playhead/akllasqaman)
korin-another-variant = Huk rikch'ay
korin-audio-ready = audio allichasqa · { $hz } Hz / { $ch } ch
korin-bad-json = JSON mana allinchu: { $err }
korin-bar = tupu
korin-borrowed = Mañakusqakuna
korin-chords-rhythms = Akordekuna, ritmokuna ima
korin-circle = muyu
korin-clear-automation = Automasyonta pichay
korin-continuation = qatiynin · { $n } musuq notakuna
korin-deciphering-ia = IA-wan riqsishan…
korin-deduce-chords = Takimanta akordekunata, ritmo loop-ta ima tarispa yapan
korin-deduce-chords-2 = «Akordekuna» (pads), «Tinya» ñankunata loop-wan.
korin-delete-selection = Akllasqata qulluy
korin-delete-track = Kunan ñanta qulluy
korin-describe-sound = ✨ uyarikuyta willay…
korin-drag-dots = (llika patapi dots-kunata aysay allichanapaq)
korin-drums = tinya
korin-empty-slot = + ch'usaq
korin-empty-track = «{ $nombre }» pista (ch'usaq)
korin-factory = ruraqpa
korin-follow-thread = Q'aytuta qatiy
korin-from-song = takipa kaqnin
korin-generating-ia = IA-wan rurashan…
korin-generating-instrument = IA-wan waqachinata rurashan…
korin-genesis = qallariynin
korin-genesis-ph = takita willay: «llakisqa balada la menorpi», «tutayaq techno tusunapaq»…
korin-genesis-title = Qallariynin — IA-wan takita kamay
korin-harmony = tupay
korin-how-to-start = imaynatataq qallarisun?
korin-ia-instrument = IA waqachina — uyarikuyta willay
korin-ia-instrument-ph = kunkanta willay: «q'uñi tutayaq pad», «ukhu sub bajo», «k'anchaq lead»…
korin-inversion = t'ikray
korin-karaoke-autotune = kikinmanta tonochay: { $pct } %
korin-karaoke-cannot-open = { $ruta } mana kichakunchu: { $e }
korin-karaoke-cannot-write = mana qillqayta atinichu: { $e }
korin-karaoke-centered = allin chawpipi
korin-karaoke-flat-by = { $cents } cents urayta rishanki
korin-karaoke-keys = Espacio takiy · V { $voz } · A/Z tonochay { $pct }% · Enter uyariy · S waqaychay
korin-karaoke-latency-unmeasured = suyay MANA tupusqachu (¿ninrinakuna?) — kunka qhipanpi rinman
korin-karaoke-listening = hap'isqata uyarishan
korin-karaoke-mono = base mono-m: manam chawpi kanchu chinkachinapaq
korin-karaoke-no-audio-device = manam audio device kanchu
korin-karaoke-no-audio-device-long = mana audio device: taki simi rikukun, ichaqa mana uyarikunchu
korin-karaoke-no-mic = mana mikrófono: { $e }
korin-karaoke-no-take = manaraqmi waqaychanapaq hap'isqa kanchu
korin-karaoke-nothing-sung = manaraqmi imatapas takirqankichu
korin-karaoke-pitch-again = hukmanta
korin-karaoke-pitch-great = ancha allin
korin-karaoke-pitch-ok = allintam rishanki
korin-karaoke-pitch-perfect = chiqan tonopi
korin-karaoke-pitch-silent = yaqa mana uyarikurqankichu
korin-karaoke-pitch-weak = pisi kallpa
korin-karaoke-ready = allichasqa — Espacio takinapaq
korin-karaoke-sharp-by = { $cents } cents hanayta rishanki
korin-karaoke-track-guide = base kunkawan (pusaq)
korin-karaoke-track-instrumental = base mana kunkayuq
korin-karaoke-with-voice = kunkawan
korin-karaoke-without-voice = mana kunkayuq
korin-keep = Kaqllata hap'iy
korin-last-understood = Qhipa hamut'asqay: { $entendido }
korin-listening-ia = IA-wan uyarishan…
korin-make-mine = ñuqaqta ruray
korin-melody = taki
korin-melody-ia = Taki (IA)
korin-metronome = Pacha tupuq
korin-mine = ñuqaq
korin-mood = Sunqu
korin-new-project = musuq «{ $nombre }» llamk'ay
korin-new-track = + musuq ñan
korin-new-track-item = Musuq ñan
korin-no-active-track = manam kunan ñan kanchu
korin-no-audio = mana audio: { $err } — lluqsina device-ta qhaway
korin-no-changes = qhipa mitanmanta manam imapas huknirakunchu
korin-no-chords = mana akordeyuq
korin-no-chords-yet = manaraqmi tocanapaq akordekuna kanchu
korin-no-data-chunk = mana data chunk kanchu
korin-no-matching-versions = manam tupaq mitankuna kanchu
korin-no-melody = manam riqsina taki kanchu
korin-no-mic = mana mikrófono: { $err }
korin-no-pitch = tarareopi manam tonota tarinichu ({ $secs }s) — kunkaykita ñan hina saqiyki
korin-no-selection-whole-track = mana akllasqa — ops tukuy ñanpaq (unda patapi aysay)
korin-no-sf2 = mana SF2 apasqa — oscilador-kunawan rurasqa
korin-no-sf2-program = mana SF2 — programaqa manam yanapanchu
korin-no-tracks = Mana ñanniyuq llamk'ay
korin-no-versions = mana mitankuna — «mitanta waqaychay» ñawpaq kaqta sellan
korin-no-voice-captured = kunka: manam audio hap'ikurqanchu
korin-not-wav = manam WAV-chu
korin-nothing-to-continue = Kunan ñanpi manam qatinapaq imapas kanchu
korin-open-new-project = Musuq llamk'ayta kichay
korin-open-wav = wav kichay
korin-organ = órgano
korin-outside-key = tonalidad hawanmanta akordekuna allinta uyarikuq — huk click cintaman churan
korin-paste-playhead = Playhead-man k'askachiy
korin-play-countin = Count-in-wan tocay
korin-playback = Uyarichiy
korin-read-failed = mana ñawiriyta atikunchu: { $err }
korin-rec-stopped = hap'iy sayachisqa · { $n } notakuna
korin-recording = ● hap'ishan — teclado-wan tocay (z s x d c v…)
korin-redo-empty = redo ch'usaq
korin-result-dropped = IA kutichisqan wikch'usqa: kunan llamk'ayqa huknirakurqanñam
korin-root = Saphi
korin-save-chords-failed = akorde takita waqaychaspa pantay: { $err }
korin-save-project-failed = llamk'ayta waqaychaspa pantay: { $err }
korin-save-version = ＋ mitanta waqaychay
korin-section = raki
korin-section-added = raki yapasqa
korin-section-deleted = «{ $nombre }» raki qullusqa
korin-section-moved = raki saywa kuyuchisqa
korin-section-n = { $n } raki
korin-section-renamed = raki musuq sutiyuq: { $nombre }
korin-selection = akllasqa
korin-sf2-hint = (KORIN_SF2=<soundfont> GM kunkakunapaq)
korin-sing-anything = munasqaykita takiy… (mic { $sr } Hz)
korin-snap-edit = Allichana snap
korin-snap-key = Tonalidadman snap
korin-tape-empty = cinta ch'usaqmi — hanaqmanta huk akordeta tocay
korin-to-original = ñawpaq kaqman
korin-to-piano-roll = piano roll-man
korin-track-hint = qhaway · upalla · suti = kichay
korin-track-no-melody = kunan ñanpi manam taki nitaq tarareo kanchu
korin-track-no-voice = kunan ñanpi manam kunka kanchu
korin-undo-empty = undo ch'usaq
korin-version-n = { $n } mitan
korin-version-restored = mitan kutichisqa
korin-version-sealed = { $n } mitan sellasqa
korin-voice-tuned-hard = kunka tonochasqa · sinchi (utqay snap)
korin-warm-pad = Q'uñi pad
korin-wav-empty-path = WAV apamuy: ñan ch'usaq
korin-wav-exported = WAV lluqsichisqa · { $nombre } ({ $secs }s)
korin-wav-import-failed = WAV-ta mana apamuyta atikunchu: { $err }
korin-wav-unsupported = WAV rikch'aq mana atikuq (f32 utaq PCM16 suyakurqa)
korin-with-sevenths = qanchiskunawan
korin-wiz-build = Tukusqa — takita ruray
korin-wiz-chords = Akordekunawan qallariy
korin-wiz-chords-help = Tonalidadta, huk riqsisqa muyuta ima akllay. Rasgueowan loop-pi muyuspa qallarin, chaymantataq akordekunata, ritmota huknirachiyta utaq takita yapayta atinki.
korin-wiz-continue-last = utaq qhipa kaqwan qatiy
korin-wiz-five-ways = Pichqa ñan huk takita qallarinapaq. Tukuyninku kikin chiqaman chayan: taki kichasqa, sapa notanpi allichanapaq.
korin-wiz-how-start = Imaynatataq qallarisun?
korin-wiz-hum = Huk yuyayta tarareay
korin-wiz-hum-help = Wakin tupukunata takiy utaq khuyuy —«la la la» nispa aypanmi—. Sayaqtiykiqa, korin takisqaykita qillqan, tonalidadninta, pulsonta ima maskan, tupachin, takitataq muyuriqninpi ruran. Kunkayki huk ñan hina qhipan.
korin-wiz-mood = sunqu
korin-wiz-style = rikch'ayninmanta
korin-wiz-tonic = saphi tono
korin-your-hum = tarareoyki · { $secs }s · upallalla, allichasqata mana pakananpaq
