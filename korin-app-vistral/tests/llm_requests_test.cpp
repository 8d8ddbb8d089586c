// The language-model choice and the request protocol: the back-end and model cycles, the
// configuration a request carries, and requests run on workers against the mock back end chosen
// through the test's own environment (no network, no key of the machine), with their streamed
// text, their results and the project each result was asked for.
#include "korin_app_vistral/llm_requests.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "korin_app_vistral/escucha.hpp"
#include "korin_app_vistral/llmcfg.hpp"
#include "korin_app_vistral/update.hpp"
#include "test_platform.hpp"
#include "worker_app.hpp"

namespace llm_requests_test {
namespace {

using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_app_vistral::update::actualizar;
namespace llmcfg = korin_app_vistral::llmcfg;

// ---- the choice ------------------------------------------------------------------------------

TEST(LlmChoice, EightBackendStepsComeBackAndNameEachStop) {
  korin_test::TestPlatform p;
  Model m = p.start();
  // Index 7 is the automatic choice and the last stop, so the first step below wraps round to 0.
  ASSERT_EQ(m.llm_backend, 7);
  const char* names[] = {"anthropic", "gemini",     "deepseek", "cohere",
                         "ollama",    "claude-cli", "mock",     "auto (env)"};
  // After step i the back end is i, which is why names is indexed by i and Ollama, index 4, is the
  // one stop with a model set. The eighth step lands on 7 again.
  for (int i = 0; i < 8; ++i) {
    m = actualizar(std::move(m), Msg::LlmNextBackend{}, Handle::Detached());
    EXPECT_EQ(m.status, std::string("backend IA: ") + names[i]);
    // Ollama always names a model; every other back end starts on its default.
    EXPECT_EQ(m.llm_model, i == 4 ? std::optional<std::string>("llama3.1") : std::nullopt) << i;
  }
  EXPECT_EQ(m.llm_backend, 7);
}

TEST(LlmChoice, SwitchingBackendDropsTheModel) {
  korin_test::TestPlatform p;
  Model m = p.start();
  // Starts one stop before Ollama with a model Ollama does not list. The step to 4 must replace it
  // with Ollama's first model, and the step to 5 must clear that one instead of carrying it along.
  m.llm_backend = 3;
  m.llm_model = "command-r";
  m = actualizar(std::move(m), Msg::LlmNextBackend{}, Handle::Detached());
  EXPECT_EQ(m.llm_model, std::optional<std::string>("llama3.1"));
  m = actualizar(std::move(m), Msg::LlmNextBackend{}, Handle::Detached());
  EXPECT_EQ(m.llm_model, std::nullopt);
}

TEST(LlmChoice, ModelStepsPerBackend) {
  using Opt = std::optional<std::string>;
  struct Row {
    std::uint8_t backend;
    Opt from;
    Opt to;
  };
  // For back ends 0, 1 and 3, no model means the default, and it is a stop in the cycle: the last
  // model steps to none, and none steps on to a named model. A model that is not in the list
  // counts as the default, so "something-else" leads to the first Claude model. Ollama wraps from
  // its last model straight to "llama3.1", and an unknown or absent model there is treated like
  // that first one, giving "mistral". Back ends 5 to 7 have nothing to choose and answer none
  // whatever they are given.
  const Row rows[] = {
      {0, std::nullopt, "claude-opus-4-8"},
      {0, "claude-opus-4-8", "claude-sonnet-5"},
      {0, "claude-sonnet-5", "claude-haiku-4-5-20251001"},
      {0, "claude-haiku-4-5-20251001", std::nullopt},
      {0, "something-else", "claude-opus-4-8"},
      {1, "gemini-2.5-pro", std::nullopt},
      {3, std::nullopt, "command-r-plus"},
      {4, "qwen2.5", "llama3.1"},
      {4, "unknown-model", "mistral"},
      {4, std::nullopt, "mistral"},  // Ollama has no default to match
      {5, std::nullopt, std::nullopt},
      {5, "anything", std::nullopt},
      {6, "anything", std::nullopt},
      {7, std::nullopt, std::nullopt},
      {7, "anything", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.backend) << " from " << r.from.value_or("none"));
    EXPECT_EQ(llmcfg::siguiente_modelo(r.backend, r.from), r.to);
  }
}

TEST(LlmChoice, ModelMessageNamesTheModelOrDefault) {
  korin_test::TestPlatform p;
  Model m = p.start();
  m.llm_backend = 0;
  // Three models and then the default: the fourth step closes the cycle, leaving the model absent
  // for the check that follows.
  const char* expected[] = {"modelo IA: claude-opus-4-8", "modelo IA: claude-sonnet-5",
                            "modelo IA: claude-haiku-4-5-20251001", "modelo IA: default"};
  for (const char* status : expected) {
    m = actualizar(std::move(m), Msg::LlmNextModel{}, Handle::Detached());
    EXPECT_EQ(m.status, status);
  }
  // With the automatic choice the model stays absent whatever is sent.
  m.llm_backend = 7;
  m = actualizar(std::move(m), Msg::LlmNextModel{}, Handle::Detached());
  EXPECT_EQ(m.llm_model, std::nullopt);
  EXPECT_EQ(m.status, "modelo IA: default");
}

TEST(LlmChoice, ConfigCarriesKindAndModelButNeverAKeyOrEndpoint) {
  // The automatic choice yields no configuration at all, even when a model is passed with it.
  EXPECT_EQ(llmcfg::config(7, std::string("claude-sonnet-5")), std::nullopt);
  const auto c = llmcfg::config(0, std::string("claude-sonnet-5"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->backend, scriv_llm::BackendKind::Anthropic);
  EXPECT_EQ(c->model, std::optional<std::string>("claude-sonnet-5"));
  EXPECT_EQ(c->api_key, std::nullopt);
  EXPECT_EQ(c->endpoint, std::nullopt);
  EXPECT_EQ(llmcfg::config(6, std::nullopt)->backend, scriv_llm::BackendKind::Mock);
  EXPECT_EQ(llmcfg::config(4, std::nullopt)->backend, scriv_llm::BackendKind::Ollama);
}

TEST(LlmChunk, AppendsOnlyWhileTheDisplayIsShown) {
  korin_test::TestPlatform p;
  Model m = p.start();
  // An absent display and an empty one differ: absent drops the chunk, while a present one, even
  // if empty, is appended to. A late chunk therefore cannot bring a hidden display back.
  m = actualizar(std::move(m), Msg::LlmChunk{.text = "lost"}, Handle::Detached());
  EXPECT_EQ(m.llm_hud, std::nullopt);
  m.llm_hud = "ab";
  m = actualizar(std::move(m), Msg::LlmChunk{.text = "cd"}, Handle::Detached());
  EXPECT_EQ(m.llm_hud, std::optional<std::string>("abcd"));
}

// ---- requests on workers ---------------------------------------------------------------------

struct Requests : korin_test::WorkerApp {
  Requests() {
    // One melody track, active, of four bars.
    korin_core::Score score;
    score.tempo_bpm = 100.f;
    korin_core::Track melody;
    melody.name = "Melodía";
    const std::uint8_t pitches[] = {60, 62, 64, 65, 67, 65, 64, 62, 60, 64, 67, 72, 67, 64, 62, 60};
    for (std::size_t i = 0; i < std::size(pitches); ++i)
      melody.add({.pitch = pitches[i], .start = float(i), .duration = 1.f, .velocity = 90});
    score.add_track(std::move(melody));
    model.editor = korin_editor_core::EditorState::with_score(std::move(score));
  }

  // Runs the listening panel with the language model on, in `mode`.
  void listen(std::uint8_t mode) {
    // The mode and the switch have to be set before the run, which starts the request with them.
    // The switch is toggled, not set, so calling this twice on one fixture relies on the panel
    // opening with the model off each time.
    send(Msg::EscuchaOpen{});
    send(Msg::EscuchaSetMode{.mode = mode});
    send(Msg::EscuchaToggleLlm{});
    send(Msg::EscuchaRun{});
  }

  // Waits (bounded) until `results` result messages arrived; then takes everything posted.
  std::vector<Msg> take(std::size_t results) {
    // Chunks do not count towards the total, so a wait for one result is not ended by streamed
    // text, however many pieces arrive first.
    return take_when([results](const std::vector<Msg>& posted) {
      std::size_t n = 0;
      for (const Msg& m : posted)
        n += !m.get_if<Msg::LlmChunk>();
      return n >= results;
    });
  }
};

bool is_chunk(const Msg& m) {
  return m.get_if<Msg::LlmChunk>() != nullptr;
}

TEST(LlmRequests, EachListeningRequestShowsItsStatusEmptiesTheDisplayAndStreamsBeforeItsResult) {
  struct Row {
    std::uint8_t mode;
    const char* status;
    std::size_t index;  // of the result message
  };
  const Row rows[] = {
      {0, "escuchando con IA…", korin_app_vistral::msg::index_of<Msg::EscuchaContinued>},
      {1, "descifrando con IA…", korin_app_vistral::msg::index_of<Msg::EscuchaDeduced>},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.status);
    Requests q;
    // Leftover text makes the check for an empty display below meaningful: without it, a run that
    // never cleared the display could pass.
    q.model.llm_hud = "text of an earlier request";
    const std::size_t tracks = q.model.editor.score.tracks.size();
    q.listen(r.mode);
    EXPECT_EQ(q.model.status, r.status);
    // Present but empty, not absent, because chunks are appended only to a display that is shown.
    EXPECT_EQ(q.model.llm_hud, std::optional<std::string>(""));
    // Starting the run also closes the listening panel.
    EXPECT_FALSE(q.model.escucha);

    const std::vector<Msg> posted = q.take(1);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().index(), r.index);
    ASSERT_TRUE(is_chunk(posted.front())) << "the mock streams its reply";
    // Comparing i + 1 with the size leaves out the last message, the result, without subtracting
    // from an unsigned size.
    for (std::size_t i = 0; i + 1 < posted.size(); ++i)
      EXPECT_TRUE(is_chunk(posted[i])) << i;

    std::string streamed;
    // Nothing has reached the model so far: the worker's messages were only collected. Sending
    // them by hand, in order, lets the display be compared with the exact concatenation of the
    // chunks.
    for (std::size_t i = 0; i + 1 < posted.size(); ++i) {
      q.send(posted[i]);
      streamed += posted[i].get_if<Msg::LlmChunk>()->text;
    }
    EXPECT_EQ(q.model.llm_hud, streamed);
    // The result does three things at once: it hides the display, adds at least one track and
    // moves to screen 1, the overview.
    q.send(posted.back());
    EXPECT_EQ(q.model.llm_hud, std::nullopt);
    EXPECT_GT(q.model.editor.score.tracks.size(), tracks);
    EXPECT_EQ(q.model.screen, 1);
  }
}

