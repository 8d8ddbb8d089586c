/*
 * Reads an existing Value tree through pull-style calls, without copying its containers. next_
 * points at the value due to be read and is cleared once it is taken; stack_ holds a frame for
 * each open container with the index of its next child. The tree must outlive the source and stay
 * unchanged, as both keep pointers into it.
 */
#include <cmath>

#include "plat/json/source.hpp"

namespace plat::json {

bool ValueSource::fail(At, std::string message) {
  // The first error is kept. It has no position, since a Value does not record where it stood in a
  // text.
  if (!error_) error_ = Error{std::move(message), std::nullopt};
  return false;
}

bool ValueSource::peek(Kind& kind) {
  if (!next_) return fail(At::Value, "expected value");
  kind = next_->kind();
  return true;
}

bool ValueSource::null() {
  next_ = nullptr;
  return true;
}

bool ValueSource::boolean(bool& out) {
  // The typed reads dereference without a check, so the caller must have matched the kind through
  // peek.
  out = *next_->boolean();
  next_ = nullptr;
  return true;
}

bool ValueSource::number(Number& out) {
  out = Number{};
  if (const Integer* i = next_->integer()) {
    out.negative = i->negative;
    out.magnitude = i->magnitude;
    out.value = i->as_double();
  } else {
    const double d = *next_->floating();
    out.integer = false;
    out.exact = false;
    out.negative = std::signbit(d);
    out.value = d;
  }
  next_ = nullptr;
  return true;
}

bool ValueSource::string(std::string& out) {
  out = *next_->string();
  next_ = nullptr;
  return true;
}

bool ValueSource::enter(const Value& container) {
  if (stack_.size() >= kMaxDepth) return fail(At::Value, "recursion limit exceeded");
  stack_.push_back({&container, 0});
  next_ = nullptr;
  return true;
}

bool ValueSource::begin_array() {
  return enter(*next_);
}

bool ValueSource::begin_object() {
  return enter(*next_);
}

Step ValueSource::next_element() {
  Frame& top = stack_.back();
  const Array& items = *top.container->array();
  if (top.index < items.size()) {
    // The index advances before the child is read, so a nested container resumes at the next
    // sibling.
    next_ = &items[top.index++];
    return Step::Item;
  }
  stack_.pop_back();
  return Step::End;
}

Step ValueSource::next_key(std::string& key) {
  Frame& top = stack_.back();
  const auto& members = top.container->object()->members();
  if (top.index < members.size()) {
    const Member& m = members[top.index++];
    key = m.key;
    next_ = &m.value;
    return Step::Item;
  }
  stack_.pop_back();
  return Step::End;
}

bool ValueSource::end_variant() {
  // A tagged variant has one member: after its key the index is 1, so a size of 2 is refused.
  if (stack_.back().index < stack_.back().container->object()->size())
    return fail(At::Value, "expected value");
  stack_.pop_back();
  return true;
}

bool ValueSource::skip() {
  next_ = nullptr;
  return true;
}

}  // namespace plat::json
