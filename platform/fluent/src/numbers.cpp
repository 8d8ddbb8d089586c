/*
 * Formats numbers with ICU's root locale and picks plural categories from that same formatted
 * result. Both uses go through one helper, so the digits shown and the digits the plural rules see
 * agree. An ICU failure is absorbed here: text falls back to "NaN" and the category to "other".
 */
#include "numbers.hpp"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace plat::fluent::detail {

namespace {

icu::number::LocalizedNumberFormatter formatter(int min_fraction_digits) {
  return icu::number::NumberFormatter::withLocale(icu::Locale::getRoot())
      .grouping(UNUM_GROUPING_OFF)
      .precision(icu::number::Precision::minMaxFraction(min_fraction_digits,
                                                        std::max(min_fraction_digits, 3)))
      .roundingMode(UNUM_ROUND_HALFUP);
}

// Intl-style limits: at most 100 fraction digits, and at least 3 shown at most. Formatters are
// immutable and thread-safe; the common one is built once.
std::optional<icu::number::FormattedNumber> formatted(const Number& n) {
  static const icu::number::LocalizedNumberFormatter integers = formatter(0);
  const int min = std::clamp(n.minimum_fraction_digits, 0, 100);
  UErrorCode status = U_ZERO_ERROR;
  // The shared formatter serves numbers without a minimum; others build their own, where a minimum
  // of 5 also raises the maximum from 3 to 5.
  auto result = min == 0 ? integers.formatDouble(n.value, status)
                         : formatter(min).formatDouble(n.value, status);
  if (U_FAILURE(status)) return std::nullopt;
  return result;
}

}  // namespace

std::string format_number(const Number& n) {
  if (auto f = formatted(n)) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out;
    f->toString(status).toUTF8String(out);
    if (U_SUCCESS(status)) return out;
  }
  return "NaN";
}

PluralRules::PluralRules(std::string locale_tag) : tag_(std::move(locale_tag)) {}

// Defined here because unique_ptr needs the complete ICU class, which the header only declares.
PluralRules::~PluralRules() = default;

std::string PluralRules::category(const Number& n) const {
  // Selecting on the formatted number makes visible zeros count: in English "1" is "one" but "1.0"
  // is "other".
  auto f = formatted(n);
  if (!f) return "other";
  std::lock_guard lock(mutex_);
  if (!loaded_) {
    // Set before the attempt, so a locale that fails to load is not tried again and keeps
    // answering "other".
    loaded_ = true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = icu::Locale::forLanguageTag(tag_, status);
    if (U_SUCCESS(status)) {
      rules_.reset(icu::PluralRules::forLocale(loc, UPLURAL_TYPE_CARDINAL, status));
      if (U_FAILURE(status)) rules_.reset();
    }
  }
  if (!rules_) return "other";
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString keyword = rules_->select(*f, status);
  if (U_FAILURE(status)) return "other";
  std::string out;
  keyword.toUTF8String(out);
  return out;
}

}  // namespace plat::fluent::detail
