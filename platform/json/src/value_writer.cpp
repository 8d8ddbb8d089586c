/*
 * Builds a Value tree from write calls. open_ stacks the unfinished containers and keys_ holds one
 * slot per open object; close moves a finished container into its parent, or into root_ when none
 * is open.
 */
#include <cmath>

#include "plat/json/sink.hpp"

namespace plat::json {

void ValueWriter::put(Value v) {
  if (open_.empty()) {
    root_ = std::move(v);
  } else if (Array* a = open_.back().array()) {
    a->push_back(std::move(v));
  } else {
    open_.back().object()->set(std::move(keys_.back()), std::move(v));
  }
}

void ValueWriter::close() {
  Value done = std::move(open_.back());
  open_.pop_back();
  // Dropping the object's own slot first leaves the parent's key on top for put.
  if (done.object()) keys_.pop_back();
  put(std::move(done));
}

void ValueWriter::null() {
  put(Value{});
}

void ValueWriter::boolean(bool b) {
  put(Value{b});
}

void ValueWriter::integer(Integer i) {
  put(Value{i});
}

void ValueWriter::f32(float v) {
  // Widening is exact, so 0.1f is stored as 0.10000000149011612.
  f64(static_cast<double>(v));
}

void ValueWriter::f64(double v) {
  put(std::isfinite(v) ? Value{v} : Value{});
}

void ValueWriter::string(std::string_view s) {
  put(Value{std::string(s)});
}

void ValueWriter::begin_array() {
  open_.emplace_back(Array{});
}

void ValueWriter::end_array() {
  close();
}

void ValueWriter::begin_object() {
  open_.emplace_back(Object{});
  keys_.emplace_back();
}

void ValueWriter::key(std::string_view k) {
  keys_.back() = std::string(k);
}

void ValueWriter::end_object() {
  close();
}

}  // namespace plat::json