TEST(LlmRequests, TwoRequestsShareTheDisplayTheFirstResultHidesItAndTheSecondStillLands) {
  Requests q;
  // Each request is waited for before the next one starts, and its messages are held back from the
  // model. That keeps the two streams apart, so the test can interleave them in a fixed order that
  // does not depend on worker timing.
  q.listen(0);
  const std::vector<Msg> first = q.take(1);
  q.listen(1);
  const std::vector<Msg> second = q.take(1);
  // Two messages at least: one chunk to show and the result that ends the stream.
  ASSERT_GE(first.size(), 2u);
  ASSERT_GE(second.size(), 2u);
  const std::size_t tracks = q.model.editor.score.tracks.size();

  // Their chunks interleave, then the continuation's result arrives before the deduction's.
  q.send(first[0]);
  q.send(second[0]);
  const std::string both =
      first[0].get_if<Msg::LlmChunk>()->text + second[0].get_if<Msg::LlmChunk>()->text;
  // There is one display for all requests, so text from both ends up in the same string in order
  // of arrival.
  EXPECT_EQ(q.model.llm_hud, both);
  q.send(first.back());
  EXPECT_EQ(q.model.llm_hud, std::nullopt);
  const std::size_t after_first = q.model.editor.score.tracks.size();
  EXPECT_GT(after_first, tracks);
  q.send(second[1]);  // too late to be shown
  EXPECT_EQ(q.model.llm_hud, std::nullopt);
  // Landing does not depend on the display being shown: it was hidden by the first result, yet the
  // second still adds its tracks.
  q.send(second.back());
  EXPECT_GT(q.model.editor.score.tracks.size(), after_first);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the status free.
  EXPECT_EQ(q.model.status.rfind("descifrado · ", 0), 0u) << q.model.status;
}

