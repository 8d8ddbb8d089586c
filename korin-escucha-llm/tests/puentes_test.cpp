/*
 * Drives both bridges with a scripted chat client and checks the result, the pieces on_delta
 * heard, the diagnostic lines and the requests sent. Expected results mostly come from calling the
 * local functions directly, so these tests show which path a bridge took rather than what a good
 * deduction or continuation is. escuchar gathers pieces and lines into an Oido around a call,
 * while ChatGuion keeps the requests it was given. The entry points that choose a client are
 * tested with configurations from which none can be built.
 */
#include <gtest/gtest.h>

#include "korin_escucha/continuar.hpp"
#include "korin_escucha/deducir.hpp"
#include "korin_escucha_llm/acordes.hpp"
#include "korin_escucha_llm/continuacion.hpp"
#include "plat/sys/diag.hpp"
#include "plat/unicode/text.hpp"
#include "support/chat_guion.hpp"

namespace {

using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;
using korin_core::Scale;
using korin_escucha::AcordeEnTiempo;
using korin_escucha::Continuacion;
using korin_escucha::Deduccion;
using korin_escucha::Pieza;
using korin_escucha::PlanContinuacion;
using korin_escucha::Semilla;
using korin_escucha_llm::dto::PlanDto;
using korin_test::ChatGuion;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;

// Block chords of four beats each at `bpm`: C E G, A C E, G B D F.
Pieza tres_acordes(float bpm) {
  korin_core::Score score{.tempo_bpm = bpm};
  korin_core::Track t{.name = "Acordes"};
  // The last chord has a fourth note, 65, the F that makes it G7 instead of G. The tests count on
  // the deduction reading "C Am G7".
  const std::vector<std::vector<int>> chords = {{60, 64, 67}, {57, 60, 64}, {55, 59, 62, 65}};
  for (std::size_t i = 0; i < chords.size(); ++i)
    for (const int p : chords[i])
      t.add(korin_core::ScoreNote::make(korin_core::Pitch{static_cast<std::uint8_t>(p)},
                                        4.f * static_cast<float>(i), 4.f, 100));
  // The track is moved away here, so it must already hold all its notes.
  score.add_track(std::move(t));
  return {Pieza::Partitura{std::move(score)}};
}

// Am F C G Am E Am E: A minor, and four new bars go Am F C G again.
Semilla am_f_c_g() {
  const std::vector<AcordeEnTiempo> chords = {
      {0.f, {PitchClass::A, ChordQuality::Minor}},  {4.f, {PitchClass::F, ChordQuality::Major}},
      {8.f, {PitchClass::C, ChordQuality::Major}},  {12.f, {PitchClass::G, ChordQuality::Major}},
      {16.f, {PitchClass::A, ChordQuality::Minor}}, {20.f, {PitchClass::E, ChordQuality::Major}},
      {24.f, {PitchClass::A, ChordQuality::Minor}}, {28.f, {PitchClass::E, ChordQuality::Major}},
  };
  return {Semilla::Acordes{chords}};
}

// What a call heard and wrote besides its result.
struct Oido {
  // One entry per on_delta call, not joined, so a test also sees how the text was cut.
  std::vector<std::string> piezas;
  std::vector<std::string> avisos;
};

// Runs `call` with a recording on_delta and returns its result unchanged. Each piece is copied
// into a string, since a string_view need not stay valid after the callback returns.
template <class Call>
auto escuchar(Oido& oido, Call&& call) {
  // The capture must exist before the call and be read before this function ends, or the lines the
  // bridge writes would be missed.
  plat::sys::CapturedLines captured;
  auto result = call([&](std::string_view piece) { oido.piezas.emplace_back(piece); });
  oido.avisos = captured.texts();
  return result;
}

TEST(AcordesTexto, NamesSeparatedBySingleSpaces) {
  EXPECT_EQ(korin_escucha_llm::acordes_texto({}), "");
  // The half-diminished chord shows that a request can carry a name parse_chord does not read: if
  // the model repeats "Bm7b5", that position simply keeps its deduced chord.
  const std::vector<AcordeEnTiempo> chords = {{0.f, {PitchClass::Cs, ChordQuality::Minor7}},
                                              {4.f, {PitchClass::B, ChordQuality::HalfDiminished}},
                                              {8.f, {PitchClass::C, ChordQuality::Major}}};
  EXPECT_EQ(korin_escucha_llm::acordes_texto(chords), "C#m7 Bm7b5 C");
}

TEST(KeyTexto, RootAndTheThirdStep) {
  EXPECT_EQ(korin_escucha_llm::key_texto(Scale::natural_minor(PitchClass::A)), "A menor");
  EXPECT_EQ(korin_escucha_llm::key_texto(Scale::major(PitchClass::C)), "C mayor");
  // The major pentatonic has its third at index 2 as well (0, 2, 4), so five steps need no special
  // case.
  EXPECT_EQ(korin_escucha_llm::key_texto(Scale::pentatonic_major(PitchClass::Fs)), "F# mayor");
  EXPECT_EQ(korin_escucha_llm::key_texto(Scale::natural_minor(PitchClass::As)), "A# menor");
  // Fewer than three steps: the third is taken modulo the step count.
  EXPECT_EQ(korin_escucha_llm::key_texto(Scale{PitchClass::D, {0, 3}}), "D mayor");
  // Index 2 % 2 = 0 is what gets read. In the scale above that is 0, hence major although a 3
  // follows; here it is 3, hence minor.
  EXPECT_EQ(korin_escucha_llm::key_texto(Scale{PitchClass::D, {3, 7}}), "D menor");
  EXPECT_EQ(korin_escucha_llm::key_texto(Scale{PitchClass::E, {}}), "E mayor");
}

TEST(PlanDesdeDto, DegreesAndDensity) {
  struct Caso {
    const char* que;
    PlanDto reply;
    std::size_t pasos;
    PlanContinuacion want;
  };
  // With 0 steps, 4 and 9 are taken modulo 1 and both give 0, so the number of degrees is kept.
  // INT64_MAX is 2^63 - 1, a multiple of 7, so its degree is 0; the row shows that the widest
  // value passes through the unsigned arithmetic intact.
  const Caso casos[] = {
      {"negatives dropped, the rest modulo the steps",
       {{{-1, 7, 3}}, std::nullopt},
       7,
       {std::vector<std::size_t>{0, 3}, std::nullopt}},
      {"only negatives leave the density alone", {{{-1, -5}}, 0.7f}, 7, {std::nullopt, 0.7f}},
      {"an empty list is no degrees", {{std::vector<std::int64_t>{}}, std::nullopt}, 7, {}},
      {"density above 1", {std::nullopt, 1.5f}, 7, {std::nullopt, 1.f}},
      {"density below 0", {std::nullopt, -0.2f}, 7, {std::nullopt, 0.f}},
      {"zero steps count as one",
       {{{4, 9}}, std::nullopt},
       0,
       {std::vector<std::size_t>{0, 0}, std::nullopt}},
      {"the largest degree",
       {{{INT64_MAX}}, std::nullopt},
       7,
       {std::vector<std::size_t>{static_cast<std::size_t>(INT64_MAX % 7)}, std::nullopt}},
      {"nothing", {}, 7, {}},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(korin_escucha_llm::plan_desde_dto(c.reply, c.pasos), c.want) << c.que;
}

TEST(DeducirLlm, TheRequestShowsTheDeductionAndTheRoundedTempo) {
  const ChatGuion client = ChatGuion::responde("{\"acordes\": []}");
  // 97.5 lies halfway between two whole tempos, so the 98 expected below shows that halves round
  // up here.
  const Pieza pieza = tres_acordes(97.5f);
  // The request text expected below is built from this deduction. If deducir changes its reading
  // of the piece, the test stops here instead of blaming the request.
  ASSERT_EQ(korin_escucha_llm::acordes_texto(korin_escucha::deducir(pieza).acordes), "C Am G7");
  korin_escucha_llm::deducir_llm_streaming(client, pieza, {});

  const std::vector<ChatRequest> pedidos = client.pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  const ChatRequest& sent = pedidos[0];
  EXPECT_EQ(sent.messages.at(0).content,
            "Progresión deducida (3 acordes): C Am G7. Tempo: 98 BPM.");
  EXPECT_EQ(sent.max_tokens, 300u);
  EXPECT_EQ(sent.temperature, 0.3f);
  // No options are passed, so this is the wait that a default OpcionesPedido carries into the
  // request.
  EXPECT_EQ(sent.timeout_secs, 60u);
  ASSERT_TRUE(sent.system.has_value());
  // Counted in code points, not bytes, because the text has accented letters. An edit that changes
  // the length of the system text has to change this number too.
  EXPECT_EQ(plat::unicode::to_utf32(*sent.system).size(), 391u);
  EXPECT_TRUE(sent.system->starts_with("Eres un analista musical."));
  EXPECT_TRUE(sent.system->ends_with("si un acorde ya está bien, repetilo igual."));
}

TEST(DeducirLlm, NamesCorrectTheirPositionOnly) {
  const Pieza pieza = tres_acordes(120.f);
  // Whole deductions are compared, so a merge that touched anything besides the chord would fail
  // as well.
  const Deduccion local = korin_escucha::deducir(pieza);
  ASSERT_EQ(local.acordes.size(), 3u);
  // The local deduction with chord i replaced.
  auto con = [&](std::vector<std::pair<std::size_t, Chord>> cambios) {
    Deduccion d = local;
    for (const auto& [i, chord] : cambios)
      d.acordes[i].acorde = chord;
    return d;
  };
  const Chord dm{PitchClass::D, ChordQuality::Minor};
  const Chord e7{PitchClass::E, ChordQuality::Dominant7};
  struct Caso {
    const char* que;
    std::string reply;
    Deduccion want;
    int avisos;
  };
  // " e7 " is trimmed and its small letter accepted, giving E7 at position 0. A name that gives no
  // chord is passed over silently, with 0 lines, while a reply that does not fit the record is
  // dropped whole: "Dm" before the 5 is not applied, and one line is written.
  const Caso casos[] = {
      {"a list longer than the deduction", R"({"acordes": ["Dm", "Am", "G7", "E7", "F"]})",
       con({{0, dm}}), 0},
      {"a shorter list leaves the rest", R"({"acordes": [" e7 "]})", con({{0, e7}}), 0},
      {"names that give no chord keep their place", R"({"acordes": ["Csus4", "vi", "Dm"]})",
       con({{2, dm}}), 0},
      {"the same names", R"({"acordes": ["C", "Am", "G7"]})", local, 0},
      {"an empty list", R"({"acordes": []})", local, 0},
      {"a number in the list drops the reply", R"({"acordes": ["Dm", 5]})", local, 1},
      {"no acordes key", R"({"chords": ["Dm"]})", local, 1},
      {"a reply without an object", "Dm Am G7", local, 1},
  };
  for (const Caso& c : casos) {
    Oido oido;
    const Deduccion got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
      return korin_escucha_llm::deducir_llm_streaming(ChatGuion::responde(c.reply), pieza,
                                                      on_delta);
    });
    EXPECT_EQ(got, c.want) << c.que;
    // Holds for the dropped replies too: the listener hears the raw text before it is judged.
    EXPECT_EQ(oido.piezas, std::vector<std::string>{c.reply}) << c.que;
    EXPECT_EQ(oido.avisos.size(), static_cast<std::size_t>(c.avisos)) << c.que;
  }
}

