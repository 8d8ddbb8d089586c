/*
 * Checks the command a client would run, without running it. armar_cmd turns the client's settings
 * and a request into arguments, environment and working folder, while preparar_prompt turns the
 * messages into the prompt text and the image files that go with it. Falso serves here for its
 * temporary folder and a client that uses it. The image files belong to the prompt value and live
 * as long as it does, and the call number in their names comes from a counter shared by the
 * process, so tests read it instead of assuming a value.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "falso.hpp"
#include "plat/sys/base64.hpp"

namespace {

using claude_falso::Falso;
using plat::sys::Env;
using scriv_llm_claude_cli::ClaudeCliClient;
using scriv_llm_claude_cli::kArgsComplete;
using scriv_llm_claude_cli::kArgsStream;
using scriv_llm_claude_cli::LLAMADA;
using scriv_llm_claude_cli::Sesion;
using scriv_llm_core::Alcance;
using scriv_llm_core::ChatImage;
using scriv_llm_core::ChatMessage;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::Role;
using Args = std::vector<std::string>;

const ChatImage kJpeg{"image/jpeg", plat::sys::encode_base64("\xFF\xD8\xFF jpeg")};
// Spaces are outside the base64 alphabet, so this one never decodes and gets no file.
const ChatImage kRota{"image/png", "no es base64"};

// Argument lists are compared element by element, so the order here is part of what is checked,
// not just the set of tools.
const Args kSinCharla = {"--strict-mcp-config",
                         "--disallowedTools",
                         "Task",
                         "Bash",
                         "BashOutput",
                         "KillShell",
                         "Glob",
                         "Grep",
                         "Read",
                         "Edit",
                         "Write",
                         "NotebookEdit",
                         "WebFetch",
                         "WebSearch",
                         "TodoWrite",
                         "SlashCommand",
                         "Skill"};
// The chat list without Read: the prompt tells the agent to open attached images with that tool,
// so blocking it would make them unreachable.
const Args kSinCharlaConImagen = {"--strict-mcp-config",
                                  "--disallowedTools",
                                  "Task",
                                  "Bash",
                                  "BashOutput",
                                  "KillShell",
                                  "Glob",
                                  "Grep",
                                  "Edit",
                                  "Write",
                                  "NotebookEdit",
                                  "WebFetch",
                                  "WebSearch",
                                  "TodoWrite",
                                  "SlashCommand",
                                  "Skill"};
const Args kSinLectura = {"--strict-mcp-config", "--disallowedTools", "Task",      "Bash",
                          "BashOutput",          "KillShell",         "Edit",      "Write",
                          "NotebookEdit",        "WebFetch",          "WebSearch", "SlashCommand"};

Args concat(std::initializer_list<Args> parts) {
  Args all;
  for (const Args& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Takes the client by value, so the caller's own keeps its scope and one base can serve many
// cases.
ClaudeCliClient con(ClaudeCliClient client, Alcance alcance) {
  client.alcance = alcance;
  return client;
}

ChatRequest pide(std::vector<ChatMessage> messages, std::optional<std::string> system = {}) {
  return ChatRequest{.messages = std::move(messages), .system = std::move(system)};
}

TEST(ClaudeCliClient, TheProgramComesFromClaudeCliBinWhenItIsText) {
  struct Caso {
    const char* que;
    std::map<std::string, std::string, std::less<>> env;
    std::string bin;
  };
  // An empty value is a value and is kept, unlike an unset one. In the last case the byte F1 opens
  // a four-byte UTF-8 sequence that "o" cannot continue, so the text is invalid and the default
  // applies.
  const Caso casos[] = {
      {"unset", {}, "claude"},
      {"a path", {{"CLAUDE_CLI_BIN", "/opt/claude/bin/claude"}}, "/opt/claude/bin/claude"},
      {"empty, kept as is", {{"CLAUDE_CLI_BIN", ""}}, ""},
      {"not UTF-8 counts as unset", {{"CLAUDE_CLI_BIN", "/opt/a\xF1o"}}, "claude"},
  };
  for (const Caso& c : casos) {
    const ClaudeCliClient client(Env::of(c.env));
    EXPECT_EQ(client.bin, c.bin) << c.que;
    EXPECT_EQ(client.model_id(), "claude-cli") << c.que;
    EXPECT_TRUE(client.ve_imagenes());
    EXPECT_EQ(client.alcance, Alcance::Charla);
  }
}

// A builder returns a changed copy, which is why `base` can be reused throughout. A model made of
// white space, the ideographic space U+3000 included, means no model; any other is kept exactly,
// so " opus " keeps its spaces.
TEST(ClaudeCliClient, BuildersReplaceOneSettingEach) {
  const ClaudeCliClient base(Env::of({}));
  EXPECT_EQ(base.with_model(" \t\u3000").model_id(), "claude-cli");
  EXPECT_EQ(base.with_model(" \t").model, std::nullopt);
  const ClaudeCliClient opus = base.with_model(" opus ");
  EXPECT_EQ(opus.model_id(), "claude-cli: opus ");
  EXPECT_EQ(opus.model, " opus ");
  EXPECT_EQ(base.with_bin("/x/claude").bin, "/x/claude");

  // The second call replaces the first: a client holds one session at most, either new or resumed.
  ClaudeCliClient lleno = base.with_sesion(Sesion::nueva("a")).with_sesion(Sesion::reanudar("b"));
  EXPECT_EQ(lleno.sesion, Sesion::reanudar("b"));
  lleno.allowed_tools = {"Bash"};
  lleno.cwd = "/proyecto";
  lleno.alcance = Alcance::Taller;
  // Dropping the session must keep everything else, since a retry without it should run with the
  // same tools, folder and scope.
  const ClaudeCliClient sin = lleno.clone_sin_sesion();
  EXPECT_EQ(sin.sesion, std::nullopt);
  EXPECT_EQ(sin.allowed_tools, Args{"Bash"});
  EXPECT_EQ(sin.cwd, "/proyecto");
  EXPECT_EQ(sin.alcance, Alcance::Taller);
  EXPECT_EQ(lleno.sesion, Sesion::reanudar("b"));  // the original keeps its session
}

TEST(ArmarCmd, ArgumentsInTheirOrderForEachSetting) {
  const Falso falso;
  const ClaudeCliClient base = falso.cliente();
  ClaudeCliClient todo =
      con(base, Alcance::Taller).with_model("opus").with_sesion(Sesion::nueva("s-1"));
  todo.mcp_config = "/cfg/mcp.json";
  todo.allowed_tools = {"Bash", "Read"};
  ClaudeCliClient mcp_en_charla = base;
  mcp_en_charla.mcp_config = "/cfg/mcp.json";
  ClaudeCliClient mcp_en_llave = con(base, Alcance::Llave);
  mcp_en_llave.mcp_config = "/cfg/mcp.json";

  const ChatRequest hola = ChatRequest::una_vuelta("hola", 64);
  const std::vector<ChatMessage> tres = {
      {Role::User, "a"}, {Role::Assistant, "b"}, {Role::User, "c"}};
  struct Caso {
    const char* que;
    ClaudeCliClient client;
    ChatRequest request;
    Args args;  // after "-p", the prompt and the stream arguments
  };
  // Most cases change one setting from the chat base; the last sets them together to fix their
  // relative order. The strict MCP flag comes from the MCP setting outside chat, but in chat from
  // the tool list, so it appears once in either. An image that cannot be decoded still keeps Read,
  // because the choice depends on the request having images, not on files being written.
  const Caso casos[] = {
      {"chat: fifteen tools taken away", base, hola, kSinCharla},
      {"chat with an image: Read stays", base, pide({{Role::User, "mira", {kJpeg}}}),
       kSinCharlaConImagen},
      {"chat with an image that does not decode: Read stays too", base,
       pide({{Role::User, "mira", {kRota}}}), kSinCharlaConImagen},
      {"read: ten tools taken away", con(base, Alcance::Lectura), hola, kSinLectura},
      {"workshop", con(base, Alcance::Taller), hola, {"--permission-mode", "acceptEdits"}},
      {"key", con(base, Alcance::Llave), hola, {"--permission-mode", "bypassPermissions"}},
      {"system text in chat replaces the agent's", base, hola.con_sistema("Sé breve."),
       concat({{"--system-prompt", "Sé breve."}, kSinCharla})},
      {"system text in other scopes is appended", con(base, Alcance::Lectura),
       hola.con_sistema(" Sé breve. "),
       concat({{"--append-system-prompt", " Sé breve. "}, kSinLectura})},
      {"a blank system text adds nothing", base, hola.con_sistema(" \n\t"), kSinCharla},
      {"a new session", base.with_sesion(Sesion::nueva("s-1")), hola,
       concat({{"--session-id", "s-1"}, kSinCharla})},
      {"a resumed session", base.with_sesion(Sesion::reanudar("s-2")), pide(tres),
       concat({{"--resume", "s-2"}, kSinCharla})},
      {"MCP in chat: not strict by itself, chat adds its own", mcp_en_charla, hola,
       concat({{"--mcp-config", "/cfg/mcp.json"}, kSinCharla})},
      {"MCP in key scope is strict",
       mcp_en_llave,
       hola,
       {"--mcp-config", "/cfg/mcp.json", "--strict-mcp-config", "--permission-mode",
        "bypassPermissions"}},
      {"everything, in order",
       todo,
       hola.con_sistema("S"),
       {"--model", "opus", "--append-system-prompt", "S", "--session-id", "s-1", "--mcp-config",
        "/cfg/mcp.json", "--strict-mcp-config", "--allowedTools", "Bash", "Read",
        "--permission-mode", "acceptEdits"}},
  };
  for (const Caso& c : casos) {
    const auto cmd = c.client.armar_cmd(c.request, kArgsStream);
    const Args& args = cmd.proceso.args;
    // Stops before the iterators below could run past the end of a shorter list.
    ASSERT_GE(args.size(), 2 + kArgsStream.size()) << c.que;
    EXPECT_EQ(args[0], "-p") << c.que;
    // The layout is "-p", the prompt, four stream arguments, then the settings from index 6. The 4
    // and the 6 must change together with the length of kArgsStream.
    EXPECT_EQ(Args(args.begin() + 2, args.begin() + 2 + 4), kArgsStream) << c.que;
    EXPECT_EQ(Args(args.begin() + 6, args.end()), c.args) << c.que;
  }
  // Compares the whole list at once, so this check does not depend on how many arguments the plain
  // mode adds.
  const auto plain = base.armar_cmd(hola, kArgsComplete);
  EXPECT_EQ(plain.proceso.args, concat({{"-p", "hola"}, kArgsComplete, kSinCharla}));
}

TEST(ArmarCmd, ProgramEnvironmentAndFolderPerScope) {
  const Falso falso;
  ClaudeCliClient client = falso.cliente().with_bin("mi-claude");
  client.env = {{"A", "1"}, {"B", "2"}};
  struct Caso {
    Alcance alcance;
    std::optional<std::filesystem::path> cwd;
    std::filesystem::path want;
  };
  // Outside chat the client's folder is used when set, and the temporary folder stands in when it
  // is not.
  const Caso casos[] = {
      {Alcance::Charla, std::nullopt, falso.tmp()},
      {Alcance::Charla, "/proyecto", falso.tmp()},  // chat never runs in the user's folder
      {Alcance::Lectura, "/proyecto", "/proyecto"},
      {Alcance::Llave, std::nullopt, falso.tmp()},
  };
  for (const Caso& c : casos) {
    client.alcance = c.alcance;
    client.cwd = c.cwd;
    const auto cmd = client.armar_cmd(ChatRequest::una_vuelta("x", 1), kArgsStream);
    EXPECT_EQ(cmd.proceso.cwd, c.want) << static_cast<int>(c.alcance);
    EXPECT_EQ(cmd.proceso.program, "mi-claude");
    EXPECT_EQ(cmd.proceso.extra_env, client.env);
    EXPECT_EQ(cmd.proceso.env.get("TMPDIR"), falso.tmp().string());
    // Asks for the child to end with its parent, so that a caller that is killed does not leave
    // the agent running.
    EXPECT_TRUE(cmd.proceso.die_with_parent);
  }
}

TEST(PrepararPrompt, TranscriptLastUserTextOrTheOneTurn) {
  const Falso falso;
  const ClaudeCliClient nuevo = falso.cliente();
  const ClaudeCliClient reanuda = nuevo.with_sesion(Sesion::reanudar("s"));
  const ClaudeCliClient empieza = nuevo.with_sesion(Sesion::nueva("s"));
  const std::vector<ChatMessage> tres = {
      {Role::User, "a"}, {Role::Assistant, "b"}, {Role::User, "c"}};
  struct Caso {
    const char* que;
    // A reference, so the three clients above must outlive the table.
    const ClaudeCliClient& client;
    std::vector<ChatMessage> messages;
    std::string prompt;
  };
  // Resuming is decided before the single-turn rule: one assistant turn gives "" on a resumed
  // session but its own text on a fresh client. A single turn is sent untouched, without a role
  // label or trimming; labels appear from two turns on.
  const Caso casos[] = {
      {"a transcript", nuevo, tres, "Usuario: a\n\nAsistente: b\n\nUsuario: c\n\nAsistente:"},
      {"a new session sends it too", empieza, tres,
       "Usuario: a\n\nAsistente: b\n\nUsuario: c\n\nAsistente:"},
      {"resuming sends the last user text", reanuda, tres, "c"},
      {"resuming without a user turn", reanuda, {{Role::Assistant, "b"}}, ""},
      {"one turn as it is", nuevo, {{Role::Assistant, "  sólo esto\n"}}, "  sólo esto\n"},
      {"no turn", nuevo, {}, ""},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(c.client.preparar_prompt(pide(c.messages)).texto, c.prompt) << c.que;
}

// A prompt that starts with a dash could be read as an option by the program. Just the first
// character matters, so "hola -x" passes unchanged, and an empty prompt gets no space.
TEST(ArmarCmd, APromptThatLooksLikeAnOptionGetsALeadingSpace) {
  const Falso falso;
  const ClaudeCliClient client = falso.cliente();
  for (const auto& [texto, want] : std::vector<std::pair<std::string, std::string>>{
           {"-hola", " -hola"}, {"--help", " --help"}, {"hola -x", "hola -x"}, {"", ""}}) {
    EXPECT_EQ(client.armar_cmd(ChatRequest::una_vuelta(texto, 1), kArgsStream).proceso.args.at(1),
              want);
  }
}

TEST(PrepararPrompt, ImagesGoToPrivateFilesNamedByTheCall) {
  const Falso falso;
  const ClaudeCliClient client = falso.cliente();
  const ChatImage webp{"image/webp", plat::sys::encode_base64("RIFF webp")};
  const ChatImage gif{"image/gif", "R0lGODdh"};
  const ChatImage png{"image/png", "iVBORw=="};
  // An unknown type still gets a file, with the png extension.
  const ChatImage otra{"image/JPEG", "AAAA"};  // compared exactly: not the JPEG type
  const ChatRequest request = pide({
      {Role::User, "uno", {kJpeg, kRota, webp}},
      {Role::Assistant, "dos", {gif}},
      {Role::User, "tres", {png, otra}},
  });

  // Read before the call, because the prompt uses the current number in its names and leaves the
  // counter one higher.
  const std::uint64_t llamada = LLAMADA.load();
  auto prompt = client.preparar_prompt(request);
  EXPECT_EQ(LLAMADA.load(), llamada + 1);
  const std::filesystem::path carpeta = prompt.imagenes.carpeta();
  ASSERT_EQ(carpeta.parent_path(), falso.tmp());
  // The name is made of process id, call number, message index, image index and extension.
  const auto nombre = [&](int m, int i, const char* ext) {
    return carpeta / fmt::format("tenvo-claude-img-{}-{}-{}-{}.{}", ::getpid(), llamada, m, i, ext);
  };
  // The broken image at (0, 1) is skipped but keeps its index, so the next one is still (0, 2).
  // Images of assistant turns are written as well.
  const std::vector<std::filesystem::path> want = {nombre(0, 0, "jpg"), nombre(0, 2, "webp"),
                                                   nombre(1, 0, "gif"), nombre(2, 0, "png"),
                                                   nombre(2, 1, "png")};
  EXPECT_EQ(prompt.imagenes.archivos(), want);
  // The header lists just the files that were written, in the same order, and a blank line parts
  // it from the transcript.
  std::string header = "Imágenes adjuntas (abrilas con tu herramienta Read):\n";
  for (const auto& path : want)
    header += "- " + path.string() + "\n";
  EXPECT_EQ(prompt.texto,
            header + "\nUsuario: uno\n\nAsistente: dos\n\nUsuario: tres\n\nAsistente:");

  EXPECT_EQ(plat::sys::read_file(want[0]), *plat::sys::decode_base64(kJpeg.data));
  // "R0lGODdh" is base64 for these six bytes.
  EXPECT_EQ(plat::sys::read_file(want[2]), "GIF87a");
  struct stat info {};
  ASSERT_EQ(::lstat(carpeta.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& path : want) {
    // lstat does not follow links, so a symbolic link in place of the file would fail the
    // regular-file check.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }

  // A second prompt takes the next call number; the first one's files go with their value.
  {
    // Lives only inside this block; its end removes its own folder, and the check after it shows
    // that the first prompt's folder is untouched.
    const auto otro = client.preparar_prompt(pide({{Role::User, "x", {kJpeg}}}));
    EXPECT_EQ(otro.imagenes.archivos().at(0).filename(),
              fmt::format("tenvo-claude-img-{}-{}-0-0.jpg", ::getpid(), llamada + 1));
    EXPECT_NE(otro.imagenes.carpeta(), carpeta);
  }
  EXPECT_TRUE(std::filesystem::exists(carpeta));
  { const auto moved = std::move(prompt); }
  // The move handed the files to `moved`, whose scope ended at once, so they are gone although
  // `prompt` itself still exists.
  EXPECT_FALSE(std::filesystem::exists(carpeta));
  EXPECT_TRUE(std::filesystem::is_empty(falso.tmp()));
}

TEST(PrepararPrompt, ImagesThatCannotBeWrittenOrDecodedAreLeftOut) {
  const Falso falso;
  ClaudeCliClient client = falso.cliente();
  // With no file written there is no header either, and no empty folder stays behind.
  EXPECT_EQ(client.preparar_prompt(pide({{Role::User, "hola", {kRota}}})).texto, "hola");
  EXPECT_TRUE(std::filesystem::is_empty(falso.tmp()));

  // The folder for the images cannot be created under a path that does not exist. The prompt is
  // still made, without the header, so the request goes on with its text alone.
  client.entorno = Env::of({{"TMPDIR", (falso.tmp() / "no-existe").string()}});
  const auto prompt = client.preparar_prompt(pide({{Role::User, "hola", {kJpeg}}}));
  EXPECT_EQ(prompt.texto, "hola");
  EXPECT_TRUE(prompt.imagenes.archivos().empty());
}

}  // namespace
