// What the sidebar's view tests share: one message type for the sidebar's messages and the ones
// teeth carry, the sidebar's message constructor, a labelled icon painter, and tree walking.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "rag_sidebar/unified.hpp"
#include "support/view_probe.hpp"
#include "vistral_theme/theme.hpp"

namespace rag_sidebar::test {

using vistral_test::ViewProbe;

struct Msg {
  std::optional<RagSidebarMsg> sidebar;
  std::string other;  // a message a tooth or chip carries
  bool operator==(const Msg&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Msg& m) {
  if (m.sidebar) return os << "sidebar message #" << m.sidebar->index();
  return os << "\"" << m.other << "\"";
}

inline Msg side_msg(RagSidebarMsg m) {
  return {std::move(m), {}};
}
inline MsgBox other(std::string s) {
  return MsgBox::of(Msg{std::nullopt, std::move(s)});
}

inline MsgMaker<RagSidebarMsg> on_msg() {
  return MsgMaker<RagSidebarMsg>([](RagSidebarMsg m) { return MsgBox::of(Msg{std::move(m), {}}); });
}

inline RagSidebarPalette palette() {
  return RagSidebarPalette::from_theme(vistral_theme::Theme::default_());
}

// A square of the asked size, labelled so that tests can tell whose icon it is.
inline IconPainter labelled_icon(std::string name) {
  return IconPainter([name](float size, Color c) {
    return ViewCore().size({vc::px(size), vc::px(size)}).fill(c).aria_label(name);
  });
}

inline std::vector<std::size_t> children(const ViewProbe& probe, std::size_t i) {
  std::vector<std::size_t> out;
  for (std::size_t j = i + 1; j < probe.node(i).subtree_end; j = probe.node(j).subtree_end)
    out.push_back(j);
  return out;
}

template <class F>
std::vector<std::size_t> all_of(const ViewProbe& probe, F&& pred) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < probe.size(); ++i)
    if (pred(probe.node(i))) out.push_back(i);
  return out;
}

inline std::vector<std::size_t> with_role(const ViewProbe& probe, vc::SemanticRole role) {
  return all_of(probe, [&](const auto& n) { return n.semantics && n.semantics->role == role; });
}

inline std::vector<std::size_t> with_label(const ViewProbe& probe, std::string_view label) {
  return all_of(probe, [&](const auto& n) {
    return n.semantics && n.semantics->label && *n.semantics->label == label;
  });
}

inline bool pressed(const ViewProbe& probe, std::size_t i) {
  const auto& s = probe.node(i).semantics;
  return s && s->pressed.value_or(false);
}

}  // namespace rag_sidebar::test
