#include "scriv_llm_claude_cli/comando.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <set>

#include "plat/sys/base64.hpp"
#include "plat/sys/dirs.hpp"
#include "plat/unicode/text.hpp"
#include "scriv_llm_claude_cli/cliente.hpp"

namespace scriv_llm_claude_cli {

using scriv_llm_core::Alcance;
using scriv_llm_core::ChatMessage;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::Role;

namespace {

constexpr std::string_view kPrefijoCarpeta = "tenvo-claude-";

std::string_view extension(std::string_view media_type) {
  if (media_type == "image/jpeg") return "jpg";
  if (media_type == "image/webp") return "webp";
  if (media_type == "image/gif") return "gif";
  return "png";
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string base_prompt(const std::vector<ChatMessage>& messages, bool reanudar) {
  if (reanudar) {
    const auto last_user = std::find_if(messages.rbegin(), messages.rend(),
                                        [](const ChatMessage& m) { return m.role == Role::User; });
    return last_user == messages.rend() ? std::string() : last_user->content;
  }
  if (messages.size() == 1) return messages.front().content;
  if (messages.empty()) return {};
  std::string transcript;
  for (const ChatMessage& m : messages)
    transcript +=
        fmt::format("{}: {}\n\n", m.role == Role::User ? "Usuario" : "Asistente", m.content);
  return transcript + "Asistente:";
}

// The agent's own tools that each read-only scope takes away.
constexpr std::string_view kSinCharla[] = {
    "Task",  "Bash",         "BashOutput", "KillShell", "Glob",      "Grep",         "Read", "Edit",
    "Write", "NotebookEdit", "WebFetch",   "WebSearch", "TodoWrite", "SlashCommand", "Skill"};
constexpr std::string_view kSinLectura[] = {"Task",      "Bash",        "BashOutput",   "KillShell",
                                            "Edit",      "Write",       "NotebookEdit", "WebFetch",
                                            "WebSearch", "SlashCommand"};

// The image folders that a korin killed in the middle of a call left in `temp`: those of this
// user named after a process that is gone. Each temporary folder is looked at once per process,
// and not at all where /proc cannot tell which processes live.
void barrer_huerfanas(const std::filesystem::path& temp) {
  static std::mutex mutex;
  static std::set<std::filesystem::path> barridas;
  {
    const std::scoped_lock lock(mutex);
    if (!barridas.insert(temp).second) return;
  }
  std::error_code ec;
  if (!std::filesystem::exists("/proc/self", ec)) return;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kPrefijoCarpeta)) continue;
    const std::string_view resto = std::string_view(name).substr(kPrefijoCarpeta.size());
    unsigned long pid = 0;
    const auto [end, error] = std::from_chars(resto.data(), resto.data() + resto.size(), pid);
    if (error != std::errc{} || end == resto.data() || *end != '-' ||
        pid == static_cast<unsigned long>(::getpid()) ||
        std::filesystem::exists(fmt::format("/proc/{}", pid), ec))
      continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
      continue;
    std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace

ImagenesTemporales::ImagenesTemporales(ImagenesTemporales&& other) noexcept
    : carpeta_(std::exchange(other.carpeta_, {})), archivos_(std::exchange(other.archivos_, {})) {}

ImagenesTemporales& ImagenesTemporales::operator=(ImagenesTemporales&& other) noexcept {
  if (this != &other) {
    borrar();
    carpeta_ = std::exchange(other.carpeta_, {});
    archivos_ = std::exchange(other.archivos_, {});
  }
  return *this;
}

ImagenesTemporales::~ImagenesTemporales() {
  borrar();
}

void ImagenesTemporales::borrar() {
  if (carpeta_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(carpeta_, ignored);
  carpeta_.clear();
  archivos_.clear();
}

std::optional<std::filesystem::path> ImagenesTemporales::escribir(const std::filesystem::path& temp,
                                                                  std::string_view name,
                                                                  std::string_view bytes) {
  if (carpeta_.empty()) {
    // The process in the name lets a later korin sweep the folder if this one is killed.
    std::string pattern = (temp / fmt::format("{}{}-XXXXXX", kPrefijoCarpeta, ::getpid())).string();
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    carpeta_ = pattern;
  }
  std::filesystem::path path = carpeta_ / std::filesystem::path(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  const bool written = write_all(fd, bytes);
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    return std::nullopt;
  }
  archivos_.push_back(path);
  return path;
}

Prompt ClaudeCliClient::preparar_prompt(const ChatRequest& request) const {
  Prompt prompt;
  const bool reanudar = sesion && sesion->kind == Sesion::Reanudar;
  prompt.texto = base_prompt(request.messages, reanudar);

  const std::uint64_t llamada = LLAMADA.fetch_add(1);
  const auto pid = static_cast<std::uint32_t>(::getpid());
  const std::filesystem::path temp = plat::sys::temp_dir(entorno);
  barrer_huerfanas(temp);
  std::string lista;
  for (std::size_t m = 0; m < request.messages.size(); ++m) {
    const auto& images = request.messages[m].images;
    for (std::size_t i = 0; i < images.size(); ++i) {
      const auto bytes = plat::sys::decode_base64(images[i].data);
      if (!bytes) continue;
      const std::string name = fmt::format("tenvo-claude-img-{}-{}-{}-{}.{}", pid, llamada, m, i,
                                           extension(images[i].media_type));
      if (const auto path = prompt.imagenes.escribir(temp, name, *bytes)) {
        if (!lista.empty()) lista += '\n';
        lista += "- " + path->string();
      }
    }
  }
  if (!lista.empty())
    prompt.texto = fmt::format("Imágenes adjuntas (abrilas con tu herramienta Read):\n{}\n\n{}",
                               lista, prompt.texto);
  return prompt;
}

Comando ClaudeCliClient::armar_cmd(const ChatRequest& request,
                                   const std::vector<std::string>& extra) const {
  Prompt prompt = preparar_prompt(request);
  if (prompt.texto.starts_with('-')) prompt.texto.insert(0, 1, ' ');

  std::vector<std::string> args = {"-p", std::move(prompt.texto)};
  args.insert(args.end(), extra.begin(), extra.end());
  if (model) args.insert(args.end(), {"--model", *model});
  if (request.system && !plat::unicode::trim_white_space(*request.system).empty())
    args.insert(args.end(),
                {alcance == Alcance::Charla ? "--system-prompt" : "--append-system-prompt",
                 *request.system});
  if (sesion)
    args.insert(args.end(),
                {sesion->kind == Sesion::Nueva ? "--session-id" : "--resume", sesion->id});
  if (mcp_config) {
    args.insert(args.end(), {"--mcp-config", mcp_config->string()});
    if (alcance == Alcance::Taller || alcance == Alcance::Llave)
      args.emplace_back("--strict-mcp-config");
  }
  if (!allowed_tools.empty()) {
    args.emplace_back("--allowedTools");
    args.insert(args.end(), allowed_tools.begin(), allowed_tools.end());
  }
  switch (alcance) {
    case Alcance::Charla: {
      // With images attached the agent needs Read to open their files, whether or not they
      // could be written.
      const bool con_imagenes = std::any_of(request.messages.begin(), request.messages.end(),
                                            [](const ChatMessage& m) { return !m.images.empty(); });
      args.insert(args.end(), {"--strict-mcp-config", "--disallowedTools"});
      for (std::string_view tool : kSinCharla)
        if (!(con_imagenes && tool == "Read")) args.emplace_back(tool);
      break;
    }
    case Alcance::Lectura:
      args.insert(args.end(), {"--strict-mcp-config", "--disallowedTools"});
      args.insert(args.end(), std::begin(kSinLectura), std::end(kSinLectura));
      break;
    case Alcance::Taller:
      args.insert(args.end(), {"--permission-mode", "acceptEdits"});
      break;
    case Alcance::Llave:
      args.insert(args.end(), {"--permission-mode", "bypassPermissions"});
      break;
  }

  std::filesystem::path dir = plat::sys::temp_dir(entorno);
  if (alcance != Alcance::Charla && cwd) dir = *cwd;
  return Comando{
      .proceso =
          plat::process::Command{
              .program = bin,
              .args = std::move(args),
              .env = entorno,
              .extra_env = env,
              .cwd = std::move(dir),
              // Request threads are abandoned when korin quits; the agent must not outlive it.
              .die_with_parent = true,
          },
      .imagenes = std::move(prompt.imagenes),
  };
}

}  // namespace scriv_llm_claude_cli
