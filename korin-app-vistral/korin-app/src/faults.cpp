/*
 * Gives Fault values a std::error_category, so that they travel as std::error_code next to system
 * errors and yield a text to show.
 */
#include "korin_app/faults.hpp"

#include <string>

#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"

namespace korin_app {

namespace {

namespace ids = loqen_localize::korin_ids;

class FaultCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "korin_app"; }
  std::string message(int value) const override {
    // No default case, so a compiler can warn about a Fault without a text; an unknown number
    // falls through to the generic one below.
    switch (static_cast<Fault>(value)) {
      case Fault::NotUtf8:
        return "stream did not contain valid UTF-8";
      case Fault::NotWav:
        return loqen_localize::t(ids::not_wav);
      case Fault::NoDataChunk:
        return loqen_localize::t(ids::no_data_chunk);
      case Fault::WavUnsupported:
        return loqen_localize::t(ids::wav_unsupported);
      case Fault::WavEmpty:
        return "WAV vacío";
    }
    return "korin_app error " + std::to_string(value);
  }
};

}  // namespace

const std::error_category& fault_category() {
  // One shared object, because error codes compare their categories by address.
  static const FaultCategory category;
  return category;
}

std::error_code make_error_code(Fault fault) {
  return {static_cast<int>(fault), fault_category()};
}

}  // namespace korin_app
