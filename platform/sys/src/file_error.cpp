/*
 * Carries FileError values in std::error_code, so callers can handle them beside errno errors
 * through one type. The enum's number is stored as is, and the category turns it back into a
 * message, with a general text for any other number.
 */
#include "plat/sys/file_error.hpp"

#include <string>

namespace plat::sys {

namespace {

class FileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "plat.file"; }
  std::string message(int value) const override {
    switch (static_cast<FileError>(value)) {
      case FileError::NotRegular:
        return "no es un archivo regular";
      case FileError::LockBusy:
        return "el bloqueo sigue tomado por otro proceso";
    }
    return "error de archivo";
  }
};

}  // namespace

const std::error_category& file_category() {
  // One shared object: categories compare by address, so a second instance would make equal codes
  // differ.
  static const FileCategory category;
  return category;
}

std::error_code make_error_code(FileError error) {
  return {static_cast<int>(error), file_category()};
}

}  // namespace plat::sys
