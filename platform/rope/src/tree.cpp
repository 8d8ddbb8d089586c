/*
 * Keeps chunks in text order in a balanced tree whose nodes store the counts and height of their
 * subtree. Edits pass through split and the join functions: a split takes the tree apart along one
 * path, and join3 puts each pair of pieces back together around a node that already exists,
 * rotating where heights differ too much. Trees are unique_ptrs passed by value, so a call
 * consumes its arguments and the caller continues with what it returns. Because sums and heights
 * are cached, whoever changes a node's children must refresh it, children before parents.
 */
#include "tree.hpp"

#include <algorithm>

#include "chunk.hpp"

namespace plat::rope::tree {

namespace {

int height(const Tree& t) {
  return t ? t->height : 0;
}

// Reads only the direct children's cached values, so both children must already be up to date. An
// empty child adds zero counts and height 0, which gives a leaf height 1.
void refresh(Node& n) {
  const Counts& l = sum(n.left);
  const Counts& r = sum(n.right);
  n.sum = {.bytes = l.bytes + n.own.bytes + r.bytes,
           .chars = l.chars + n.own.chars + r.chars,
           .breaks = l.breaks + n.own.breaks + r.breaks,
           .line_feeds = l.line_feeds + n.own.line_feeds + r.line_feeds};
  n.height = 1 + std::max(height(n.left), height(n.right));
}

// Overwrites both links of `middle`, so its former children must have been moved out beforehand or
// they are destroyed here.
Tree node(Tree left, Tree middle, Tree right) {
  middle->left = std::move(left);
  middle->right = std::move(right);
  refresh(*middle);
  return middle;
}

Tree rotate_left(Tree t) {
  Tree r = std::move(t->right);
  t->right = std::move(r->left);
  // `t` ends up below `r`, so it is refreshed first; the other way round, `r` would add up stale
  // counts. The right child must exist.
  refresh(*t);
  r->left = std::move(t);
  refresh(*r);
  return r;
}

Tree rotate_right(Tree t) {
  Tree l = std::move(t->left);
  t->left = std::move(l->right);
  refresh(*t);
  l->right = std::move(t);
  refresh(*l);
  return l;
}

// `left` is more than one level taller than `right`: walk down its right spine to a subtree of
// `right`'s height, hang `middle` there, and rebalance on the way back up.
Tree join_right(Tree left, Tree middle, Tree right) {
  Tree l = std::move(left->left);
  Tree c = std::move(left->right);
  // `left` is balanced and at least two levels taller than `right`, so `c` is never shorter than
  // `right` here and the new node is balanced.
  if (height(c) <= height(right) + 1) {
    Tree t = node(std::move(c), std::move(middle), std::move(right));
    if (height(t) <= height(l) + 1) return node(std::move(l), std::move(left), std::move(t));
    // Here `c` made `t` left-heavy, so a single left rotation would only move the imbalance
    // across. With heights l=1, c=2 and right=1, `t` has height 3; turning it right first and then
    // the whole left gives height 3 with both sides at 2.
    return rotate_left(node(std::move(l), std::move(left), rotate_right(std::move(t))));
  }
  Tree t = join_right(std::move(c), std::move(middle), std::move(right));
  // Compared now because the next line moves both `l` and `t` away, after which their heights
  // would read 0.
  const bool balanced = height(t) <= height(l) + 1;
  Tree joined = node(std::move(l), std::move(left), std::move(t));
  return balanced ? std::move(joined) : rotate_left(std::move(joined));
}

// The mirror image of join_right.
Tree join_left(Tree left, Tree middle, Tree right) {
  Tree c = std::move(right->left);
  Tree r = std::move(right->right);
  if (height(c) <= height(left) + 1) {
    Tree t = node(std::move(left), std::move(middle), std::move(c));
    if (height(t) <= height(r) + 1) return node(std::move(t), std::move(right), std::move(r));
    return rotate_right(node(rotate_left(std::move(t)), std::move(right), std::move(r)));
  }
  Tree t = join_left(std::move(left), std::move(middle), std::move(c));
  const bool balanced = height(t) <= height(r) + 1;
  Tree joined = node(std::move(t), std::move(right), std::move(r));
  return balanced ? std::move(joined) : rotate_right(std::move(joined));
}

// Every chunk of `left`, the node `middle`, every chunk of `right`, balanced.
Tree join3(Tree left, Tree middle, Tree right) {
  // Heights 3 and 1 need the walk down the spine; 2 and 1 already satisfy the balance rule and go
  // straight under `middle`.
  if (height(left) > height(right) + 1)
    return join_right(std::move(left), std::move(middle), std::move(right));
  if (height(right) > height(left) + 1)
    return join_left(std::move(left), std::move(middle), std::move(right));
  return node(std::move(left), std::move(middle), std::move(right));
}

Tree build_range(std::vector<std::string>& chunks, std::size_t lo, std::size_t hi) {
  if (lo == hi) return nullptr;
  // The halves differ by at most one chunk, which keeps the result balanced without rotations. For
  // four chunks, `mid` is 2, with two chunks on the left and one on the right.
  const std::size_t mid = lo + (hi - lo) / 2;
  Tree left = build_range(chunks, lo, mid);
  Tree right = build_range(chunks, mid + 1, hi);
  return node(std::move(left), leaf(std::move(chunks[mid])), std::move(right));
}

}  // namespace

Tree leaf(std::string chunk) {
  auto n = std::make_unique<Node>();
  // Counted before the string is moved into the node.
  n->own = chunk::count(chunk);
  n->sum = n->own;
  n->chunk = std::move(chunk);
  return n;
}

Tree build(std::vector<std::string> chunks) {
  return build_range(chunks, 0, chunks.size());
}

Tree clone(const Node* n) {
  if (n == nullptr) return nullptr;
  auto copy = std::make_unique<Node>();
  // Copies the whole subtree recursively, taking counts and height as stored instead of counting
  // the text again.
  copy->left = clone(n->left.get());
  copy->right = clone(n->right.get());
  copy->chunk = n->chunk;
  copy->own = n->own;
  copy->sum = n->sum;
  copy->height = n->height;
  return copy;
}

Tree join(Tree left, Tree right) {
  if (!left) return right;
  if (!right) return left;
  // join3 needs a node to sit between the two sides, so the last node of `left` is taken out to
  // serve as it.
  auto [rest, last] = split_last(std::move(left));
  return join3(std::move(rest), std::move(last), std::move(right));
}

std::pair<Tree, Tree> split(Tree t, std::uint64_t chars, Cut cut) {
  if (!t) return {};
  // Both offsets must be read before the left subtree is moved out, since the sum of an empty tree
  // is zero.
  const std::uint64_t start = sum(t->left).chars;
  const std::uint64_t end = start + t->own.chars;
  Tree l = std::move(t->left);
  Tree r = std::move(t->right);
  // With two chunks of 4 characters and `chars` 6, the second spans 4..8: Cut::Start puts it on
  // the left, Cut::End on the right.
  if (cut == Cut::Start ? start < chars : end <= chars) {
    // Past this chunk the offsets restart at its end; nothing there starts before a threshold
    // that lies inside it.
    auto [a, b] = split(std::move(r), chars > end ? chars - end : 0, cut);
    return {join3(std::move(l), std::move(t), std::move(a)), std::move(b)};
  }
  auto [a, b] = split(std::move(l), chars, cut);
  return {std::move(a), join3(std::move(b), std::move(t), std::move(r))};
}

std::pair<Tree, Tree> split_first(Tree t) {
  if (!t->left) {
    Tree rest = std::move(t->right);
    // The node has lost its right subtree, so its cached sum and height would still include
    // `rest`.
    refresh(*t);
    return {std::move(t), std::move(rest)};
  }
  auto [first, rest] = split_first(std::move(t->left));
  // Moved out in its own statement: argument evaluation order is unspecified, so in one call `t`
  // could be emptied before its child was read.
  Tree r = std::move(t->right);
  return {std::move(first), join3(std::move(rest), std::move(t), std::move(r))};
}

std::pair<Tree, Tree> split_last(Tree t) {
  if (!t->right) {
    Tree rest = std::move(t->left);
    refresh(*t);
    return {std::move(rest), std::move(t)};
  }
  // Goes down the right spine and rejoins each node on the way back, so `rest` comes out balanced.
  auto [rest, last] = split_last(std::move(t->right));
  Tree l = std::move(t->left);
  return {join3(std::move(l), std::move(t), std::move(rest)), std::move(last)};
}

}  // namespace plat::rope::tree
