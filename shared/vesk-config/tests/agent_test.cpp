// The agent section: three-state capabilities, scope lists, and what is left out when written.
#include "vesk_config/agent.hpp"

#include <gtest/gtest.h>

#include "reading.hpp"

namespace {

using vesk_config::AgenteSettings;
using vesk_config_test::check_readings;
using vesk_config_test::expect_round_trip;
using vesk_config_test::Row;
using vesk_config_test::written;

// Builds an expected value from the defaults, so a row states only what differs. The plain
// function pointer means the lambdas passed in can't capture.
AgenteSettings with(void (*edit)(AgenteSettings&)) {
  AgenteSettings a;
  edit(a);
  return a;
}

// "[v, v, ...]" with `count` elements that each key of the section accepts in its place.
std::string agent_positional(std::size_t count) {
  std::string out = R"(["p")";
  for (std::size_t i = 1; i < count; ++i) {
    // The index is the position of the field: 1 to 10 are the capabilities, 11, 12 and 17 texts,
    // 13 the grant time, 14 and 15 the two flags, 16 autoridades, 18 the desktops and 19 onwards
    // the remaining lists. Adding or moving a field in the section shifts these numbers.
    out += i <= 10              ? ", true"
           : i == 13            ? ", 7"
           : i == 14 || i == 15 ? ", false"
           : i == 16            ? R"(, ["k"])"
           : i == 18            ? ", [3]"
           : i >= 19            ? R"(, ["d"])"
                                : R"(, "t")";
  }
  return out + "]";
}

TEST(Agente, Readings) {
  // Each row gives a label, the JSON and the expected value, or nullopt with the error text. The
  // last field names a key that the input repeats; there the later value wins, so root ends as
  // false.
  const Row<AgenteSettings> rows[] = {
      {"empty object", "{}", AgenteSettings{}},
      {"null capability is unset", R"({"turno": null})", AgenteSettings{}},
      {"a capability turned off", R"({"deploy": false})",
       with([](AgenteSettings& a) { a.deploy = false; })},
      {"desktops kept as given", R"({"escritorios": [0, 2, 2]})", with([](AgenteSettings& a) {
         // The repeated 2 stays: desktops are a list, not a set.
         a.escritorios = {0, 2, 2};
       })},
      {"empty lists", R"({"unidades": [], "autoridades": []})", AgenteSettings{}},
      {"an extra key", R"({"perfil": "p", "limite": {"x": [1]}})",
       with([](AgenteSettings& a) { a.perfil = "p"; })},
      {"negative desktop", R"({"escritorios": [-1]})", std::nullopt, "expected u64"},
      {"fractional desktop", R"({"escritorios": [1.5]})", std::nullopt, "expected u64"},
      {"desktop as text", R"({"escritorios": ["1"]})", std::nullopt, "expected u64"},
      {"negative grant time", R"({"concedido_en": -5})", std::nullopt, "expected u64"},
      {"grant time as float", R"({"concedido_en": 1.0})", std::nullopt, "expected u64"},
      {"null revocado", R"({"revocado": null})", std::nullopt, "invalid type: null"},
      {"capability as text", R"({"root": "yes"})", std::nullopt, "expected a boolean"},
      {"null list", R"({"autoridades": null})", std::nullopt, "expected a sequence"},
      {"a list element of the wrong type", R"({"equipos": ["a", 1]})", std::nullopt,
       "expected a string"},
      {"section as text", R"("root")", std::nullopt, "expected struct AgenteSettings"},
      {"all 24 positional", agent_positional(24), with([](AgenteSettings& a) {
         // Mirrors agent_positional(24) field by field. One element more, as in the next row, has
         // no field left to go to and the reading fails.
         a.perfil = "p";
         for (auto* c : {&a.turno, &a.observe, &a.compositor, &a.control_plane, &a.deploy,
                         &a.unit_restart, &a.identity_bus, &a.network, &a.document_write, &a.root})
           *c = true;
         a.vencimiento = a.sesion = a.concesion_path = "t";
         a.concedido_en = 7;
         a.autoridades = {"k"};
         a.escritorios = {3};
         a.unidades = a.deploy_origenes = a.deploy_destinos = a.equipos = a.documentos = {"d"};
       })},
      {"25 positional", agent_positional(25), std::nullopt, "trailing characters"},
      {"repeated capability",
       R"({"root": true, "root": false})",
       with([](AgenteSettings& a) { a.root = false; }),
       {},
       "root"},
  };
  check_readings<AgenteSettings>(rows);
}

TEST(Agente, DefaultWritesEightKeys) {
  // Of the 24 fields, the ten unset capabilities and six empty lists are left out. autoridades is
  // the one list written even when empty.
  EXPECT_EQ(written(AgenteSettings{}), R"({
  "autoridades": [],
  "concedido_en": 0,
  "concesion_path": "",
  "exigir_firma": false,
  "perfil": "",
  "revocado": false,
  "sesion": "",
  "vencimiento": ""
})");
}

TEST(Agente, SetCapabilitiesAndFilledListsAreWritten) {
  const auto a = with([](AgenteSettings& a) {
    // A capability set to false has to be written, since leaving it out would read back as unset.
    a.deploy = false;
    a.escritorios = {0, 2, 2};
  });
  EXPECT_EQ(written(a), R"({
  "autoridades": [],
  "concedido_en": 0,
  "concesion_path": "",
  "deploy": false,
  "escritorios": [
    0,
    2,
    2
  ],
  "exigir_firma": false,
  "perfil": "",
  "revocado": false,
  "sesion": "",
  "vencimiento": ""
})");
}

TEST(Agente, RoundTripAwayFromDefaults) {
  // Neighbouring capabilities alternate between true and false, so two of them swapped in reading
  // or writing would show up.
  expect_round_trip(with([](AgenteSettings& a) {
    a.perfil = "cauto";
    a.turno = true;
    a.observe = false;
    a.compositor = true;
    a.control_plane = false;
    a.deploy = true;
    a.unit_restart = false;
    a.identity_bus = true;
    a.network = false;
    a.document_write = true;
    a.root = false;
    a.vencimiento = "8h";
    a.sesion = "s-1";
    // The largest u64 has no exact double, so a detour through floating point would change it.
    a.concedido_en = UINT64_MAX;
    a.revocado = true;
    a.exigir_firma = true;
    a.autoridades = {std::string(64, 'a'), "b"};
    a.concesion_path = "/etc/concesion";
    a.escritorios = {1, 1, 0};
    a.unidades = {"nginx.service"};
    // Repeated elements here, and the empty one in documentos, must survive as they are.
    a.deploy_origenes = {"/src", "/src"};
    a.deploy_destinos = {"/usr/local/bin"};
    a.equipos = {"taller"};
    a.documentos = {"ñandú.txt", ""};
  }));
}

}  // namespace
