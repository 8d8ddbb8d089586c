/*
 * Runs the client against a scripted fake program and checks what a call returns, what it shows
 * while streaming and what it leaves behind. A test gives Falso its script lines, takes a client
 * from it, calls stream or complete, and reads back what a run recorded, such as arguments,
 * folder, environment or the id of a child process. Runs are numbered from 0 across all calls on
 * one Falso, so tests that loop over both modes must look at the latest run, not at a fixed one.
 */
#include <thread>

#include "falso.hpp"
#include "plat/sys/base64.hpp"

namespace {

using namespace std::chrono_literals;
using claude_falso::Falso;
using claude_falso::sigue_vivo;
using scriv_llm_claude_cli::ClaudeCliClient;
using scriv_llm_claude_cli::Sesion;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatMessage;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::Role;
using scriv_llm_core::StopReason;
using Clock = std::chrono::steady_clock;

// Builds an `out` script line, which makes the fake print the rest to standard output. The doubled
// braces are fmt's escape for single ones. The text goes into the JSON unescaped, so it must hold
// no quotes, backslashes or control characters.
std::string out_delta(std::string_view text) {
  return fmt::format(
      R"(out {{"type":"stream_event","event":{{"type":"content_block_delta","delta":{{"text":"{}"}}}}}})",
      text);
}

// Keeps the final result apart from the pieces shown on the way, because the two may differ: a
// result text replaces the joined deltas.
struct Stream {
  ChatResult result;
  std::vector<std::string> deltas;
};

Stream stream(const ClaudeCliClient& client, const ChatRequest& request,
              std::stop_token stop = {}) {
  Stream s;
  // Each piece is copied into a string, so the list does not depend on the buffer behind the view
  // once the callback returns.
  s.result = client.stream(
      request, [&](std::string_view piece) { s.deltas.emplace_back(piece); }, stop);
  return s;
}

const ChatRequest kHola = ChatRequest::una_vuelta("hola", 64);
const ChatRequest kTres{.messages = {{Role::User, "a"}, {Role::Assistant, "b"}, {Role::User, "c"}}};
// What kTres becomes when sent whole: labelled turns parted by blank lines, ending in an open
// label for the reply.
const std::string kTranscript = "Usuario: a\n\nAsistente: b\n\nUsuario: c\n\nAsistente:";

// With no result line the answer is the joined deltas, "Ho" + "la" + "" = "Hola", and usage stays
// unset. The line that is not JSON is skipped without ending the call, and the empty delta still
// reaches the callback.
TEST(Stream, DeltasReachTheCallerInOrder) {
  const Falso falso({out_delta("Ho"), "out not json", out_delta("la"), out_delta("")});
  const Stream s = stream(falso.cliente(), kHola);
  EXPECT_EQ(s.deltas, (std::vector<std::string>{"Ho", "la", ""}));
  EXPECT_EQ(s.result, (ChatResponse{"Hola", StopReason{"end_turn"}, std::nullopt}));
}

TEST(Stream, OutcomesOfARunWithoutSession) {
  struct Caso {
    const char* que;
    std::vector<std::string> script;
    ChatResult want;
  };
  // A result line outweighs the exit status: with one that is no error, exit 1 still succeeds, and
  // without one the same status is a failure even after a delta was shown. In the first case the 5
  // cache creation tokens land in the fourth usage field, cache writes.
  const Caso casos[] = {
      {"the result text wins over the deltas, with usage",
       {out_delta("borrador"),
        R"(out {"type":"result","result":"final","usage":{"input_tokens":10,"cache_creation_input_tokens":5}})"},
       ChatResponse{"final", StopReason{"end_turn"}, ChatUsage{10, 0, 0, 5}}},
      {"an error result without text",
       {R"(out {"type":"result","is_error":true})"},
       std::unexpected(ChatError::backend("error de claude"))},
      {"exit 1 after a result that is no error succeeds",
       {R"(out {"type":"result","result":"ok"})", "exit 1"},
       ChatResponse{"ok", StopReason{"end_turn"}, std::nullopt}},
      {"exit 1 without a result: standard error, trimmed",
       {out_delta("algo"), "err   se cayó  ", "exit 1"},
       std::unexpected(ChatError::backend("claude salió con error: se cayó"))},
  };
  for (const Caso& c : casos) {
    const Falso falso(c.script);
    EXPECT_EQ(stream(falso.cliente(), kHola).result, c.want) << c.que;
    // Failures are included here: with no session to drop, a failed call is not tried again.
    EXPECT_EQ(falso.runs(), 1) << c.que;
  }
}

TEST(Stream, AFailedRunWithASessionAndNothingShownIsRetriedWithoutIt) {
  // The bracketed prefixes limit a line to runs with or without a session, so one script can make
  // the first attempt fail and the second succeed.
  const std::vector<std::string> script = {
      "[sesion] err sesión desconocida", "[sesion] exit 1", "[sin-sesion] " + out_delta("re"),
      R"([sin-sesion] out {"type":"result","result":"respuesta"})"};
  for (const Sesion& sesion : {Sesion::nueva("s-1"), Sesion::reanudar("s-1")}) {
    const Falso falso(script);
    const Stream s = stream(falso.cliente().with_sesion(sesion), kTres);
    EXPECT_EQ(s.result, (ChatResponse{"respuesta", StopReason{"end_turn"}, std::nullopt}));
    EXPECT_EQ(s.deltas, std::vector<std::string>{"re"});
    ASSERT_EQ(falso.runs(), 2);
    const auto primera = falso.args(0), segunda = falso.args(1);
    // Argument 1 is the prompt. A new session needs the whole transcript, while a resumed one gets
    // just the last user text, "c".
    EXPECT_EQ(primera.at(1), sesion.kind == Sesion::Nueva ? kTranscript : "c");
    // Without a session the agent knows none of the earlier turns, so the retry must send the
    // transcript even when the first attempt sent only "c".
    EXPECT_EQ(segunda.at(1), kTranscript);
    for (const char* flag : {"--session-id", "--resume"})
      EXPECT_EQ(std::count(segunda.begin(), segunda.end(), flag), 0);
  }
}

// Once the caller has seen "medio", a second run would show text from two attempts in a row. The
// error is therefore returned as it is, although the client has a session that could be dropped.
TEST(Stream, ARunThatShowedTextIsNotRetried) {
  const Falso falso({out_delta("medio"), R"(out {"type":"result","is_error":true,"result":"x"})"});
  const Stream s = stream(falso.cliente().with_sesion(Sesion::nueva("s")), kHola);
  EXPECT_EQ(s.result, std::unexpected(ChatError::backend("x")));
  EXPECT_EQ(s.deltas, std::vector<std::string>{"medio"});
  EXPECT_EQ(falso.runs(), 1);
}

TEST(Complete, OutcomesOfAPlainRun) {
  struct Caso {
    const char* que;
    std::vector<std::string> script;
    ChatResult want;
  };
  // For a failing exit the message takes standard error when it has text and falls back to
  // standard output, trimmed either way. With exit 0 the output must parse as JSON, and the
  // expected parse error is computed from the same bytes, including the newline that the fake puts
  // after an `out` line.
  const Caso casos[] = {
      {"a reply",
       {R"(out {"type":"result","result":"Hola","usage":{"output_tokens":2}})"},
       ChatResponse{"Hola", StopReason{"end_turn"}, ChatUsage{0, 2, 0, 0}}},
      {"exit 1, standard error empty: standard output",
       {"out boom", "exit 1"},
       std::unexpected(ChatError::backend("claude salió con error: boom"))},
      {"exit 1: standard error first",
       {"out boom", "err  sin sesión ", "exit 2"},
       std::unexpected(ChatError::backend("claude salió con error: sin sesión"))},
      {"output that is not JSON",
       {"out {\"result\":"},
       std::unexpected(
           ChatError::backend("salida de claude no es JSON: " +
                              plat::json::to_string(plat::json::parse("{\"result\":\n").error())))},
      {"an error reply",
       {R"(out {"is_error":true})"},
       std::unexpected(ChatError::backend("error de claude"))},
  };
  for (const Caso& c : casos) {
    const Falso falso(c.script);
    EXPECT_EQ(falso.cliente().complete(kHola), c.want) << c.que;
  }
}

// The reply has no `type` member, which a plain run does not need: the whole output is read as one
// object. The retry again swaps the last user text for the full transcript.
TEST(Complete, AFailedRunWithASessionIsRetriedWithoutIt) {
  const Falso falso({"[sesion] exit 1", R"([sin-sesion] out {"result":"bien"})"});
  EXPECT_EQ(falso.cliente().with_sesion(Sesion::reanudar("s")).complete(kTres),
            (ChatResponse{"bien", StopReason{"end_turn"}, std::nullopt}));
  ASSERT_EQ(falso.runs(), 2);
  EXPECT_EQ(falso.args(1).at(1), kTranscript);
}

// Two ways a start can fail give two kinds of error. A name that is not found is reported as a
// missing credential with install advice. A folder does exist but cannot be executed, so the
// system's own reason is passed on as a backend error.
TEST(Client, AProgramThatCannotStartSaysWhy) {
  const Falso falso;
  const auto missing = falso.cliente().with_bin("claude-que-no-existe");
  const auto texto =
      "no encontré el binario «claude-que-no-existe» — instala Claude Code y "
      "`claude login`";
  EXPECT_EQ(missing.complete(kHola), std::unexpected(ChatError::missing_credential(texto)));
  EXPECT_EQ(stream(missing, kHola).result, std::unexpected(ChatError::missing_credential(texto)));

  const auto folder = falso.cliente().with_bin(falso.tmp().string());
  EXPECT_EQ(folder.complete(kHola),
            std::unexpected(ChatError::backend(
                fmt::format("no pude ejecutar «{}»: Permission denied", falso.tmp().string()))));
}

// Looks at the call from inside the child process: the prompt that begins with a dash arrives with
// a space before it, the working folder is the temporary one, and no descriptors beyond the three
// standard ones are inherited.
TEST(Client, TheProgramSeesItsArgumentsFolderAndEnvironment) {
  const Falso falso({R"(out {"result":"ok"})"});
  ClaudeCliClient client = falso.cliente();
  client.env.emplace_back("EXTRA", "sí");
  EXPECT_TRUE(client.complete(ChatRequest::una_vuelta("-hola", 8)));
  const auto args = falso.args(0);
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[0], "-p");
  EXPECT_EQ(args[1], " -hola");
  EXPECT_EQ(args[2], "--output-format");
  EXPECT_EQ(falso.leer(0, "cwd"), falso.tmp().string());
  const std::string env = falso.leer(0, "env");
  EXPECT_TRUE(env.find(std::string("EXTRA=sí\0", 9)) != std::string::npos);
  EXPECT_TRUE(env.find("TMPDIR=" + falso.tmp().string()) != std::string::npos);
  EXPECT_EQ(falso.leer(0, "fds"), "0 1 2 ");
}

