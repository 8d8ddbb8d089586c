/*
 * Pins down the message type that the update consumes: the number and name of its variants, its
 * value semantics, and the constructor functions that turn a widget's event into a message. The
 * numbers follow the order in which the variants are declared, so an insertion in the middle moves
 * those after it. Copies are compared after their original is destroyed, which shows that they
 * share no storage with it. Equality covers the payload as well as the variant, and the other
 * checks rest on that.
 */
#include "korin_app_vistral/msg.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using korin_app_vistral::msg::index_of;
using korin_app_vistral::msg::Msg;
using korin_app_vistral::msg::variant_name;
namespace ctor = korin_app_vistral::msg::ctor;

// Samples the numbering at several places instead of listing it whole. An inserted or moved
// variant shifts the sampled ones after it, and both the index and the name lookup are checked.
TEST(Msg, VariantsAreNumberedInTheTablesOrder) {
  struct Row {
    std::size_t index;
    std::size_t expected;
    std::string_view name;
  };
  const Row rows[] = {
      {index_of<Msg::Acordes>, 0, "Acordes"},      {index_of<Msg::Tick>, 5, "Tick"},
      {index_of<Msg::Edit>, 6, "Edit"},            {index_of<Msg::RollDrag>, 21, "RollDrag"},
      {index_of<Msg::ToastExpire>, 48, "ToastExpire"},
      {index_of<Msg::ImportWav>, 101, "ImportWav"}, {index_of<Msg::LlmChunk>, 108, "LlmChunk"},
      {index_of<Msg::Quit>, 129, "Quit"},
      {index_of<Msg::VoicePeaksReady>, 130, "VoicePeaksReady"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.index, r.expected);
    EXPECT_EQ(variant_name(r.expected), r.name);
  }
  EXPECT_EQ(korin_app_vistral::msg::kVariantCount, 131u);
  // Indices run from 0 to 130, so 131 is the first one past the end. It gives the name "?" and is
  // not an error.
  EXPECT_EQ(variant_name(131), "?");
}

// Payloads long enough to live on the heap, so a shallow copy would read freed memory.
std::string long_text(char c) {
  return std::string(200, c);
}

korin_escucha::Deduccion deduction() {
  korin_escucha::Deduccion d;
  // Forty elements put the vector's storage on the heap, so this payload too would expose a
  // shallow copy.
  d.acordes.resize(40);
  d.bpm = 93.f;
  return d;
}

vistral_entrada::KeyEvent key_event() {
  vistral_entrada::KeyEvent e;
  e.key = vistral_entrada::Key::character(long_text('k'));
  e.text = long_text('t');
  return e;
}

TEST(Msg, ACopyOutlivesItsOriginalAndEqualsAFreshOne) {
  // Functions and not ready values, because each payload is built again after the original is
  // gone, to compare the copies with something independent.
  const std::vector<std::function<Msg()>> makers = {
      [] { return Msg(Msg::ImportWav{.path = "/tmp/" + long_text('w') + ".wav"}); },
      [] { return Msg(Msg::LlmChunk{.text = long_text('l')}); },
      [] { return Msg(Msg::GenesisKey{.key = key_event()}); },
      [] { return Msg(Msg::MenuCommand{.id = long_text('m')}); },
      [] { return Msg(Msg::EscuchaDeduced{.result = deduction(), .project = 3}); },
      [] {
        return Msg(Msg::VoicePeaksReady{.track = 2,
                                        .edit = 7,
                                        .source = korin_core::Track{.name = long_text('v')},
                                        .tempo_bpm = 96.f,
                                        .peaks = std::vector<float>(1600, 0.5f)});
      },
  };
  for (const auto& make : makers) {
    // Held by pointer so that the original can be destroyed at a chosen point, before the copies
    // are read.
    auto original = std::make_unique<Msg>(make());
    SCOPED_TRACE(variant_name(original->index()));
    Msg copy = *original;
    // Starts as a different variant, so the assignment has to replace the variant held as well as
    // its payload.
    Msg assigned = Msg::Tick{};
    assigned = *original;
    original.reset();
    EXPECT_EQ(copy, make());
    EXPECT_EQ(assigned, make());
    // Rules out an equality that accepts anything, which would let the two checks above pass.
    EXPECT_NE(copy, Msg(Msg::Tick{}));
  }
}

// An absent index means close, while index 0 is the first menu, so the two must not compare equal.
TEST(Msg, MenuOpenWithoutAnIndexIsAValue) {
  const Msg closing = Msg::MenuOpen{};
  EXPECT_EQ(closing.index(), 23u);
  ASSERT_NE(closing.get_if<Msg::MenuOpen>(), nullptr);
  EXPECT_FALSE(closing.get_if<Msg::MenuOpen>()->index);
  EXPECT_EQ(Msg(closing), closing);
  EXPECT_NE(closing, Msg(Msg::MenuOpen{.index = 0}));
}

TEST(Msg, EachWidgetConstructorGivesItsVariant) {
  const text_input::TextInputEvent typed{text_input::TextInputEvent::DragEnd{}};
  const rag_sidebar::RagSidebarMsg query = rag_sidebar::msg::SetQuery{.text = "pad"};
  struct Row {
    Msg made;
    Msg expected;
  };
  // The values pass through unchanged: pitch class 14 stays 14 and is not reduced to 14 - 12 = 2.
  const Row rows[] = {
      {ctor::SidebarLeft(query), Msg::SidebarLeft{.event = query}},
      {ctor::SidebarRight(query), Msg::SidebarRight{.event = query}},
      {ctor::MenuOpen(2), Msg::MenuOpen{.index = 2}},
      {ctor::MenuOpen(std::nullopt), Msg::MenuOpen{}},
      {ctor::SectionEditInput(typed), Msg::SectionEditInput{.event = typed}},
      {ctor::InstrProseInput(typed), Msg::InstrProseInput{.event = typed}},
      {ctor::GenesisProseInput(typed), Msg::GenesisProseInput{.event = typed}},
      {ctor::WavImportInput(typed), Msg::WavImportInput{.event = typed}},
      {ctor::GenesisSetRoot(14), Msg::GenesisSetRoot{.pitch_class = 14}},
      {ctor::GenesisSetScale(1), Msg::GenesisSetScale{.scale = 1}},
      {ctor::GenesisSetStyle(3), Msg::GenesisSetStyle{.style = 3}},
      {ctor::GenesisSetMood(5), Msg::GenesisSetMood{.mood = 5}},
      {ctor::EscuchaSetMode(1), Msg::EscuchaSetMode{.mode = 1}},
      {ctor::ToastExpire(9), Msg::ToastExpire{.id = 9}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(variant_name(r.expected.index()));
    EXPECT_EQ(r.made.index(), r.expected.index());
    EXPECT_EQ(r.made, r.expected);
  }
}

}  // namespace
