#include "plat/vector/blob.hpp"

#include <atomic>

namespace plat::vector {

namespace {
// The one process-wide counter behind blob identities; identity 0 means "no bytes".
std::atomic<std::uint64_t> next_blob_id{1};
}  // namespace

Blob::Blob(std::vector<std::uint8_t> bytes)
    : data_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))),
      id_(next_blob_id.fetch_add(1, std::memory_order_relaxed)) {}

Blob Blob::with_id(std::vector<std::uint8_t> bytes, std::uint64_t id) {
  Blob b;
  b.data_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  b.id_ = id;
  return b;
}

std::span<const std::uint8_t> Blob::bytes() const {
  if (!data_) return {};
  return *data_;
}

}  // namespace plat::vector