TEST(Client, ImageFilesArePrivateWhileTheProgramRunsAndGoneAfter) {
  const Falso falso({R"(out {"type":"result","result":"visto"})"});
  const ChatRequest request{.messages = {{Role::User,
                                          "mira",
                                          {{"image/png", plat::sys::encode_base64("png")},
                                           {"image/gif", plat::sys::encode_base64("gif")}}}}};
  // Both modes share one Falso, so the second pass is run 1; `runs() - 1` picks the record of the
  // call just made.
  for (const bool streaming : {false, true}) {
    const ClaudeCliClient client = falso.cliente();
    const ChatResult result = streaming ? stream(client, request).result : client.complete(request);
    // A failed call yields an empty text here, so the check fails with a readable message instead
    // of reading a value that is not there.
    EXPECT_EQ(result.value_or(ChatResponse{}).text, "visto");
    const int run = falso.runs() - 1;
    const std::string images = falso.leer(run, "images");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
    EXPECT_EQ(images.find("missing"), std::string::npos) << images;
    std::size_t private_files = 0;
    // Counts the lines that end in mode 600 for the file and 700 for its folder. Each search
    // starts one past the last match, and the loop ends at npos.
    for (std::size_t at = 0; (at = images.find(" 600 700\n", at)) != std::string::npos; ++at)
      ++private_files;
    EXPECT_EQ(private_files, 2u) << images;
    EXPECT_TRUE(std::filesystem::is_empty(falso.tmp()));
  }
}

