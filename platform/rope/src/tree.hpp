// The rope's tree: an AVL tree whose nodes each hold one chunk, in text order, and the counts of
// their subtree. Edits cut the tree apart and join the pieces back (join-based balancing), so a
// whole run of new chunks goes in at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plat/rope.hpp"

namespace plat::rope {

using Tree = std::unique_ptr<Node>;

struct Node {
  Tree left;
  Tree right;
  std::string chunk;
  Counts own;  // the chunk's
  Counts sum;  // the subtree's, this chunk included
  int height = 1;
};

namespace tree {

inline const Counts& sum(const Tree& t) {
  static const Counts none;
  return t ? t->sum : none;
}

Tree leaf(std::string chunk);

// A balanced tree of the chunks, in order.
Tree build(std::vector<std::string> chunks);

Tree clone(const Node* node);

// Text order: every chunk of `left`, then every chunk of `right`.
Tree join(Tree left, Tree right);

// Splits after the last chunk whose start (by character) lies before `chars` — `Cut::Start` — or
// whose end lies at or before it — `Cut::End`.
enum class Cut { Start, End };
std::pair<Tree, Tree> split(Tree t, std::uint64_t chars, Cut cut);

// Takes the first or the last chunk's node out of a non-empty tree.
std::pair<Tree, Tree> split_first(Tree t);  // (first, rest)
std::pair<Tree, Tree> split_last(Tree t);   // (rest, last)

}  // namespace tree
}  // namespace plat::rope
