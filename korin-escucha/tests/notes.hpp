// Notes, tracks, chromas and chord lists for the listening and building tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "korin_core/chord.hpp"
#include "korin_core/score.hpp"
#include "korin_escucha/dsp.hpp"
#include "korin_escucha/records.hpp"

namespace escucha_test {

// The casts keep only the low eight bits, so pitch and velocity must fit 0 to 255: a pitch of 256
// would become 0.
inline korin_core::ScoreNote note(int pitch, float start, float duration, int velocity = 100) {
  return korin_core::ScoreNote::make(korin_core::Pitch{static_cast<std::uint8_t>(pitch)}, start,
                                     duration, static_cast<std::uint8_t>(velocity));
}

inline korin_core::Track track(std::string name, std::vector<korin_core::ScoreNote> notes) {
  korin_core::Track t{.name = std::move(name)};
  // Notes enter through Track::add, in the order given, so the fixture is built the way add builds
  // any track.
  for (const korin_core::ScoreNote& n : notes)
    t.add(n);
  return t;
}

// Quarter notes from beat 0, one per pitch.
inline korin_core::Track melody(std::string name, std::initializer_list<int> pitches) {
  std::vector<korin_core::ScoreNote> notes;
  // Each start is the sum of the durations before it: the third pitch starts at beat 2.
  float t = 0.f;
  for (int p : pitches) {
    notes.push_back(note(p, t, 1.f));
    t += 1.f;
  }
  return track(std::move(name), std::move(notes));
}

inline korin_escucha::Semilla pista(korin_core::Track t) {
  return {korin_escucha::Semilla::Pista{std::move(t)}};
}

inline korin_escucha::Semilla acordes(std::vector<korin_escucha::AcordeEnTiempo> chords) {
  return {korin_escucha::Semilla::Acordes{std::move(chords)}};
}

inline korin_core::Chord chord(korin_core::PitchClass root,
                               korin_core::ChordQuality q = korin_core::ChordQuality::Major) {
  return {root, q};
}

// A chroma with 1 on the given pitch classes and 0 elsewhere.
inline korin_escucha::Chroma classes(std::initializer_list<int> on) {
  // The braces zero the bins. Values must be 0 to 11, since they index the array directly; a
  // repeated class stays at 1 because it is assigned, not added.
  korin_escucha::Chroma c{};
  for (int pc : on)
    c[static_cast<std::size_t>(pc)] = 1.f;
  return c;
}

// The space is added only once something has been written, so there is none at either end, and an
// empty list gives an empty string.
inline std::string names(const std::vector<korin_core::Chord>& chords) {
  std::string out;
  for (const korin_core::Chord& c : chords)
    out += (out.empty() ? "" : " ") + c.name();
  return out;
}

// Drops the start times and defers to the overload above, so both kinds of list print alike.
inline std::string names(const std::vector<korin_escucha::AcordeEnTiempo>& chords) {
  std::vector<korin_core::Chord> plain;
  for (const korin_escucha::AcordeEnTiempo& c : chords)
    plain.push_back(c.acorde);
  return names(plain);
}

}  // namespace escucha_test
