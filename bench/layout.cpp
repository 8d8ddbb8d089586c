// Layout of frame-sized trees: 1,000 and 10,000 nodes, laid out from scratch, again unchanged,
// and after one leaf was marked dirty; and a grid of 50 × 50 measured leaves. Goals on the
// development machine: a full layout of 1,000 nodes within 0.3 ms and of 10,000 within 3 ms;
// unchanged, within 2 µs and 10 µs; after one dirty leaf, within 20 µs and 100 µs. The grid:
// a full layout within 2 ms, unchanged within 50 µs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "plat/layout/engine.hpp"

namespace {

using namespace plat::layout;

// Sections (columns) of rows (wrapping rows) of leaves; text-like leaves are measured.
struct Frame {
  Engine engine;
  NodeId root{};
  std::vector<NodeId> leaves;

  // wrapping: rows wrap and two thirds of the leaves are measured text; otherwise rows do not
  // wrap and every leaf has a fixed size or grows.
  Frame(int nodes, bool wrapping) {
    const int per_row = 9;
    const int rows_per_section = 11;
    const int section_size = rows_per_section * (per_row + 1) + 1;
    const int sections = std::max(1, nodes / section_size);
    std::vector<NodeId> section_ids;
    for (int s = 0; s < sections; ++s) {
      std::vector<NodeId> row_ids;
      for (int r = 0; r < rows_per_section; ++r) {
        std::vector<NodeId> kids;
        for (int l = 0; l < per_row; ++l) {
          Style leaf;
          if (l % 3 == 0 || !wrapping) {
            leaf.size.width = LengthOrAuto::length(24);
            leaf.size.height = LengthOrAuto::length(24);
          }
          if (l % 3 != 0) {
            if (!wrapping) {
              leaf.size.width = LengthOrAuto::auto_();
              leaf.flex_basis = LengthOrAuto::length(0);
              leaf.min_size.width = LengthOrAuto::length(0);
            }
            leaf.flex_grow = 1;
            leaf.margin.left = LengthOrAuto::length(4);
          }
          kids.push_back(*engine.new_leaf(leaf));
          leaves.push_back(kids.back());
        }
        Style row;
        row.flex_wrap = wrapping ? FlexWrap::Wrap : FlexWrap::NoWrap;
        row.align_items = AlignItems::Center;
        row.padding.left = Length::length(8);
        row.gap.width = Length::length(4);
        row_ids.push_back(*engine.new_with_children(row, kids));
      }
      Style section;
      section.flex_direction = FlexDirection::Column;
      section.flex_grow = 1;
      section_ids.push_back(*engine.new_with_children(section, row_ids));
    }
    Style root_style;
    root_style.size = {LengthOrAuto::length(1200), LengthOrAuto::length(640)};
    root_style.flex_wrap = FlexWrap::Wrap;
    root = *engine.new_with_children(root_style, section_ids);
  }
};

Size<float> measure(Size<std::optional<float>> known, Size<AvailableSpace> available, NodeId id) {
  const float chars = static_cast<float>(4 + id % 11);
  const float full = chars * 7.0f;
  float room = full;
  if (known.width) {
    room = *known.width;
  } else if (available.width.kind == AvailableKind::MinContent) {
    room = 7.0f;
  } else if (available.width.is_definite()) {
    room = available.width.value;
  }
  const float lines = std::ceil(full / std::max(room, 7.0f));
  return {known.width.value_or(std::min(full, std::max(room, 7.0f))),
          known.height.value_or(lines * 14.0f)};
}

const Size<AvailableSpace> kWindow{AvailableSpace::definite(1200), AvailableSpace::definite(640)};

void BM_FullLayout(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)), state.range(1) != 0);
  auto fn = measure;
  const MeasureFn m(fn);
  for (auto _ : state) {
    state.PauseTiming();
    for (NodeId leaf : f.leaves)
      (void)f.engine.mark_dirty(leaf);
    state.ResumeTiming();
    benchmark::DoNotOptimize(f.engine.compute_layout(f.root, kWindow, m));
  }
  state.counters["nodes"] = static_cast<double>(f.engine.node_count());
}

void BM_UnchangedLayout(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)), state.range(1) != 0);
  auto fn = measure;
  const MeasureFn m(fn);
  (void)f.engine.compute_layout(f.root, kWindow, m);
  for (auto _ : state)
    benchmark::DoNotOptimize(f.engine.compute_layout(f.root, kWindow, m));
  state.counters["nodes"] = static_cast<double>(f.engine.node_count());
}

void BM_OneDirtyLeaf(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)), state.range(1) != 0);
  auto fn = measure;
  const MeasureFn m(fn);
  (void)f.engine.compute_layout(f.root, kWindow, m);
  const NodeId leaf = f.leaves[f.leaves.size() / 2];
  for (auto _ : state) {
    (void)f.engine.mark_dirty(leaf);
    benchmark::DoNotOptimize(f.engine.compute_layout(f.root, kWindow, m));
  }
}

// 50 × 50 measured leaves in columns alternately auto and 1fr, rows auto.
struct GridFrame {
  Engine engine;
  NodeId root{};
  std::vector<NodeId> leaves;

  GridFrame() {
    for (int i = 0; i < 50 * 50; ++i)
      leaves.push_back(*engine.new_leaf(Style{}));
    Style grid;
    grid.display = Display::Grid;
    grid.size.width = LengthOrAuto::length(1200);
    TrackTemplate pair;
    pair.repeated = true;
    pair.count = 25;
    const TrackSizing automatic{};
    const TrackSizing fr{TrackUnit::Fraction, 1.0f, false};
    pair.tracks = {{automatic, automatic}, {fr, fr}};
    pair.line_names.resize(3);
    grid.grid_template_columns = {pair};
    grid.gap = {Length::length(2), Length::length(2)};
    root = *engine.new_with_children(grid, leaves);
  }
};

void BM_GridFullLayout(benchmark::State& state) {
  GridFrame f;
  auto fn = measure;
  const MeasureFn m(fn);
  for (auto _ : state) {
    state.PauseTiming();
    for (NodeId leaf : f.leaves)
      (void)f.engine.mark_dirty(leaf);
    state.ResumeTiming();
    benchmark::DoNotOptimize(f.engine.compute_layout(f.root, kWindow, m));
  }
}

void BM_GridUnchangedLayout(benchmark::State& state) {
  GridFrame f;
  auto fn = measure;
  const MeasureFn m(fn);
  (void)f.engine.compute_layout(f.root, kWindow, m);
  for (auto _ : state)
    benchmark::DoNotOptimize(f.engine.compute_layout(f.root, kWindow, m));
}

}  // namespace

// Arguments: node count, wrapping rows of measured leaves (1) or plain rows (0).
#define KORIN_LAYOUT_SIZES ->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})
BENCHMARK(BM_FullLayout) KORIN_LAYOUT_SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedLayout) KORIN_LAYOUT_SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneDirtyLeaf) KORIN_LAYOUT_SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridFullLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridUnchangedLayout)->Unit(benchmark::kMicrosecond);
