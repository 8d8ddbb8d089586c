// What a FontCollection holds: every face (system faces opened lazily), families by name,
// generic families and fallbacks.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "face.hpp"
#include "plat/text/font.hpp"

namespace plat::text::detail {

struct FaceEntry {
  std::string path;           // system faces: read from here on first use
  plat::vector::Blob memory;  // registered faces
  std::uint32_t index = 0;
  FaceAttrs attrs;
  std::unique_ptr<Face> face;  // loaded
  bool failed = false;         // unreadable: never tried again
};

struct Family {
  std::string name;
  std::vector<std::size_t> faces;  // registered faces first, then system faces
  std::size_t registered = 0;
};

struct CollectionData {
  std::unique_ptr<SystemFontSource> source;
  FT_Library ft = nullptr;
  std::vector<std::unique_ptr<FaceEntry>> entries;
  std::vector<Family> families;
  std::unordered_map<std::string, std::size_t> by_name;  // ASCII-lowercased name → family
  std::array<std::vector<std::string>, 7> generics;
  std::map<std::string, std::vector<std::string>, std::less<>> fallbacks;
  // System files already read, so two faces of one file share their bytes.
  std::map<std::string, plat::vector::Blob, std::less<>> files;

  CollectionData();
  ~CollectionData();

  const Family* family(std::string_view name) const;
  Family& family_for(const std::string& name);
  // The face of an entry, loaded on first use; null when unreadable.
  Face* face(std::size_t entry);
  // The entry of a family that best matches the attributes (CSS font matching).
  std::size_t match(const Family& family, const FaceAttrs& want) const;
};

std::string ascii_lower(std::string_view text);

}  // namespace plat::text::detail
