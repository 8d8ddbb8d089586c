// Appending to a diagnostic file in a folder others may write to: the file is opened without
// following a symbolic link at its place (a planted link would otherwise make the program write
// into another of the user's files) and created private to the user (0600).
//
//   plat::sys::append_private(*runtime_dir(env) / "vistral-capas.txt", "one line\n");
#pragma once

#include <filesystem>
#include <string_view>

namespace plat::sys {

// Appends the bytes; false when the file cannot be opened (a link there included) or a write
// fails part way.
bool append_private(const std::filesystem::path& path, std::string_view text);

}  // namespace plat::sys
