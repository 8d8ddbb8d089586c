/*
 * Maps family names to font faces that are opened on first use, and picks the face nearest to the
 * wanted attributes by CSS's preference order. The collection's constructor fills the entries from
 * a system source with paths alone, while registering adds entries that carry their bytes and an
 * already loaded face. Families refer to faces by position in the entry list, which is appended to
 * and cleared only on destruction, so stored positions stay valid. Generic families and script
 * fallbacks are copied from the source into the collection, where callers can replace or extend
 * them.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "collection.hpp"
#include "plat/sys/read_file.hpp"

namespace plat::text {

std::vector<std::string> FixedFontSource::generic_family(GenericFamily family) {
  auto it = generics.find(family);
  return it == generics.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> FixedFontSource::script_fallbacks(std::string_view script) {
  auto it = fallbacks.find(script);
  return it == fallbacks.end() ? std::vector<std::string>{} : it->second;
}

namespace detail {

// Folds A to Z alone, so the bytes of multi-byte UTF-8 characters pass unchanged and the result
// does not depend on the locale.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

CollectionData::CollectionData() {
  FT_Init_FreeType(&ft);
}

CollectionData::~CollectionData() {
  // Faces may hold FreeType objects made from ft, so they are destroyed while the library still
  // exists; left to member destruction they would outlive it.
  entries.clear();
  if (ft) FT_Done_FreeType(ft);
}

const Family* CollectionData::family(std::string_view name) const {
  auto it = by_name.find(ascii_lower(name));
  return it == by_name.end() ? nullptr : &families[it->second];
}

// The first spelling seen becomes the family's display name; later ones that differ only in ASCII
// case land in the same family.
Family& CollectionData::family_for(const std::string& name) {
  const std::string key = ascii_lower(name);
  auto it = by_name.find(key);
  if (it != by_name.end()) return families[it->second];
  // The size before the push is the new family's position, so this must come first.
  by_name.emplace(key, families.size());
  families.push_back({name, {}, 0});
  return families.back();
}

// Loads an entry's face at most once and remembers a failure, so a bad font is not parsed again on
// each request. The entry keeps ownership of the returned pointer.
Face* CollectionData::face(std::size_t entry) {
  FaceEntry& e = *entries[entry];
  if (e.face) return e.face.get();
  if (e.failed) return nullptr;
  plat::vector::Blob bytes = e.memory;
  if (!e.path.empty()) {
    if (auto it = files.find(e.path); it != files.end()) {
      bytes = it->second;
    } else {
      // An unreadable file gives no bytes, and so a face that fails to load.
      const std::string data = plat::sys::read_file(e.path).value_or(std::string());
      bytes = plat::vector::Blob(std::vector<std::uint8_t>(data.begin(), data.end()));
      // Cached by path so that the faces of one collection file share a single read; an unreadable
      // file is cached as empty bytes too.
      files.emplace(e.path, bytes);
    }
  }
  e.face = Face::load({bytes, e.index}, ft);
  e.failed = !e.face;
  return e.face.get();
}

namespace {

// Keeps the candidates whose value is best by CSS's order of preference.
template <class Key>
void keep_best(std::vector<std::size_t>& candidates, Key key) {
  // Needs at least one candidate. Starting from a real key means one always survives, and erasing
  // keeps the order of the rest.
  auto best = key(candidates.front());
  for (std::size_t c : candidates)
    best = std::min(best, key(c));
  std::erase_if(candidates, [&](std::size_t c) { return key(c) != best; });
}

}  // namespace

// Narrows the family's faces by width, then slant, then weight, so a better weight never makes up
// for a worse width. The family must have a face. Remaining ties go to the first in the list,
// which puts registered fonts ahead of system ones.
std::size_t CollectionData::match(const Family& family, const FaceAttrs& want) const {
  std::vector<std::size_t> c = family.faces;
  auto attrs = [&](std::size_t i) -> const FaceAttrs& { return entries[i]->attrs; };
  // Width: the exact one, else the nearest on the preferred side first.
  keep_best(c, [&](std::size_t i) {
    const float w = attrs(i).width;
    const bool preferred = want.width <= 100.f ? w <= want.width : w >= want.width;
    // Pairs compare by side first, then distance: for a wanted 75, a width of 50 gives (0, 25) and
    // beats 80 with (1, 5).
    return std::make_pair(preferred ? 0 : 1, std::fabs(w - want.width));
  });
  keep_best(c, [&](std::size_t i) { return attrs(i).italic == want.italic ? 0 : 1; });
  // Weight: CSS's search order around the desired weight.
  keep_best(c, [&](std::size_t i) {
    const float w = attrs(i).weight;
    const float d = want.weight;
    if (w == d) return std::make_pair(0, 0.f);
    // For a wanted 450, 500 gives (1, 50), 400 gives (2, 50) and 600 gives (3, 150), so they are
    // preferred in that order.
    if (d >= 400.f && d <= 500.f) {
      if (w > d && w <= 500.f) return std::make_pair(1, w - d);
      if (w < d) return std::make_pair(2, d - w);
      return std::make_pair(3, w - d);
    }
    // Below 400 lighter faces come first, above 500 heavier ones: for a wanted 600, 900 with (1,
    // 300) beats 500 with (2, 100).
    if (d < 400.f) return w < d ? std::make_pair(1, d - w) : std::make_pair(2, w - d);
    return w > d ? std::make_pair(1, w - d) : std::make_pair(2, d - w);
  });
  return c.front();
}

}  // namespace detail

FontCollection::FontCollection(std::unique_ptr<SystemFontSource> source)
    : data_(std::make_unique<detail::CollectionData>()) {
  auto& d = *data_;
  d.source = std::move(source);
  // An empty source stands in for null, so later fallback queries need no check.
  if (!d.source) d.source = std::make_unique<FixedFontSource>();
  for (SystemFont& font : d.source->fonts()) {
    if (font.families.empty()) continue;
    const std::size_t entry = d.entries.size();
    d.entries.push_back(std::make_unique<detail::FaceEntry>());
    d.entries.back()->path = font.path;
    d.entries.back()->index = font.index;
    d.entries.back()->attrs = font.attrs;
    // A font that lists one name in several letter cases enters that family once.
    std::set<std::string> seen;
    for (const std::string& name : font.families)
      if (seen.insert(detail::ascii_lower(name)).second) d.family_for(name).faces.push_back(entry);
  }
  for (std::size_t g = 0; g < d.generics.size(); ++g)
    d.generics[g] = d.source->generic_family(static_cast<GenericFamily>(g));
}

FontCollection::~FontCollection() = default;
FontCollection::FontCollection(FontCollection&&) noexcept = default;
FontCollection& FontCollection::operator=(FontCollection&&) noexcept = default;

// Loads each face at once, since its names and attributes come from its own tables. Faces that
// fail to load or have no family name are skipped; the result holds each affected family once, in
// its stored spelling.
std::vector<std::string> FontCollection::register_fonts(const plat::vector::Blob& data) {
  auto& d = *data_;
  std::vector<std::string> names;
  const unsigned count = detail::Face::face_count(data);
  for (unsigned i = 0; i < count; ++i) {
    auto face = detail::Face::load({data, i}, d.ft);
    if (!face) continue;
    const detail::FaceInfo info = face->info();
    if (info.families.empty()) continue;
    const std::size_t entry = d.entries.size();
    d.entries.push_back(std::make_unique<detail::FaceEntry>());
    d.entries.back()->memory = data;
    d.entries.back()->index = i;
    d.entries.back()->attrs = info.attrs;
    d.entries.back()->face = std::move(face);
    for (const std::string& name : info.families) {
      detail::Family& family = d.family_for(name);
      // Goes after earlier registered faces and before the system's: with system face 7,
      // registering 8 and then 9 gives 8, 9, 7.
      family.faces.insert(family.faces.begin() + static_cast<std::ptrdiff_t>(family.registered),
                          entry);
      ++family.registered;
      if (std::find(names.begin(), names.end(), family.name) == names.end())
        names.push_back(family.name);
    }
  }
  return names;
}

std::vector<std::string> FontCollection::generic_family(GenericFamily family) const {
  return data_->generics[static_cast<std::size_t>(family)];
}

void FontCollection::set_generic_family(GenericFamily family, std::vector<std::string> families) {
  data_->generics[static_cast<std::size_t>(family)] = std::move(families);
}

// Asks the source once per script and keeps the answer, even an empty one.
std::vector<std::string> FontCollection::fallback_families(std::string_view script) {
  auto& d = *data_;
  auto it = d.fallbacks.find(script);
  if (it == d.fallbacks.end())
    it = d.fallbacks.emplace(std::string(script), d.source->script_fallbacks(script)).first;
  return it->second;
}

void FontCollection::append_fallbacks(std::string_view script,
                                      const std::vector<std::string>& families) {
  // Called for its side effect: it creates the script's entry, so the find below succeeds and the
  // system's families stay ahead of the added ones.
  fallback_families(script);
  auto& list = data_->fallbacks.find(script)->second;
  list.insert(list.end(), families.begin(), families.end());
}

bool FontCollection::has_family(std::string_view name) const {
  return data_->family(name) != nullptr;
}

std::vector<std::string> FontCollection::family_names() const {
  std::vector<std::string> names;
  for (const auto& f : data_->families)
    names.push_back(f.name);
  return names;
}

}  // namespace plat::text
