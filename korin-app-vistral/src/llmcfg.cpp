/*
 * Keeps the numbered back ends and their model lists, and turns a pair of back end and model into
 * an LlmConfig. One set of functions steps through the cycles, and config() builds the result from
 * the current position. A missing model and an empty list entry mean the same thing, so as_model()
 * does that conversion for both the first and the next model.
 */
#include "korin_app_vistral/llmcfg.hpp"

#include <array>
#include <span>

namespace korin_app_vistral::llmcfg {

namespace {

// Each back end's model choices in order; an empty id stands for the back end's default.
constexpr std::array<std::string_view, 4> kAnthropic = {"", "claude-opus-4-8", "claude-sonnet-5",
                                                        "claude-haiku-4-5-20251001"};
constexpr std::array<std::string_view, 3> kGemini = {"", "gemini-2.5-flash", "gemini-2.5-pro"};
constexpr std::array<std::string_view, 3> kDeepSeek = {"", "deepseek-chat", "deepseek-reasoner"};
constexpr std::array<std::string_view, 3> kCohere = {"", "command-r-plus", "command-r"};
// An Ollama request always names a model.
constexpr std::array<std::string_view, 3> kOllama = {"llama3.1", "mistral", "qwen2.5"};
constexpr std::array<std::string_view, 1> kDefaultOnly = {""};

// Each list has at least one entry, which front() in model_inicial and the modulo in
// siguiente_modelo depend on. The spans view constants with static storage, so they stay valid
// after the call.
std::span<const std::string_view> choices(std::uint8_t backend) {
  switch (backend) {
    case 0:
      return kAnthropic;
    case 1:
      return kGemini;
    case 2:
      return kDeepSeek;
    case 3:
      return kCohere;
    case 4:
      return kOllama;
    default:
      return kDefaultOnly;
  }
}

std::optional<std::string> as_model(std::string_view choice) {
  if (choice.empty()) return std::nullopt;
  return std::string(choice);
}

}  // namespace

std::string_view nombre(std::uint8_t backend) {
  if (backend >= kAuto) return "auto (env)";
  return scriv_llm::backend_name(static_cast<scriv_llm::BackendKind>(backend));
}

std::optional<std::string> model_inicial(std::uint8_t backend) {
  return as_model(choices(backend).front());
}

std::optional<std::string> siguiente_modelo(std::uint8_t backend,
                                            const std::optional<std::string>& current) {
  const std::span<const std::string_view> list = choices(backend);
  // Fallback when the current model is not in the list, for instance one kept from another back
  // end: the second entry, or the only one, as 1 % 1 is 0. A match overrides it: "qwen2.5" at
  // index 2 of 3 wraps to 0, "llama3.1".
  std::size_t next = 1 % list.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const bool same = list[i].empty() ? !current.has_value() : current && *current == list[i];
    if (same) {
      next = (i + 1) % list.size();
      break;
    }
  }
  return as_model(list[next]);
}

std::uint8_t siguiente(std::uint8_t backend) {
  // The sum is done in int, so 255 does not wrap to 0 before the modulo.
  return static_cast<std::uint8_t>((backend + 1) % kChoices);
}

std::optional<scriv_llm::LlmConfig> config(std::uint8_t backend,
                                           const std::optional<std::string>& model) {
  if (backend >= kAuto) return std::nullopt;
  // The number is cast straight to BackendKind, so the case numbers in choices() must keep
  // matching the values of that enum.
  return scriv_llm::LlmConfig{.model = model,
                              .api_key = std::nullopt,
                              .endpoint = std::nullopt,
                              .backend = static_cast<scriv_llm::BackendKind>(backend)};
}

}  // namespace korin_app_vistral::llmcfg
