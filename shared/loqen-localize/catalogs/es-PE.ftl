# Catálogo es-PE (español del Perú): los textos compartidos por las aplicaciones de la suite.
# Convenciones:
# - Los ids van en kebab-case, en ASCII y en inglés, y no cambian con el tiempo: el código los
#   nombra y cada catálogo los traduce.
# - La traducción vive aquí, en el archivo del catálogo, nunca en el código.
# - Un comentario da contexto cuando el id no alcanza (dónde se ve el texto, qué son sus
#   variables).
# - Los mensajes de una aplicación llevan su prefijo ("korin-"); los genéricos, ninguno.

# === Acciones genéricas ===

save = Guardar
load = Cargar
open = Abrir
close = Cerrar
cancel = Cancelar
confirm = Aceptar
yes = Sí
no = No
delete = Borrar
edit = Editar
new = Nuevo

# === Estados de reproducción ===

play = Reproducir
pause = Pausar
resume = Reanudar
stop = Detener

# === Títulos de menú ===

file = Archivo
view = Ver
profiles = Perfiles
help = Ayuda
settings = Configuración
exit = Salir

# === Marco común de ventana ===

search = Buscar
language = Idioma
undo = Deshacer
redo = Rehacer
cut = Cortar
copy = Copiar
paste = Pegar
select-all = Seleccionar todo
open-dots = Abrir…
save-as = Guardar como…
close-tab = Cerrar pestaña
find-in-file = Buscar en el archivo
find-in-project = Buscar en el proyecto
symbols = Símbolos
goto-definition = Ir a la definición
terminal = Terminal
command-palette = Paleta de comandos
minimap = Minimapa
cycle-theme = Cambiar tema
editing = Edición
about = Acerca de
refresh = Actualizar
reconnect = Reconectar

# === Niveles de mensaje ===

info = Información
warning = Advertencia
error = Error
success = Listo

# === Ejemplos de interpolación ===

welcome-user = Bienvenido, { $name }.
items-count = { $count } elementos.

# Mensajes de korin, ordenados por id.

