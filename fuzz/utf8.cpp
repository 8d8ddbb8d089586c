// UTF-8 checking and lossy decoding against ICU's converter as the oracle.
#include <unicode/ustring.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/unicode.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// ICU's strict conversion, and its conversion with U+FFFD substitution taken back to UTF-8.
struct IcuView {
  bool valid;
  std::string lossy;
};

// The length is narrowed to 32 bits, which relies on the caller's limit of 1 MiB.
IcuView ask_icu(const std::uint8_t* data, std::size_t size) {
  const auto* src = reinterpret_cast<const char*>(data);
  const auto n = static_cast<std::int32_t>(size);
  // A UTF-8 byte never needs more than one UTF-16 unit (four bytes make two), and one more leaves
  // room for the terminator. The strict conversion therefore cannot fail for lack of space, and
  // its failure means ill-formed input.
  std::vector<UChar> utf16(size + 1);
  const auto cap = static_cast<std::int32_t>(utf16.size());
  std::int32_t len = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strFromUTF8(utf16.data(), cap, &len, src, n, &err);
  const bool valid = U_SUCCESS(err);

  // ICU calls return at once when the error code already holds a failure, so it is reset before
  // each conversion.
  err = U_ZERO_ERROR;
  u_strFromUTF8WithSub(utf16.data(), cap, &len, src, n, 0xFFFD, nullptr, &err);
  check(U_SUCCESS(err));
  // Three bytes per unit is the most UTF-8 needs: U+FFFD takes three, a surrogate pair four for
  // two units. An exact fit leaves no terminator, which ICU reports as a warning that U_SUCCESS
  // accepts.
  std::string back(static_cast<std::size_t>(len) * 3, '\0');
  std::int32_t out_len = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(back.data(), static_cast<std::int32_t>(back.size()), &out_len, utf16.data(), len,
              &err);
  check(U_SUCCESS(err));
  back.resize(static_cast<std::size_t>(out_len));
  return {valid, back};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const IcuView oracle = ask_icu(data, size);
  const bool valid = plat::unicode::is_valid_utf8(in);
  check(valid == oracle.valid);
  const std::string lossy = plat::unicode::utf8_lossy(in);
  check(plat::unicode::is_valid_utf8(lossy));
  check(lossy == oracle.lossy);
  if (valid) check(lossy == in);
  return 0;
}
