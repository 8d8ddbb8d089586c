// What grants permit: fabric-grant patterns and windows, agent grants' names, windows and bits.
#include <gtest/gtest.h>

#include "format/agente.hpp"
#include "format/concesion_tejido.hpp"
#include "muestras.hpp"

namespace {

using namespace format;
using format_test::filled;
using format_test::kE;
using format_test::kK;

// Form and coverage are separate questions, so a malformed pattern has coverage rows too:
// patron_cubre answers without testing the form.
struct PatternRow {
  std::string_view pattern;
  bool well_formed;
  std::vector<std::string_view> covers;
  std::vector<std::string_view> does_not_cover;
};

// A lone "*" covers every name, even the empty one. A final ".*" covers names that start with the
// text up to the dot and have at least one more character, so "srv.*" takes "srv.." but not
// "srv.". Elsewhere a star is an ordinary character: "a*.*" covers "a*.b" and not "ab.c". Other
// patterns must equal the name, case included.
const PatternRow kPatterns[] = {
    {"*", true, {"", "x", "srv.x", "*"}, {}},
    {"srv.*", true, {"srv.x", "srv.x.y", "srv.."}, {"srv", "srv.", "srvx.y", "xsrv.x", "SRV.x"}},
    {".*", false, {"..", ".a", ".a.b"}, {".", "x.y", ""}},
    {"a.b.*", false, {"a.b.c"}, {"a.b", "a.b."}},
    {"a*.*", false, {"a*.b"}, {"a.b", "ab.c"}},
    {"a.b", true, {"a.b"}, {"a.b.c", "a", "a.B"}},
    {"a.b.c", true, {"a.b.c"}, {"a.b"}},
    {"a..b", true, {"a..b"}, {"a.b"}},
    {"a", false, {"a"}, {"a.b", ""}},
    {".a", false, {".a"}, {"a"}},
    {"a.", false, {"a."}, {"a"}},
    {"a*b.c", false, {"a*b.c"}, {"axb.c"}},
    {"", false, {""}, {"a", "*"}},
    {"x", false, {"x"}, {"*"}},
    {"**", false, {"**"}, {"x"}},
};

TEST(Patterns, FormAndCover) {
  for (const auto& row : kPatterns) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(concesion_tejido::patron_bien_formado(row.pattern), row.well_formed);
    for (auto name : row.covers)
      EXPECT_TRUE(concesion_tejido::patron_cubre(row.pattern, name)) << name;
    for (auto name : row.does_not_cover)
      EXPECT_FALSE(concesion_tejido::patron_cubre(row.pattern, name)) << name;
  }
}

// The window includes its start and excludes its end: with 0 to 100, the instant 99 is permitted
// and 100 is not. Holder, name and instant must all match.
TEST(FabricGrant, PermitsItsHolderInsideItsWindow) {
  const concesion_tejido::CuerpoConcesion grant{1, kK, "*", 0, 100, kE};
  EXPECT_TRUE(grant.permite(kK, "any.name", 0));
  EXPECT_TRUE(grant.permite(kK, "", 99));
  EXPECT_FALSE(grant.permite(kK, "any.name", 100));
  EXPECT_FALSE(grant.permite(filled<32>(0), "any.name", 50));
  EXPECT_FALSE(grant.permite(kE, "any.name", 50));

  const concesion_tejido::CuerpoConcesion late{1, kK, "srv.*", 10, 20, kE};
  EXPECT_FALSE(late.permite(kK, "srv.db", 9));
  EXPECT_TRUE(late.permite(kK, "srv.db", 10));
  EXPECT_FALSE(late.permite(kK, "web.db", 15));

  // An empty window permits nothing; permite tests neither version nor pattern form.
  const concesion_tejido::CuerpoConcesion empty{1, kK, "*", 5, 5, kE};
  // At 5 the start is reached but so is the end, and the end excludes.
  for (std::uint64_t t : {0u, 4u, 5u, 6u})
    EXPECT_FALSE(empty.permite(kK, "x", t)) << t;
  // validar refuses the dotless pattern "a", yet permite grants by it, so a true answer does not
  // mean that the grant is valid.
  const concesion_tejido::CuerpoConcesion odd{7, kK, "a", 0, 10, kE};
  EXPECT_TRUE(odd.permite(kK, "a", 1));
}

TEST(AgentGrant, Concede) {
  using agente::ConcesionAgente;
  // The expected value is a mask, not a yes or no: zero means nothing is granted. Grants written
  // with two values have no lower limit at instant 0 and no end.
  struct Row {
    std::string what;
    ConcesionAgente grant;
    std::string_view name;
    std::uint64_t now;
    std::uint32_t bits;
  };
  const ConcesionAgente star{"*", 3, "", 0, std::nullopt};
  const ConcesionAgente window{"*", 5, "", 100, 200};
  const ConcesionAgente ana{"ana", 6, "", 0, std::nullopt};
  // Unlike fabric patterns, the agent name has one wildcard, a lone "*"; "a.*" matches only
  // itself. The result keeps the nine lowest bits: 0xFFFFFFFF gives 0x1FF, and 0xFFFFFE00, which
  // has none of them, gives 0.
  const Row rows[] = {
      {"star, any name", star, "ana", 0, 3},
      {"star, empty name", star, "", 0, 3},
      {"star, no end", star, "x", UINT64_MAX, 3},
      {"before the window", window, "x", 99, 0},
      {"first instant", window, "x", 100, 5},
      {"last instant", window, "x", 199, 5},
      {"end of the window", window, "x", 200, 0},
      {"after the window", window, "x", 201, 0},
      {"exact name", ana, "ana", 0, 6},
      {"other case", ana, "Ana", 0, 0},
      {"prefix", ana, "an", 0, 0},
      {"trailing space", ana, "ana ", 0, 0},
      {"empty agent, empty name", {"", 1}, "", 0, 1},
      {"empty agent, a name", {"", 1}, "a", 0, 0},
      {"** is a literal", {"**", 1}, "x", 0, 0},
      {"a* is a literal", {"a*", 1}, "ab", 0, 0},
      {"a.* is a literal", {"a.*", 1}, "a.b", 0, 0},
      {"a.* names itself", {"a.*", 1}, "a.*", 0, 1},
      {"all 32 bits give nine", {"*", 0xFFFFFFFF}, "x", 0, 0x1FF},
      {"bits above 8 are never granted", {"*", 0xFFFFFE00}, "x", 0, 0},
      {"end before start", {"*", 1, "", 10, 5}, "x", 7, 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(r.grant.concede(r.name, r.now), r.bits) << r.what;
}

}  // namespace
