// Numbers through ICU: their plain text and their plural category in a locale.
#pragma once

#include <unicode/uversion.h>

#include <memory>
#include <mutex>
#include <string>

#include "plat/fluent/bundle.hpp"

U_NAMESPACE_BEGIN
class PluralRules;
U_NAMESPACE_END

namespace plat::fluent::detail {

// Plain digits as Number documents.
std::string format_number(const Number& n);

// The cardinal plural rules of one locale: ICU's, or only "other" where ICU has none. Loaded
// on first use; safe to share between threads.
class PluralRules {
 public:
  explicit PluralRules(std::string locale_tag);
  ~PluralRules();

  // "zero", "one", "two", "few", "many" or "other", for the number as it is written.
  std::string category(const Number& n) const;

 private:
  std::string tag_;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable std::unique_ptr<icu::PluralRules> rules_;
};

}  // namespace plat::fluent::detail
