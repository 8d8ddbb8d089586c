// The toolbar's width functions as tables, its bar laid out through the view probe, and its width
// cell written by the painter.
#include "toolbar/toolbar.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/view_probe.hpp"
#include "vistral_text/draw.hpp"

namespace toolbar::test {
namespace {

namespace vc = vistral_compositor;
using vistral_test::ViewProbe;

// Compared by value, so a test can check the exact message that a click or a hover sends.
struct Msg {
  std::string what;
  bool operator==(const Msg&) const = default;
};

using Item = ToolbarItem<Msg>;
using Hover = std::function<Msg(std::optional<std::uint64_t>)>;

// An icon that records the colour it was asked for in its fill.
Item item(std::string name) {
  // A plain filled square stands for the icon. It makes an unlabelled entry three nodes deep,
  // entry, icon box and square, and the node numbers in the tests below count on that.
  return Item([](float size, Color c) {
    return vc::View<Msg>().size({vc::px(size), vc::px(size)}).fill(c);
  },
              Msg{std::move(name)});
}

TEST(OverflowCount, LeadingEntriesThatFit) {
  struct Row {
    std::vector<float> widths;
    float available, reserve, gap;
    std::size_t want;
  };
  // Three entries of 30 with gap 2 need 94, so 100 and exactly 94 show all and ignore the reserve.
  // At 25 less 20 not even the first fits. The width 93 with reserve -100 is too small for the
  // total yet has room for each entry, which reaches the function's last return. At 70 two take 62
  // and a third would need 94.
  for (const Row& row : {Row{{30, 30, 30}, 100, 20, 2, 3}, Row{{30, 30, 30}, 94, 20, 2, 3},
                         Row{{30, 30, 30}, 80, 20, 2, 1}, Row{{30, 30, 30}, 25, 20, 2, 0},
                         Row{{}, 100, 20, 2, 0}, Row{{30, 30, 30}, 93, -100, 2, 3},
                         Row{{30, 30, 30}, 70, 0, 2, 2}})
    EXPECT_EQ(overflow_count(row.widths, row.available, row.reserve, row.gap), row.want)
        << row.available;
}

// The expected width is measured with the same function and text size, so the test holds whatever
// the font's metrics are and pins only the added 35.
TEST(ItemWidth, IconOnlyIs30AndALabelAdds35ToItsWidth) {
  EXPECT_EQ(item_width(std::nullopt), 30.f);
  EXPECT_FLOAT_EQ(item_width(std::string("Exportar")),
                  vistral_text::text_width("Exportar", 11.5f) + 35.f);
}

TEST(AnchoBarra, WritesClampAndCopiesShare) {
  AnchoBarra a;
  EXPECT_EQ(a.px(), 0.f);
  // Copied before any write, so reading the values through `b` shows that the copies share one
  // cell and not just an initial value.
  const AnchoBarra b = a;
  // 488 goes first to give the negative width something other than 0 to replace.
  for (const auto& [in, want] : {std::pair{488.f, 488.f}, std::pair{-4.f, 0.f},
                                 std::pair{std::numeric_limits<float>::quiet_NaN(), 0.f},
                                 std::pair{12.5f, 12.5f}}) {
    a.escribir(in);
    EXPECT_EQ(b.px(), want);
  }
  // A cell made on its own is a different one even where the numbers match, because same_as
  // compares the storage.
  EXPECT_FALSE(AnchoBarra().same_as(a));
}

// Without a cell or a hover callback every entry is shown and none sends hover messages. The width
// is what the probe lays the bar out in, apart from anything the cell holds.
ViewProbe bar(const std::vector<ToolbarGroup<Msg>>& groups,
              const std::optional<AnchoBarra>& width = std::nullopt, float w = 500.f,
              std::optional<Hover> hover = std::nullopt) {
  return ViewProbe(toolbar_view_ext<Msg>(groups, ToolbarPalette{}, width, std::move(hover)), w,
                   38.f);
}

// Per shown node: 'E' entry, 'S' separator.
std::string shape(const ViewProbe& p) {
  std::string s;
  // Jumps from one child of the bar to the next by way of subtree_end, skipping what is inside an
  // entry. A bar without children starts at 0, which ends the loop at once. Separators are told
  // apart by having no semantics.
  for (std::size_t i = p.node(0).subtree_end > 1 ? 1 : 0; i && i < p.size();
       i = p.node(i).subtree_end)
    s += p.node(i).semantics ? 'E' : 'S';
  return s;
}

// The empty middle group must not leave two separators side by side.
TEST(ToolbarView, SeparatorsOnlyBetweenShownGroups) {
  ViewProbe p = bar({{{item("a"), item("b")}}, {{}}, {{item("c"), item("d"), item("e")}}});
  EXPECT_EQ(shape(p), "EESEEE");
  EXPECT_EQ(p.node(0).semantics->role, vc::SemanticRole::Toolbar);
  EXPECT_EQ(p.rect(0).h, 38.f);
  const auto sep = std::size_t{1} + 3 + 3;  // after two entries of three nodes each
  EXPECT_EQ(p.rect(sep).w, 1.f);
  EXPECT_EQ(p.rect(sep).h, 22.f);
  EXPECT_EQ(p.node(sep).fill, ToolbarPalette{}.separator);
}

TEST(ToolbarView, EntryStatesColourPressAndClick) {
  // The three entries cover enabled, active, and active but disabled. The last one shows which of
  // the two states wins for each property.
  Item off = item("off");
  Item on = item("on");
  on.active = true;
  Item dead = item("dead");
  dead.active = true;
  dead.enabled = false;
  ViewProbe p = bar({{{std::move(off).with_label("Tocar"), on, dead}}});
  const ToolbarPalette pal;
  // Found by the accessible label, which is the visible text "Tocar"; the message sent on click is
  // still "off".
  const auto label = p.find_label("Tocar");
  ASSERT_EQ(label, 1u);
  // Entry, icon box, icon, label text.
  EXPECT_EQ(p.node(3).fill, pal.fg) << "the icon is drawn in the entry's colour";
  EXPECT_EQ(p.node(4).text->color, pal.fg);
  EXPECT_EQ(p.node(4).text->size, 11.5f);
  EXPECT_EQ(p.rect(1).h, 30.f);
  EXPECT_EQ(p.click<Msg>(1), Msg{"off"});
  EXPECT_EQ(p.node(1).hover_fill, pal.hover);
  // An icon-only active entry: no label, pressed, highlighted.
  const std::size_t active = 5, disabled = 8;
  EXPECT_FALSE(p.node(active).semantics->label);
  EXPECT_EQ(p.rect(active).w, 30.f);
  EXPECT_EQ(p.node(active).fill, pal.active_bg);
  // Two nodes after an entry comes its icon, past the icon box.
  EXPECT_EQ(p.node(active + 2).fill, pal.fg_active);
  EXPECT_EQ(p.node(active).semantics->pressed, true);
  // Disabled and active: highlighted, greyed, pressed and disabled, and silent.
  EXPECT_EQ(p.node(disabled).fill, pal.active_bg);
  EXPECT_EQ(p.node(disabled + 2).fill, pal.fg_disabled);
  EXPECT_EQ(p.node(disabled).semantics->pressed, true);
  EXPECT_EQ(p.node(disabled).semantics->disabled, true);
  // No click handler is attached to a disabled entry, so the probe has no message to return.
  EXPECT_FALSE(p.click<Msg>(disabled));
  EXPECT_FALSE(p.node(disabled).hover_fill);
}

// Numbers run on across groups, so the only entry of the second group is 1 and not 0.
TEST(ToolbarView, HoverMessagesCarryTheEntryNumber) {
  const Hover hover = [](std::optional<std::uint64_t> i) {
    return Msg{i ? "over " + std::to_string(*i) : "out"};
  };
  ViewProbe p = bar({{{item("a")}}, {{item("b")}}}, std::nullopt, 500.f, hover);
  ASSERT_EQ(shape(p), "ESE");
  EXPECT_EQ(p.pointer_enter<Msg>(1), Msg{"over 0"});
  // Node 5 is the second entry: the bar is 0, the first entry 1 to 3 and the separator 4.
  EXPECT_EQ(p.pointer_enter<Msg>(5), Msg{"over 1"});
  EXPECT_EQ(p.pointer_leave<Msg>(5), Msg{"out"});
}

TEST(ToolbarView, WidthCellLimitsTheEntriesAndIsWrittenByThePainter) {
  const std::vector<ToolbarGroup<Msg>> groups{{{item("a"), item("b")}},
                                              {{item("c"), item("d")}}};
  AnchoBarra cell;
  // Never painted: everything is shown.
  {
    ViewProbe p = bar(groups, cell);
    EXPECT_EQ(shape(p), "EESEE");
    // Painting stores the width but does not rebuild, so only a bar made afterwards is affected by
    // it.
    p.paint();
    EXPECT_EQ(cell.px(), 488.f) << "500 less the two 6 px paddings";
  }
  // 70 px fit two 30 px entries (30 + 2 + 30), and the separator ends with them.
  cell.escribir(70.f);
  EXPECT_EQ(shape(bar(groups, cell)), "EE");
  // Three entries need 94 and four 126, so 100 shows three. The third belongs to the second group,
  // which brings the separator back.
  cell.escribir(100.f);
  EXPECT_EQ(shape(bar(groups, cell)), "EESE");
}

}  // namespace
}  // namespace toolbar::test