// Afterwards nothing of the fake runs: neither it nor the process it left behind.
void no_queda_nada(const Falso& falso) {
  // Without this the loop would pass having checked nothing if the fake had never started.
  ASSERT_GT(falso.runs(), 0);
  for (int run = 0; run < falso.runs(); ++run) {
    const std::string grandchild = falso.leer(run, "grandchild");
    // An empty record would mean that the grandchild never started, and then finding it gone would
    // prove nothing.
    EXPECT_FALSE(grandchild.empty()) << run;
    EXPECT_FALSE(sigue_vivo(grandchild)) << run;
  }
}

// The fake sleeps for 30 s against a limit of 1 s, so a return within 5 s can only come from the
// limit. The streaming message also tells how much had arrived: "ya" is 2 characters. The plain
// mode has shown nothing and says so in other words.
TEST(Hygiene, TheTimeLimitEndsEitherModeAndKillsEverything) {
  const Falso falso({out_delta("ya"), "grandchild", "sleep 30000"});
  const ClaudeCliClient client = falso.cliente().with_bin(KORIN_FAKE_CLAUDE);
  const ChatRequest request = kHola.con_espera(1);
  const std::string bin = KORIN_FAKE_CLAUDE;

  auto started = Clock::now();
  EXPECT_EQ(stream(client, request).result,
            std::unexpected(ChatError::network(fmt::format(
                "«{}» no terminó en los 1 s que pidió quien llamó (alcanzó a emitir 2 caracteres)",
                bin))));
  EXPECT_LT(Clock::now() - started, 5s);

  started = Clock::now();
  EXPECT_EQ(client.complete(request),
            std::unexpected(ChatError::network(
                fmt::format("«{}» no contestó en los 1 s que pidió quien llamó", bin))));
  EXPECT_LT(Clock::now() - started, 5s);
  EXPECT_EQ(falso.runs(), 2);
  no_queda_nada(falso);
}

