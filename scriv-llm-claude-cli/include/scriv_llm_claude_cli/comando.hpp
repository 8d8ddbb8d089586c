// Building a run of the agent without starting it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/process.hpp"

namespace scriv_llm_claude_cli {

// The agent session a run belongs to.
struct Sesion {
  enum Kind : std::uint8_t {
    Nueva,     // start the session with this identifier
    Reanudar,  // resume it
  };
  Kind kind = Nueva;
  std::string id;

  static Sesion nueva(std::string id) { return {Nueva, std::move(id)}; }
  static Sesion reanudar(std::string id) { return {Reanudar, std::move(id)}; }
  bool operator==(const Sesion&) const = default;
};

// Counts the commands built by this process; each takes the value it found as its call number,
// which keeps the image file names of concurrent calls apart.
inline std::atomic<std::uint64_t> LLAMADA{0};

// The image files of one call, in a folder of their own (mode 0700, "tenvo-claude-<pid>-XXXXXX")
// inside the temporary folder; each file is created new, never through a link, with mode 0600.
// The folder goes, with everything in it, when the value does; the folders a killed korin left
// are swept when a later process first prepares a prompt.
class ImagenesTemporales {
 public:
  ImagenesTemporales() = default;
  ImagenesTemporales(ImagenesTemporales&& other) noexcept;
  ImagenesTemporales& operator=(ImagenesTemporales&& other) noexcept;
  ImagenesTemporales(const ImagenesTemporales&) = delete;
  ImagenesTemporales& operator=(const ImagenesTemporales&) = delete;
  ~ImagenesTemporales();

  // Writes `bytes` as `name`, making the folder under `temp` first when needed. The file's path,
  // or none when the folder or the file could not be written (nothing is left behind then).
  std::optional<std::filesystem::path> escribir(const std::filesystem::path& temp,
                                                std::string_view name, std::string_view bytes);

  const std::filesystem::path& carpeta() const { return carpeta_; }  // empty until the first
  const std::vector<std::filesystem::path>& archivos() const { return archivos_; }

 private:
  void borrar();

  std::filesystem::path carpeta_;
  std::vector<std::filesystem::path> archivos_;
};

// The prompt of a run and the files it names.
struct Prompt {
  std::string texto;
  ImagenesTemporales imagenes;
};

// A run, ready to start.
struct Comando {
  plat::process::Command proceso;  // program, arguments, environment, working directory
  ImagenesTemporales imagenes;     // must outlive the run
};

// The arguments after the prompt that each mode asks for.
inline const std::vector<std::string> kArgsStream = {"--output-format", "stream-json", "--verbose",
                                                     "--include-partial-messages"};
inline const std::vector<std::string> kArgsComplete = {"--output-format", "json"};

}  // namespace scriv_llm_claude_cli
