/*
 * Checks how a model's free text becomes a typed record, and how a fallback to a local result is
 * reported. extract_json cuts the candidate object out of the prose, and pedir_registro streams a
 * reply, cuts it and reads it into a Nota or an error text. The scripted ChatGuion client stands
 * in for the model, so the pieces, the reply and the failure are fixed by each test. The last test
 * captures standard error.
 */
#include "scriv_llm_core/respuesta_json.hpp"

#include <gtest/gtest.h>

#include "plat/sys/diag.hpp"
#include "support/chat_guion.hpp"

namespace {

using korin_test::ChatGuion;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::extract_json;

// Both members are optional, so a reply with neither key still reads as a Nota.
struct Nota {
  std::optional<std::string> nombre;
  std::optional<std::uint32_t> compases;
};

}  // namespace

// A specialization of Record has to be declared in a namespace that encloses plat::json, so the
// unnamed namespace is closed before it and opened again after it.
template <>
struct plat::json::Record<Nota> {
  static constexpr std::string_view name = "Nota";
  static constexpr auto fields = std::tuple{
      field("nombre", &Nota::nombre),
      field("compases", &Nota::compases),
  };
};

namespace {

// The cut goes by the position of the braces and does not promise valid JSON. In "fin } y luego {
// otro" the last } is at offset 4 and the first { at 14, so there is nothing to cut. With two
// objects the span runs from the first one's start to the second one's end, and refusing it is
// left to the reader of the record.
TEST(ExtractJson, CutsFromTheFirstOpeningToTheLastClosingBrace) {
  struct Caso {
    const char* que;
    std::string_view reply;
    std::optional<std::string> want;
  };
  const Caso casos[] = {
      {"a fenced block with prose around it", "Aquí va:\n```json\n{\"a\": 1}\n```\n¡Listo!",
       "{\"a\": 1}"},
      {"the object alone", "{}", "{}"},
      {"nested objects stay whole", "x {\"a\": {\"b\": 2}} y", "{\"a\": {\"b\": 2}}"},
      {"a } before the only {", "fin } y luego { otro", std::nullopt},
      {"two objects are cut together with what lies between", "{\"a\": 1} y también {\"b\": 2}",
       "{\"a\": 1} y también {\"b\": 2}"},
      {"a } in prose after the object counts", "{\"a\": 1} (ojo: }) fin", "{\"a\": 1} (ojo: }"},
      {"the empty text", "", std::nullopt},
      {"no closing brace", "{\"a\": 1", std::nullopt},
      {"no opening brace", "\"a\": 1}", std::nullopt},
      {"multi-byte text around the cut stays whole", "ñ{\"ü\":\"é\"}ñ", "{\"ü\":\"é\"}"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(extract_json(c.reply), c.want) << c.que;
}

struct Pedido {
  std::expected<Nota, std::string> nota;
  std::vector<std::string> piezas;
};

// The callback fills p.piezas while the call runs, and p.nota is assigned once it returns, so a
// failed read still keeps what was streamed.
Pedido pedir(const ChatGuion& client) {
  Pedido p;
  p.nota = scriv_llm_core::pedir_registro<Nota>(
      client, ChatRequest::una_vuelta("hola", 10),
      [&](std::string_view piece) { p.piezas.emplace_back(piece); });
  return p;
}

TEST(PedirRegistro, ReadsTheRecordOrSaysWhyNot) {
  struct Caso {
    const char* que;
    std::string reply;
    std::optional<std::string> nombre;  // when read
    std::string causa;                  // when not
  };
  // Columns count from 1 and point at the start of the offending token. In the duplicate case the
  // second "nombre" opens at column 17; in the fraction case 8.5 starts at column 14; with two
  // objects the second { is at column 17. "Nombre" counts as an unknown key because the match is
  // case-sensitive, so its number is no type error.
  const Caso casos[] = {
      {"prose around the object", "Claro: {\"nombre\": \"x\"} ¡suerte!", "x", ""},
      {"unknown keys are skipped, also repeated", R"({"Nombre": 1, "otro": [], "otro": {}})",
       std::nullopt, ""},
      {"no object", "no sé", std::nullopt, "la respuesta no trae un objeto JSON"},
      {"a known key twice", R"({"nombre": "a", "nombre": "b"})", std::nullopt,
       "respuesta ilegible: duplicate field `nombre` at line 1 column 17"},
      {"an integer written with a fraction", R"({"compases": 8.5})", std::nullopt,
       "respuesta ilegible: invalid type: floating point `8.5`, expected u32 at line 1 column 14"},
      {"two objects", R"({"nombre": "a"} {"nombre": "b"})", std::nullopt,
       "respuesta ilegible: trailing characters at line 1 column 17"},
  };
  for (const Caso& c : casos) {
    const Pedido p = pedir(ChatGuion::responde(c.reply));
    // The whole reply reaches the callback also in the cases whose record is refused.
    EXPECT_EQ(p.piezas, std::vector<std::string>{c.reply}) << c.que;
    // An empty causa marks a case that must read. The error() in the message below is evaluated
    // only when the assertion fails, which is when an error exists.
    if (c.causa.empty()) {
      ASSERT_TRUE(p.nota.has_value()) << c.que << ": " << p.nota.error();
      EXPECT_EQ(p.nota->nombre, c.nombre) << c.que;
    } else {
      ASSERT_FALSE(p.nota.has_value()) << c.que;
      EXPECT_EQ(p.nota.error(), c.causa) << c.que;
    }
  }
}

// The two pieces form an unfinished object, yet the result is the call's own error and not
// "respuesta ilegible". One recorded request shows that the failure is not retried.
TEST(PedirRegistro, AFailedCallGivesTheErrorsTextAfterWhatWasStreamed) {
  const ChatGuion client({"{\"nombre\"", ": \"x\""},
                         std::unexpected(ChatError::network("se cortó")));
  const Pedido p = pedir(client);
  EXPECT_EQ(p.piezas, (std::vector<std::string>{"{\"nombre\"", ": \"x\""}));
  EXPECT_EQ(p.nota, std::unexpected(std::string("error de red: se cortó")));
  ASSERT_EQ(client.pedidos().size(), 1u);
  EXPECT_EQ(client.pedidos()[0].messages.at(0).content, "hola");
}

TEST(AvisarResultadoLocal, WritesOneLineOnStandardError) {
  // The capture has to exist before the calls whose lines it collects.
  plat::sys::CapturedLines captured;
  scriv_llm_core::avisar_resultado_local("korin-genesis-llm", "brief", "error de red: x");
  // Each control character becomes one space and runs are not merged, so "\r\t" leaves two spaces
  // between dos and tres while "\n" leaves one. The notice stays on a single line.
  scriv_llm_core::avisar_resultado_local("korin-escucha-llm", "continuación",
                                         "claude salió con error: uno\ndos\r\ttres");
  using Line = plat::sys::CapturedLines::Line;
  EXPECT_EQ(
      captured.lines(),
      (std::vector<Line>{
          {plat::sys::Stream::Err, "korin-genesis-llm · brief: resultado local (error de red: x)"},
          {plat::sys::Stream::Err,
           "korin-escucha-llm · continuación: resultado local (claude salió con error: uno "
           "dos  tres)"},
      }));
}

}  // namespace