TEST(DeducirLlm, FallbacksWriteOneLineWithTheirCause) {
  const Pieza pieza = tres_acordes(120.f);
  const Deduccion local = korin_escucha::deducir(pieza);
  // The pieces and the final result are scripted apart, so a stream can deliver text and still end
  // in an error.
  struct Caso {
    const char* que;
    std::vector<std::string> piezas;
    scriv_llm_core::ChatResult final;
    std::string aviso;
  };
  // In the last row the first object fills columns 1 to 15 and a space follows, so the second one
  // starts at column 17, where the reader reports it. Two valid objects are thus refused rather
  // than the first being taken.
  const Caso casos[] = {
      {"an error after some text",
       {"{\"acordes\": [\"Dm\""},
       std::unexpected(ChatError::network("se cortó")),
       "korin-escucha-llm · acordes: resultado local (error de red: se cortó)"},
      {"no object",
       {"no sé"},
       scriv_llm_core::ChatResponse{.text = "no sé"},
       "korin-escucha-llm · acordes: resultado local (la respuesta no trae un objeto JSON)"},
      {"two objects",
       {"{\"acordes\": []} {\"acordes\": []}"},
       scriv_llm_core::ChatResponse{.text = "{\"acordes\": []} {\"acordes\": []}"},
       "korin-escucha-llm · acordes: resultado local (respuesta ilegible: trailing characters at "
       "line 1 column 17)"},
  };
  for (const Caso& c : casos) {
    Oido oido;
    const Deduccion got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
      return korin_escucha_llm::deducir_llm_streaming(ChatGuion(c.piezas, c.final), pieza,
                                                      on_delta);
    });
    EXPECT_EQ(got, local) << c.que;
    EXPECT_EQ(oido.piezas, c.piezas) << c.que;
    EXPECT_EQ(oido.avisos, std::vector<std::string>{c.aviso}) << c.que;
  }
}

