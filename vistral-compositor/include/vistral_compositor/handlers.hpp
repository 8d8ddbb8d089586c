// What a view's handlers hold, without knowing the application's message type: a ready message
// in a small type-erased box whose copy is the message's copy (its clone), and shared, immutable,
// type-erased callables. The typed view facade puts messages in and the runtime reads them back
// with the same type; everything in between is compiled once.
//
//   MsgBox m = MsgBox::of(Msg::Save);
//   std::optional<Msg> fired = m.copy<Msg>();   // m still holds its message
//   SharedFn<MsgBox(float, float)> on_scroll([](float, float) { return MsgBox{}; });
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vistral_compositor {

// Stops the process with one diagnostic line: a broken invariant, never a user condition.
[[noreturn]] void halt(std::string_view what);

// An optional message of any copyable type. Copying the box copies the message; small messages
// live inline, larger ones on the heap.
class MsgBox {
 public:
  MsgBox() = default;
  template <class M>
  static MsgBox of(M message);
  // Empty for an absent message.
  template <class M>
  static MsgBox of(std::optional<M> message) {
    return message ? of(std::move(*message)) : MsgBox{};
  }

  MsgBox(const MsgBox& other) : ops_(other.ops_) {
    if (ops_) ops_->copy(buf_, other.buf_);
  }
  MsgBox(MsgBox&& other) noexcept : ops_(other.ops_) {
    if (ops_) ops_->move(buf_, other.buf_);
    other.ops_ = nullptr;
  }
  MsgBox& operator=(const MsgBox& other) {
    if (this != &other) *this = MsgBox(other);
    return *this;
  }
  MsgBox& operator=(MsgBox&& other) noexcept {
    if (this == &other) return *this;
    reset();
    ops_ = other.ops_;
    if (ops_) ops_->move(buf_, other.buf_);
    other.ops_ = nullptr;
    return *this;
  }
  ~MsgBox() { reset(); }

  bool has_value() const { return ops_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  void reset() noexcept {
    if (ops_) ops_->destroy(buf_);
    ops_ = nullptr;
  }

  // The stored message, or null when empty; asking for another type than was stored stops.
  template <class M>
  const M* get() const;
  // A copy of the stored message, as a fired ready handler sends; the box keeps its own.
  template <class M>
  std::optional<M> copy() const {
    const M* m = get<M>();
    return m ? std::optional<M>(*m) : std::nullopt;
  }
  // Moves the message out, leaving the box empty.
  template <class M>
  std::optional<M> take();

 private:
  static constexpr std::size_t kInline = 16;
  struct Ops {
    void (*copy)(void* to, const void* from);
    void (*move)(void* to, void* from) noexcept;  // leaves `from` destroyed
    void (*destroy)(void* at) noexcept;
  };
  template <class M>
  static constexpr bool kFitsInline =
      sizeof(M) <= kInline &&
      alignof(M) <= alignof(void*) && std::is_nothrow_move_constructible_v<M>;
  template <class M>
  static const Ops kOps;
  template <class M>
  static M* stored(void* buf) {
    if constexpr (kFitsInline<M>)
      return std::launder(static_cast<M*>(buf));
    else
      return *static_cast<M**>(buf);
  }

  const Ops* ops_ = nullptr;
  alignas(void*) unsigned char buf_[kInline];
};

template <class M>
const MsgBox::Ops MsgBox::kOps = {
    [](void* to, const void* from) {
      const M& m = *stored<M>(const_cast<void*>(from));
      if constexpr (kFitsInline<M>)
        ::new (to) M(m);
      else
        *static_cast<M**>(to) = new M(m);
    },
    [](void* to, void* from) noexcept {
      if constexpr (kFitsInline<M>) {
        M* m = stored<M>(from);
        ::new (to) M(std::move(*m));
        m->~M();
      } else {
        *static_cast<M**>(to) = *static_cast<M**>(from);
      }
    },
    [](void* at) noexcept {
      if constexpr (kFitsInline<M>)
        stored<M>(at)->~M();
      else
        delete stored<M>(at);
    },
};

template <class M>
MsgBox MsgBox::of(M message) {
  static_assert(std::is_copy_constructible_v<M>, "a message is copied each time its event fires");
  MsgBox box;
  if constexpr (kFitsInline<M>)
    ::new (static_cast<void*>(box.buf_)) M(std::move(message));
  else
    *reinterpret_cast<M**>(box.buf_) = new M(std::move(message));
  box.ops_ = &kOps<M>;
  return box;
}

template <class M>
const M* MsgBox::get() const {
  if (!ops_) return nullptr;
  if (ops_ != &kOps<M>) halt("MsgBox: el mensaje guardado es de otro tipo");
  return stored<M>(const_cast<unsigned char*>(buf_));
}

template <class M>
std::optional<M> MsgBox::take() {
  const M* m = get<M>();
  if (!m) return std::nullopt;
  std::optional<M> out(std::move(*const_cast<M*>(m)));
  reset();
  return out;
}

template <class Signature>
class SharedFn;

// A shared, immutable callable: copies share one callable (atomically counted), which is freed
// with the last copy. Empty stands for an absent handler.
template <class R, class... A>
class SharedFn<R(A...)> {
 public:
  SharedFn() = default;
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, SharedFn> &&
           std::is_invocable_r_v<R, const std::remove_cvref_t<F>&, A...>) explicit SharedFn(F&& f)
      : fn_(std::make_shared<const Holder<std::remove_cvref_t<F>>>(std::forward<F>(f))) {}

  explicit operator bool() const { return fn_ != nullptr; }
  R operator()(A... args) const { return fn_->call(std::forward<A>(args)...); }
  // Holders of the same callable, for tests of sharing and release.
  long use_count() const { return fn_.use_count(); }
  bool same_as(const SharedFn& other) const { return fn_ == other.fn_; }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual R call(A... args) const = 0;
  };
  template <class F>
  struct Holder final : Base {
    template <class G>
    explicit Holder(G&& g) : f(std::forward<G>(g)) {}
    R call(A... args) const override { return f(std::forward<A>(args)...); }
    F f;
  };
  std::shared_ptr<const Base> fn_;
};

}  // namespace vistral_compositor