TEST(Hygiene, AStopRequestEndsTheCall) {
  const Falso falso({"grandchild", "sleep 30000"});
  for (const bool streaming : {false, true}) {
    std::stop_source stop;
    // Stops once the fake is asleep, its grandchild started.
    std::jthread stopper([&, run = falso.runs()] {
      while (falso.leer(run, "grandchild").empty())
        std::this_thread::sleep_for(10ms);
      stop.request_stop();
    });
    const auto started = Clock::now();
    const ChatResult result = streaming ? stream(falso.cliente(), kHola, stop.get_token()).result
                                        : falso.cliente().complete(kHola, stop.get_token());
    EXPECT_EQ(result, std::unexpected(ChatError::cancelled()));
    EXPECT_LT(Clock::now() - started, 5s);
  }
  no_queda_nada(falso);
}

// The first fake writes 10 MiB to standard error before its result, far more than a pipe holds, so
// a caller that left that pipe unread would block it for good. The second leaves a live child
// behind after its result. Both calls must still return "ok", and the child must be gone
// afterwards.
TEST(Hygiene, NeitherAFloodOfStandardErrorNorALingeringDescendantHoldsTheCall) {
  const Falso flood({"grandchild", "flood 10485760", R"(out {"type":"result","result":"ok"})"});
  const Falso lingering({"grandchild", R"(out {"type":"result","result":"ok"})"});
  for (const Falso* falso : {&flood, &lingering}) {
    const auto started = Clock::now();
    EXPECT_EQ(stream(falso->cliente(), kHola).result.value_or(ChatResponse{}).text, "ok");
    EXPECT_EQ(falso->cliente().complete(kHola).value_or(ChatResponse{}).text, "ok");
    EXPECT_LT(Clock::now() - started, 20s);
    no_queda_nada(*falso);
  }
}

// An agent that writes without pause is held to the request's time limit however it writes, and
// what it writes is bounded: one line without end, or stream events without end, in either mode.
TEST(Hygiene, AnAgentThatNeverStopsWritingEndsByItsTimeLimit) {
  const std::string delta =
      R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"text":"x"}}})";
  const std::string bin = KORIN_FAKE_CLAUDE;
  // Either ending is accepted below, because the speed of the machine decides whether the size cap
  // or the 3 s limit is reached first.
  const std::string too_large = fmt::format(
      "la salida de «{}» es demasiado grande (más de 64 MiB, o una línea de más de 8 MiB)", bin);
  for (const std::string& flood : {std::string("unbroken"), "spam " + delta}) {
    const Falso falso({flood});
    for (const bool streaming : {false, true}) {
      const ChatRequest request = kHola.con_espera(3);
      const auto started = Clock::now();
      const ChatResult result =
          streaming ? stream(falso.cliente(), request).result : falso.cliente().complete(request);
      EXPECT_LT(Clock::now() - started, 4s) << flood << (streaming ? " stream" : " complete");
      ASSERT_FALSE(result.has_value());
      const std::string& text = result.error().text;
      // The short prefix fits the timeout messages of both modes, "no terminó" when streaming and
      // "no contestó" otherwise.
      EXPECT_TRUE(text == too_large || text.starts_with("«" + bin + "» no"))
          << flood << (streaming ? " stream: " : " complete: ") << text;
    }
  }
}