// An equal result would not prove that no request was sent, since a reply has no position to
// correct here. The recorded requests, the pieces and the lines are therefore checked as well.
TEST(DeducirLlm, WithoutChordsTheModelIsNotAsked) {
  const Pieza vacia{Pieza::Partitura{korin_core::Score{}}};
  const ChatGuion client = ChatGuion::responde("{\"acordes\": [\"C\"]}");
  Oido oido;
  const Deduccion got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_escucha_llm::deducir_llm_streaming(client, vacia, on_delta);
  });
  EXPECT_EQ(got, korin_escucha::deducir(vacia));
  EXPECT_TRUE(client.pedidos().empty());
  EXPECT_TRUE(oido.piezas.empty());
  EXPECT_TRUE(oido.avisos.empty());
}

TEST(DeducirBlockingCfg, AClientThatCannotBeBuiltGivesTheLocalDeduction) {
  const Pieza pieza = tres_acordes(120.f);
  // The empty environment hides any key set on the machine that runs the test, so building the
  // client fails everywhere alike.
  const ia_latido::Plataforma machine{plat::sys::Env::of({}), plat::sys::system_wall_clock(),
                                      "/nonexistent"};
  Oido oido;
  const Deduccion got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_escucha_llm::deducir_blocking_cfg(
        scriv_llm::LlmConfig{.backend = scriv_llm::BackendKind::Anthropic}, pieza, on_delta,
        machine);
  });
  EXPECT_EQ(got, korin_escucha::deducir(pieza));
  EXPECT_TRUE(oido.piezas.empty());
  EXPECT_EQ(oido.avisos, std::vector<std::string>{
                             "korin-escucha-llm · acordes: resultado local (inicialización del "
                             "backend falló: falta credencial del backend: ANTHROPIC_API_KEY)"});
}