korin-add-first-track = Agrega la primera con «+ pista nueva» abajo.
korin-add-ia-tracks = Agrega pistas «Melodía (IA)» y «Acordes (IA)» tras el fragmento.
korin-after = + después
korin-anchor-point = Anclar punto (al playhead/selección)
korin-another-variant = Otra variante
korin-audio-ready = audio listo · { $hz } Hz / { $ch } ch
korin-bad-json = JSON inválido: { $err }
korin-bar = compás
korin-borrowed = Prestados
korin-chords-rhythms = Acordes y ritmos
korin-circle = círculo
korin-clear-automation = Borrar automación
korin-continuation = continuación · { $n } notas nuevas
korin-deciphering-ia = descifrando con IA…
korin-deduce-chords = Deduce acordes + loop de ritmo de la pieza y agrega
korin-deduce-chords-2 = pistas «Acordes» (pads) y «Batería» con el loop.
korin-delete-selection = Borrar selección
korin-delete-track = Borrar pista activa
korin-describe-sound = ✨ describir sonido…
korin-drag-dots = (arrastra los dots en el grid para editar)
korin-drums = batería
korin-empty-slot = + vacío
korin-empty-track = pista «{ $nombre }» (vacía)
korin-factory = de fábrica
korin-follow-thread = Seguir el hilo
korin-from-song = el de la canción
korin-generating-ia = generando con IA…
korin-generating-instrument = generando instrumento con IA…
korin-genesis = génesis
korin-genesis-ph = describe la pieza: «balada triste en la menor», «techno oscuro para bailar»…
korin-genesis-title = Génesis — componer con IA
korin-harmony = armonía
korin-how-to-start = ¿cómo empezamos?
korin-ia-instrument = Instrumento IA — describe el sonido
korin-ia-instrument-ph = describe el timbre: «pad cálido y oscuro», «bajo sub grave», «lead brillante»…
korin-inversion = inversión
korin-karaoke-autotune = afinación automática: { $pct } %
korin-karaoke-cannot-open = no abre { $ruta }: { $e }
korin-karaoke-cannot-write = no pude escribir: { $e }
korin-karaoke-centered = bien centrado
korin-karaoke-flat-by = tirás { $cents } cents abajo
korin-karaoke-keys = Espacio cantar · V { $voz } · A/Z afinar { $pct }% · Enter escuchar · S guardar
korin-karaoke-latency-unmeasured = retardo NO medido (¿auriculares?) — la voz puede ir corrida
korin-karaoke-listening = escuchando la toma
korin-karaoke-mono = la base es mono: no hay centro que cancelar
korin-karaoke-no-audio-device = no hay device de audio
korin-karaoke-no-audio-device-long = sin device de audio: la letra se ve, pero no suena
korin-karaoke-no-mic = sin micrófono: { $e }
korin-karaoke-no-take = todavía no hay ninguna toma para guardar
korin-karaoke-nothing-sung = todavía no cantaste nada
korin-karaoke-pitch-again = otra vez
korin-karaoke-pitch-great = muy bien
korin-karaoke-pitch-ok = vas bien
korin-karaoke-pitch-perfect = afinadísimo
korin-karaoke-pitch-silent = casi no se te oyó
korin-karaoke-pitch-weak = flojo
korin-karaoke-ready = listo — Espacio para cantar
korin-karaoke-sharp-by = tirás { $cents } cents arriba
korin-karaoke-track-guide = base con voz (guía)
korin-karaoke-track-instrumental = base sin voz
korin-karaoke-with-voice = con voz
korin-karaoke-without-voice = sin voz
korin-keep = Conservar
korin-last-understood = Lo último que entendí: { $entendido }
korin-listening-ia = escuchando con IA…
korin-make-mine = hacerlo mío
korin-melody = melodía
korin-melody-ia = Melodía (IA)
korin-metronome = Metrónomo
korin-mine = mío
korin-mood = Ánimo
korin-new-project = proyecto «{ $nombre }» nuevo
korin-new-track = + pista nueva
korin-new-track-item = Pista nueva
korin-no-active-track = sin pista activa
korin-no-audio = sin audio: { $err } — revisa el dispositivo de salida
korin-no-changes = sin cambios desde la última versión
korin-no-chords = sin acordes
korin-no-chords-yet = no hay acordes que tocar todavía
korin-no-data-chunk = sin chunk data
korin-no-matching-versions = sin versiones que coincidan
korin-no-melody = sin melodía reconocible
korin-no-mic = sin micrófono: { $err }
korin-no-pitch = no le encontré tono al tarareo ({ $secs }s) — te dejo la voz como pista
korin-no-selection-whole-track = sin selección — ops a toda la pista (arrastra sobre la onda)
korin-no-sf2 = sin SF2 cargado — síntesis por osciladores
korin-no-sf2-program = sin SF2 — programa no aplica
korin-no-tracks = Proyecto sin pistas
korin-no-versions = sin versiones — «guardar versión» sella la primera
korin-no-voice-captured = voz: no se capturó audio
korin-not-wav = no es un WAV
korin-nothing-to-continue = Nada que continuar en la pista activa
korin-open-new-project = Abrir proyecto nuevo
korin-open-wav = abrir wav
korin-organ = órgano
korin-outside-key = acordes de afuera de la tonalidad que suenan igual — un click los suelta en la cinta
korin-paste-playhead = Pegar al playhead
korin-play-countin = Tocar con count-in
korin-playback = Reproducción
korin-read-failed = no se pudo leer: { $err }
korin-rec-stopped = grabación detenida · { $n } notas
korin-recording = ● grabando — toca con el teclado (z s x d c v…)
korin-redo-empty = redo vacío
korin-result-dropped = resultado descartado: cambió el proyecto activo
korin-root = Raíz
korin-save-chords-failed = error guardando la canción de acordes: { $err }
korin-save-project-failed = error guardando proyecto: { $err }
korin-save-version = ＋ guardar versión
korin-section = sección
korin-section-added = sección añadida
korin-section-deleted = sección «{ $nombre }» borrada
korin-section-moved = límite de sección movido
korin-section-n = Sección { $n }
korin-section-renamed = sección renombrada: { $nombre }
korin-selection = selección
korin-sf2-hint = (KORIN_SF2=<soundfont> para timbres GM)
korin-sing-anything = cantá lo que quieras… (mic { $sr } Hz)
korin-snap-edit = Snap de edición
korin-snap-key = Snap a la tonalidad
korin-tape-empty = la cinta está vacía — tocá un acorde de arriba
korin-to-original = al original
korin-to-piano-roll = al piano roll
korin-track-hint = ver · mute · nombre = abrir
korin-track-no-melody = la pista activa no tiene melodía ni tarareo
korin-track-no-voice = la pista activa no tiene voz
korin-undo-empty = undo vacío
korin-version-n = versión { $n }
korin-version-restored = versión restaurada
korin-version-sealed = versión { $n } sellada
korin-voice-tuned-hard = voz afinada · duro (snap instantáneo)
korin-warm-pad = Pad cálido
korin-wav-empty-path = importar WAV: ruta vacía
korin-wav-exported = WAV exportado · { $nombre } ({ $secs }s)
korin-wav-import-failed = no se pudo importar el WAV: { $err }
korin-wav-unsupported = formato WAV no soportado (esperaba f32 o PCM16)
korin-with-sevenths = con séptimas
korin-wiz-build = Listo — armá la canción
korin-wiz-chords = Empezá por los acordes
korin-wiz-chords-help = Elegí la tonalidad y una vuelta conocida. Entra girando en loop con un rasgueo, y desde ahí se le cambian los acordes, el ritmo, o se le agrega melodía.
korin-wiz-continue-last = o seguí con lo último
korin-wiz-five-ways = Cinco maneras de arrancar una canción. Todas terminan en el mismo lugar: la pieza abierta, editable nota por nota.
korin-wiz-how-start = ¿Cómo empezamos?
korin-wiz-hum = Tarareá una idea
korin-wiz-hum-help = Cantá o silbá unos compases —con «la la la» alcanza—. Cuando pares, korin transcribe lo que cantaste, le busca la tonalidad y el pulso, lo armoniza y arma la canción alrededor. Tu voz queda como una pista más.
korin-wiz-mood = ánimo
korin-wiz-style = del estilo
korin-wiz-tonic = tónica
korin-your-hum = tu tarareo · { $secs }s · en silencio, para que no tape el arreglo
