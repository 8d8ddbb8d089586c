// The FTL parser on arbitrary bytes: entries tile the source in order, junk is the text it
// covers with its error inside it, and every parsed message formats without crashing.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "plat/fluent/bundle.hpp"
#include "plat/fluent/syntax.hpp"

namespace {

namespace fl = plat::fluent;

// Aborts instead of using assert, so a broken expectation stops the run as a crash even in a build
// with NDEBUG.
void check(bool ok) {
  if (!ok) std::abort();
}

fl::Span span_of(const fl::Entry& entry) {
  return std::visit([](const auto& e) { return e.span; }, entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const fl::Resource resource = fl::parse(source);

  std::size_t last_end = 0;
  for (const fl::Entry& entry : resource.body) {
    const fl::Span span = span_of(entry);
    // Each start is compared with the previous entry's end, so entries may not overlap or go
    // backwards, while a gap between two of them passes.
    check(span.start >= last_end && span.start <= span.end && span.end <= size);
    last_end = span.end;
    if (const auto* junk = std::get_if<fl::Junk>(&entry)) {
      check(junk->content == source.substr(span.start, span.end - span.start));
      // An offset equal to the span's end is accepted, which lets an error point just past the
      // last byte.
      check(junk->error.offset >= span.start && junk->error.offset <= span.end);
      check(!junk->error.to_string().empty());
    }
  }

  fl::Bundle bundle(*fl::parse_language_identifier("es-PE"));
  bundle.set_use_isolating(false);
  bundle.add_resource(resource);
  fl::Args args;
  args.set("n", fl::Number{1.0});
  args.set("x", std::string("x"));
  for (const fl::Entry& entry : resource.body) {
    const auto* message = std::get_if<fl::Message>(&entry);
    if (!message) continue;
    // Formatting uses the message the bundle returns for this id, not the entry itself. When two
    // messages share an id, both turns format whichever one the lookup gives.
    const fl::Message* stored = bundle.get_message(message->id);
    check(stored != nullptr);
    std::vector<fl::FormatError> errors;
    // A message can have attributes and no value. The collected errors are not checked, since a
    // pattern that fails to resolve is an acceptable result here.
    if (stored->value) bundle.format_pattern(*stored->value, &args, errors);
    for (const fl::Attribute& a : stored->attributes)
      bundle.format_pattern(a.value, nullptr, errors);
  }
  return 0;
}