TEST(ContinuarLlm, TheRequestShowsTheDraft) {
  // "{}" is a readable reply with an empty plan, so the call ends quietly and the request can be
  // examined by itself.
  const ChatGuion client = ChatGuion::responde("{}");
  korin_escucha_llm::continuar_llm_streaming(client, am_f_c_g(), 4, 1, {});
  const std::vector<ChatRequest> pedidos = client.pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  const ChatRequest& sent = pedidos[0];
  EXPECT_EQ(sent.messages.at(0).content,
            "Tonalidad: A menor. Tempo: 120 BPM. Compases a agregar: 4. Borrador de acordes: Am F "
            "C G.");
  EXPECT_EQ(sent.max_tokens, 300u);
  EXPECT_EQ(sent.temperature, 0.5f);
  EXPECT_EQ(sent.timeout_secs, 60u);
  ASSERT_TRUE(sent.system.has_value());
  EXPECT_EQ(plat::unicode::to_utf32(*sent.system).size(), 439u);
  // The line break and the space before "densidad" come from joining separate literals, and this
  // check holds that joint in place.
  EXPECT_NE(sent.system->find("\n \"densidad\": número 0..1"), std::string::npos);

  // 0 bars are written as given; the continuation itself writes one.
  const ChatGuion cero = ChatGuion::responde("{}");
  const Continuacion got = korin_escucha_llm::continuar_llm_streaming(cero, am_f_c_g(), 0, 1, {});
  EXPECT_TRUE(cero.pedidos().at(0).messages.at(0).content.contains("Compases a agregar: 0."));
  EXPECT_EQ(got.acordes.size(), 1u);
}

