// toolbar: a bar of icon buttons in groups with thin separators between them. Told its own width
// through an `AnchoBarra` cell, it shows only the leading entries that fit (the width painted in
// one frame is read by the next build); without a cell it shows every entry.
//
//   auto icon = [](Icon i) { return [i](float s, Color c) { return icon_view<Msg>(i, c, 1.8f); }; };
//   ToolbarGroup<Msg> play{{ToolbarItem<Msg>(icon(Icon::play), Msg::Play).with_label("Tocar")}};
//   toolbar::toolbar_view_ext<Msg>({play, screens}, palette, std::nullopt, no_hover);
//
// Callbacks (`icon`, `on_hover`) are called while building; the node building is compiled once
// (`toolbar_core`).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vistral_compositor/view.hpp"

namespace toolbar {

using vistral_compositor::Color;

// The bar's content width, shared by copies: written by the bar's painter, read by the next
// build. Holds 0 when made.
class AnchoBarra {
 public:
  AnchoBarra() : bits_(std::make_shared<std::atomic<std::uint32_t>>(0u)) {}
  float px() const;
  // Stores max(x, 0); NaN stores 0.
  void escribir(float x) const;
  bool same_as(const AnchoBarra& other) const { return bits_ == other.bits_; }

 private:
  std::shared_ptr<std::atomic<std::uint32_t>> bits_;
};

struct ToolbarPalette {
  Color bg{0x12 / 255.f, 0x16 / 255.f, 0x1e / 255.f, 1.f};
  Color hover{0x24 / 255.f, 0x2c / 255.f, 0x3c / 255.f, 1.f};
  Color active_bg{0x3a / 255.f, 0x4e / 255.f, 0x80 / 255.f, 1.f};
  Color fg{0x8c / 255.f, 0x98 / 255.f, 0xaa / 255.f, 1.f};
  Color fg_active{0x6e / 255.f, 0x8c / 255.f, 0xdc / 255.f, 1.f};
  Color fg_disabled{0x5f / 255.f, 0x69 / 255.f, 0x7a / 255.f, 1.f};
  Color separator{0x2e / 255.f, 0x36 / 255.f, 0x46 / 255.f, 1.f};
};

// 30 px without a label, else the label's width at 11.5 px plus 35.
float item_width(const std::optional<std::string>& label);
// How many leading entries fit in `available`, keeping `reserve` free when not all do.
std::size_t overflow_count(const std::vector<float>& widths, float available, float reserve,
                           float gap);
// An entry's icon and label colour.
Color entry_color(const ToolbarPalette& palette, bool active, bool enabled);

// One entry as the compiled code takes it: the icon already built (none for entries left out).
struct EntryCore {
  std::optional<std::string> label;
  vistral_compositor::MsgBox on_click;
  std::optional<vistral_compositor::ViewCore> icon;
  bool active = false;
  bool enabled = true;
  vistral_compositor::MsgBox on_enter;
  vistral_compositor::MsgBox on_leave;
};

// How many entries the bar shows: all without a cell or while the cell holds 0, else
// overflow_count(item widths, the cell's width, 0, 2).
std::size_t visible_count(const std::vector<const std::optional<std::string>*>& labels,
                          const std::optional<AnchoBarra>& width);

vistral_compositor::ViewCore toolbar_core(std::vector<std::vector<EntryCore>> groups,
                                          std::size_t visible, const ToolbarPalette& palette,
                                          const std::optional<AnchoBarra>& width);

template <class Msg>
struct ToolbarItem {
  using Icon = std::function<vistral_compositor::View<Msg>(float, Color)>;

  std::optional<std::string> label;
  Msg on_click;
  Icon icon;
  bool active = false;
  bool enabled = true;

  ToolbarItem(Icon icon_painter, Msg message)
      : on_click(std::move(message)), icon(std::move(icon_painter)) {}

  ToolbarItem with_label(std::string_view text) && {
    label = std::string(text);
    return std::move(*this);
  }
  ToolbarItem with_label(std::string_view text) const& {
    ToolbarItem copy = *this;
    return std::move(copy).with_label(text);
  }
};

template <class Msg>
struct ToolbarGroup {
  std::vector<ToolbarItem<Msg>> items;
};

// on_hover: std::optional<std::uint64_t> → Msg; called while building, for every shown entry.
template <class Msg, class F>
vistral_compositor::View<Msg> toolbar_view_ext(const std::vector<ToolbarGroup<Msg>>& groups,
                                               const ToolbarPalette& palette,
                                               const std::optional<AnchoBarra>& width,
                                               std::optional<F> on_hover) {
  namespace vc = vistral_compositor;
  std::vector<const std::optional<std::string>*> labels;
  for (const auto& g : groups)
    for (const auto& item : g.items) labels.push_back(&item.label);
  const std::size_t visible = visible_count(labels, width);
  std::vector<std::vector<EntryCore>> cores;
  cores.reserve(groups.size());
  std::uint64_t number = 0;
  for (const auto& g : groups) {
    std::vector<EntryCore> entries;
    entries.reserve(g.items.size());
    for (const auto& item : g.items) {
      EntryCore e{.label = item.label, .active = item.active, .enabled = item.enabled};
      if (number < visible) {
        e.icon = item.icon(16.f, entry_color(palette, item.active, item.enabled)).take_core();
        if (item.enabled) e.on_click = vc::MsgBox::of(Msg(item.on_click));
        if (on_hover) {
          e.on_enter = vc::MsgBox::of(Msg((*on_hover)(std::optional<std::uint64_t>(number))));
          e.on_leave = vc::MsgBox::of(Msg((*on_hover)(std::optional<std::uint64_t>())));
        }
      }
      entries.push_back(std::move(e));
      ++number;
    }
    cores.push_back(std::move(entries));
  }
  return vc::View<Msg>(toolbar_core(std::move(cores), visible, palette, width));
}

}  // namespace toolbar
