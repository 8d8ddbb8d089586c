/*
 * Checks plat::fluent's language tag parser through two tables: accepted tags must come back from
 * to_string in canonical form, and refused ones must report which kind of part was wrong.
 */
#include "plat/fluent/langid.hpp"

#include <gtest/gtest.h>

namespace {

namespace fl = plat::fluent;

TEST(LanguageId, ValidTagsParseAndNormaliseCase) {
  struct Case {
    const char* tag;
    const char* canonical;
  };
  // Case depends on the subtag: language goes to lower case, script to title case and region to
  // upper case, so sr-latn-rs becomes sr-Latn-RS. A numeric region such as 419 stays as it is.
  for (const Case& c : {
           Case{"es-PE", "es-PE"},
           Case{"es_MX", "es-MX"},  // POSIX-style separator
           Case{"EN-us", "en-US"},
           Case{"qu", "qu"},
           Case{"sr-latn-rs", "sr-Latn-RS"},
           Case{"es-419", "es-419"},
           Case{"de-DE-1996", "de-DE-1996"},
           Case{"sl-rozaj-biske", "sl-rozaj-biske"},
       }) {
    auto id = fl::parse_language_identifier(c.tag);
    ASSERT_TRUE(id) << c.tag;
    EXPECT_EQ(id->to_string(), c.canonical);
  }
}

TEST(LanguageId, MalformedTagsAreRefusedWithTheirReason) {
  struct Case {
    const char* tag;
    fl::LanguageIdError error;
  };
  // A bad first subtag, such as one of 1 or 9 letters, gives InvalidLanguage. Once the language is
  // accepted, a fault further on gives InvalidSubtag, as with the empty part after "es-".
  for (const Case& c : {
           Case{"", fl::LanguageIdError::Empty},
           Case{"es PE", fl::LanguageIdError::InvalidLanguage},  // a blank is no separator
           Case{"e", fl::LanguageIdError::InvalidLanguage},
           Case{"abcdefghi", fl::LanguageIdError::InvalidLanguage},
           Case{"e1", fl::LanguageIdError::InvalidLanguage},
           Case{"es-", fl::LanguageIdError::InvalidSubtag},
           Case{"es-PE-x-priv", fl::LanguageIdError::InvalidSubtag},
           Case{"es-PE.UTF-8", fl::LanguageIdError::InvalidSubtag},
       }) {
    auto id = fl::parse_language_identifier(c.tag);
    ASSERT_FALSE(id) << c.tag;
    EXPECT_EQ(id.error(), c.error) << c.tag;
  }
  EXPECT_EQ(fl::to_string(fl::LanguageIdError::InvalidLanguage), "subetiqueta de idioma inválida");
}

}  // namespace