TEST(LlmRequests, AResultLandsOnlyInTheProjectItWasAskedFor) {
  struct Row {
    const char* what;
    bool moves;
    void (*move)(Requests&);
  };
  // The first row is the control: with no move the result must land, which shows that the discards
  // in the other rows come from the move. Selecting project 1 needs the second project that the
  // loop body creates.
  const Row rows[] = {
      {"still active", false, [](Requests&) {}},
      {"another project selected", true,
       [](Requests& q) { q.send(Msg::SelectProject{.project = 1}); }},
      {"a generated piece opened", true,
       [](Requests& q) {
         korin_core::Score piece;
         piece.add_track(korin_core::Track{.name = "x"});
         korin_app_vistral::update::abrir_pieza_generada(q.model, Handle::Detached(), piece,
                                                         "génesis");
       }},
  };
  for (const Row& r : rows) {
    for (const int m : {0, 1}) {
      const auto mode = static_cast<std::uint8_t>(m);
      SCOPED_TRACE(testing::Message() << r.what << ", mode " << m);
      Requests q;
      // A second project, then back to the first, where the request starts.
      q.send(Msg::NewProject{});
      q.send(Msg::SelectProject{.project = 0});
      q.send(Msg::ShowOverview{});
      q.listen(mode);
      // The result is already finished when the move happens and is delivered only afterwards, so
      // the project has to be compared on delivery, not just when the request starts.
      std::vector<Msg> posted = q.take(1);
      ASSERT_FALSE(posted.empty());
      r.move(q);
      // Taken after the move, so it is the score of the project now active, the one a misplaced
      // result would change.
      const korin_core::Score before = q.model.editor.score;
      for (Msg& m : posted)
        q.send(std::move(m));
      // Holds for discarded results too: otherwise the display would stay up with no request left
      // to close it.
      EXPECT_EQ(q.model.llm_hud, std::nullopt);
      if (r.moves) {
        EXPECT_EQ(q.model.status, "resultado descartado: cambió el proyecto activo");
        EXPECT_EQ(q.model.editor.score, before);
      } else {
        EXPECT_GT(q.model.editor.score.tracks.size(), before.tracks.size());
      }
    }
  }
}

TEST(LlmRequests, BridgePlatformIsTheApplicationsEnvironment) {
  korin_test::TestPlatform p;
  p.vars["SCRIV_LLM_BACKEND"] = "mock";
  // The bridge must read the test's variables and not the process environment. The absent key
  // shows this on a machine that has one set.
  const auto ia = korin_app_vistral::update::plataforma_ia(p.plataforma());
  EXPECT_EQ(ia.env.get("SCRIV_LLM_BACKEND"), std::optional<std::string>("mock"));
  EXPECT_EQ(ia.env.get("ANTHROPIC_API_KEY"), std::nullopt);
  EXPECT_EQ(ia.reloj(), p.plataforma().wall_clock());
}

}  // namespace
}  // namespace llm_requests_test