TEST(ContinuarLlm, APlanRecomputesTheContinuation) {
  const Semilla semilla = am_f_c_g();
  const Continuacion local = korin_escucha::continuar(semilla, 4, 9);
  // The bars and the seed must equal those of the bridge call below; otherwise a difference could
  // come from them and not from the plan.
  auto con_plan = [&](PlanContinuacion plan) {
    return korin_escucha::continuar_con_plan(semilla, 4, 9, plan);
  };
  struct Caso {
    const char* que;
    std::string reply;
    Continuacion want;
    int avisos;
  };
  // The scale has seven steps, so 7 wraps to 0 and -1, 7, 3 becomes 0, 3. In the second row -2 is
  // dropped and leaves no degrees, yet the density alone is enough to compute again. The unknown
  // key "otra" is ignored, so that row writes no line.
  const Caso casos[] = {
      {"degrees", R"({"grados": [-1, 7, 3]})", con_plan({std::vector<std::size_t>{0, 3}, {}}), 0},
      {"density alone", R"({"grados": [-2], "densidad": 0.7})", con_plan({{}, 0.7f}), 0},
      {"an empty plan keeps the draft", R"({"grados": [], "otra": 1})", local, 0},
      {"a degree with a fraction", R"({"grados": [1.5]})", local, 1},
      {"a density as text", R"({"densidad": "alta"})", local, 1},
  };
  for (const Caso& c : casos) {
    Oido oido;
    const Continuacion got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
      return korin_escucha_llm::continuar_llm_streaming(ChatGuion::responde(c.reply), semilla, 4, 9,
                                                        on_delta);
    });
    EXPECT_EQ(got, c.want) << c.que;
    EXPECT_EQ(oido.piezas, std::vector<std::string>{c.reply}) << c.que;
    EXPECT_EQ(oido.avisos.size(), static_cast<std::size_t>(c.avisos)) << c.que;
  }
  // The plan made a difference where it was used.
  EXPECT_NE(con_plan({std::vector<std::size_t>{0, 3}, {}}).acordes, local.acordes);
}

// The 3 heard before the error is not used as a degree: a request that fails is not parsed,
// however much text came first.
TEST(ContinuarLlm, AnErrorAfterSomeTextGivesTheLocalContinuation) {
  const Semilla semilla = am_f_c_g();
  Oido oido;
  const Continuacion got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_escucha_llm::continuar_llm_streaming(
        ChatGuion({"{\"grados\": [3"}, std::unexpected(ChatError::rate_limited())), semilla, 2, 5,
        on_delta);
  });
  EXPECT_EQ(got, korin_escucha::continuar(semilla, 2, 5));
  EXPECT_EQ(oido.piezas, std::vector<std::string>{"{\"grados\": [3"});
  EXPECT_EQ(oido.avisos, std::vector<std::string>{"korin-escucha-llm · continuación: resultado "
                                                  "local (rate limited por el backend)"});
}

TEST(ContinuarBlockingCfg, AClientThatCannotBeBuiltGivesTheLocalContinuation) {
  const ia_latido::Plataforma machine{plat::sys::Env::of({}), plat::sys::system_wall_clock(),
                                      "/nonexistent"};
  Oido oido;
  const Continuacion got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_escucha_llm::continuar_blocking_cfg(
        scriv_llm::LlmConfig{.backend = scriv_llm::BackendKind::Ollama}, am_f_c_g(), 3, 2, on_delta,
        machine);
  });
  EXPECT_EQ(got, korin_escucha::continuar(am_f_c_g(), 3, 2));
  EXPECT_TRUE(oido.piezas.empty());
  // Stops the test before avisos[0] is read when no line was written.
  ASSERT_EQ(oido.avisos.size(), 1u);
  // Just the start of the line is compared, and the full line is printed on failure to show the
  // rest of the cause.
  EXPECT_TRUE(oido.avisos[0].starts_with(
      "korin-escucha-llm · continuación: resultado local (config incompleta: Ollama"))
      << oido.avisos[0];
}

}  // namespace
