/*
 * Checks the JSON form of the chat records in both directions: field names, field order, what may
 * be left out and what is refused. Enumerators are read by their exact names.
 */
#include "scriv_llm_core/json_forms.hpp"

#include <gtest/gtest.h>

namespace {

using plat::json::from_text;
using plat::json::to_text;
using scriv_llm_core::Alcance;
using scriv_llm_core::ChatImage;
using scriv_llm_core::ChatMessage;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::Role;
using scriv_llm_core::StopReason;

TEST(JsonForms, ARequestReadsUnderItsFieldNames) {
  // The second and third messages leave out "images" and read as having none. 0.25 has an exact
  // binary form, so comparing with 0.25f needs no tolerance.
  const auto r = from_text<ChatRequest>(R"({
    "messages": [
      {"role": "User", "content": "¿Qué ves?",
       "images": [{"media_type": "image/png", "data": "iVBORw0KGgo="}]},
      {"role": "Assistant", "content": "Un pentagrama."},
      {"role": "User", "content": "¿Y la clave?"}
    ],
    "system": "Eres un copista.",
    "max_tokens": 512,
    "temperature": 0.25,
    "timeout_secs": 30
  })");
  ASSERT_TRUE(r) << to_string(r.error());
  const ChatRequest esperado{
      .messages = {{Role::User, "¿Qué ves?", {ChatImage{"image/png", "iVBORw0KGgo="}}},
                   {Role::Assistant, "Un pentagrama.", {}},
                   {Role::User, "¿Y la clave?", {}}},
      .system = "Eres un copista.",
      .max_tokens = 512,
      .temperature = 0.25f,
      .timeout_secs = 30,
  };
  EXPECT_EQ(*r, esperado);
}

TEST(JsonForms, AResponseIsWrittenInFieldOrderWithTheStopReasonAsItsText) {
  const ChatResponse r{"Am", StopReason{"end_turn"}, ChatUsage{10, 2, 8, 0}};
  EXPECT_EQ(to_text(r, plat::json::Layout::Compact),
            R"({"text":"Am","stop_reason":"end_turn","usage":{"input_tokens":10,)"
            R"("output_tokens":2,"cache_read_tokens":8,"cache_write_tokens":0}})");
  EXPECT_EQ(from_text<ChatResponse>(to_text(r)), r);
  // An absent stop reason or usage is written as null, not left out.
  EXPECT_EQ(to_text(ChatResponse{"x"}, plat::json::Layout::Compact),
            R"({"text":"x","stop_reason":null,"usage":null})");
}

TEST(JsonForms, EveryRecordRoundTrips) {
  // The temperature here is una_vuelta's 0.2f, which binary cannot hold exactly; the written
  // decimal has to read back as the very same float for the records to be equal.
  const ChatRequest request = ChatRequest::una_vuelta("hola", 64).con_sistema("s").con_espera(9);
  EXPECT_EQ(from_text<ChatRequest>(to_text(request)), request);
  // A usage of zeros is still a usage: if it came back as none, the comparison would fail.
  const ChatResponse response{"", StopReason{"mock_end"}, ChatUsage{}};
  EXPECT_EQ(from_text<ChatResponse>(to_text(response)), response);
  for (const Alcance a : {Alcance::Charla, Alcance::Lectura, Alcance::Taller, Alcance::Llave})
    EXPECT_EQ(from_text<Alcance>(to_text(a)), a);
}

TEST(JsonForms, OptionalFieldsMayBeLeftOutAndTheRestMayNot) {
  struct Caso {
    const char* json;
    bool lee;
  };
  // The first row shows the least a request needs, and that a whole number will do for the
  // temperature. 4294967296 is 2^32, one past a 32-bit unsigned count, and must fail, not wrap to
  // 0. "System" is no role, since the system text has a field of its own.
  const Caso casos[] = {
      {R"({"messages": [], "max_tokens": 1, "temperature": 0})", true},
      {R"({"messages": [{"role": "User", "content": ""}], "max_tokens": 1, "temperature": 1})",
       true},
      {R"({"messages": [], "max_tokens": 1})", false},
      {R"({"messages": [], "max_tokens": -1, "temperature": 0})", false},
      {R"({"messages": [], "max_tokens": 4294967296, "temperature": 0})", false},
      {R"({"messages": [{"role": "System", "content": ""}], "max_tokens": 1, "temperature": 0})",
       false},
      {R"({"messages": [{"role": "User"}], "max_tokens": 1, "temperature": 0})", false},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(from_text<ChatRequest>(c.json).has_value(), c.lee) << c.json;
  EXPECT_EQ(from_text<StopReason>(R"("length")"), StopReason{"length"});
  EXPECT_EQ(from_text<Alcance>(R"("Taller")"), Alcance::Taller);
  // Case matters in the JSON form, unlike in parse_alcance, which lower-cases its input and
  // accepts this word.
  EXPECT_FALSE(from_text<Alcance>(R"("taller")"));
}

}  // namespace