// The retry without the session runs within what is left of the first attempt's time limit.
TEST(Hygiene, TheRetryWithoutSessionKeepsTheTimeLimit) {
  const std::string bin = KORIN_FAKE_CLAUDE;
  for (const bool streaming : {false, true}) {
    // The first attempt uses about 3 of the 4 seconds, which leaves about 1 for the retry. A retry
    // with a fresh limit would end near 7 s and break the 5 s bound.
    const Falso falso({"[sesion] sleep 3000", "[sesion] exit 1", "[sin-sesion] sleep 30000"});
    const ClaudeCliClient client = falso.cliente().with_sesion(Sesion::nueva("s"));
    const ChatRequest request = kHola.con_espera(4);
    const auto started = Clock::now();
    const ChatResult result = streaming ? stream(client, request).result : client.complete(request);
    EXPECT_LT(Clock::now() - started, 5s) << (streaming ? "stream" : "complete");
    EXPECT_EQ(falso.runs(), 2);
    ASSERT_FALSE(result.has_value());
    // The timeout of the retry is what the caller gets, not the exit failure of the first attempt.
    EXPECT_EQ(result.error().kind, ChatError::Network) << result.error().text;
  }
}

// What the agent says in a failure reaches the message at most 1 KiB long and without controls.
TEST(ErrorTexts, WhatTheAgentSaysIsQuotedShortAndClean) {
  // The limit applies to the quoted part: the prefix and the ellipsis come on top of the 1024
  // bytes that are kept.
  const std::string long_err = "claude salió con error: " + std::string(1024, 'e') + "…";
  struct Caso {
    const char* que;
    std::vector<std::string> script;
    std::string want;
  };
  // The escapes in the second script are JSON ones, so the controls appear only after parsing. The
  // escape character then becomes U+FFFD and the newline a space, while the printable "[2J" stays.
  const Caso casos[] = {
      {"a flood of standard error", {"flood 100000", "exit 1"}, long_err},
      {"an error result with controls",
       {R"(out {"type":"result","is_error":true,"result":"\u001b[2Jmal\nfin"})"},
       "\uFFFD[2Jmal fin"},
      {"a long error result",
       {R"(out {"type":"result","is_error":true,"result":")" + std::string(3000, 'r') + "\"}"},
       std::string(1024, 'r') + "…"},
  };
  for (const Caso& c : casos) {
    const Falso falso(c.script);
    for (const bool streaming : {false, true}) {
      const ChatResult result =
          streaming ? stream(falso.cliente(), kHola).result : falso.cliente().complete(kHola);
      EXPECT_EQ(result, std::unexpected(ChatError::backend(c.want)))
          << c.que << (streaming ? " stream" : " complete");
    }
  }
}

// A korin killed in the middle of a call leaves its image folder behind; a later process sweeps
// it, and only it, at its first call.
TEST(Client, ImageFoldersOfAProcessThatIsGoneAreSwept) {
  const Falso falso({R"(out {"result":"ok"})"});
  // This process id is above the highest that Linux hands out, so no running process can own the
  // folder.
  const std::filesystem::path dead = falso.tmp() / "tenvo-claude-99999999-Ab3dE9";
  // The parent of the test is surely alive and is not the test itself, so the folder survives only
  // if the sweep checks whether the owner runs, not whether it is the caller.
  const std::filesystem::path live =
      falso.tmp() / fmt::format("tenvo-claude-{}-Zz9yX8", ::getppid());
  // Shares the prefix but has "img" where the folders carry a process id, so the sweep must leave
  // it alone.
  const std::filesystem::path other = falso.tmp() / "tenvo-claude-img-1-0-0-0.png";
  for (const auto& dir : {dead, live})
    std::filesystem::create_directory(dir);
  // Puts a file in the folder, so the sweep has to delete contents too and not just an empty
  // folder.
  std::ofstream(dead / "tenvo-claude-img-99999999-0-0-0.png") << "png";
  std::ofstream(other) << "png";
  EXPECT_TRUE(falso.cliente().complete(kHola));
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
