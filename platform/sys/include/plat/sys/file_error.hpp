// Errors of korin's own file rules, beside the system's: std::error_code values of their own
// category, compared like any other (`error == plat::sys::FileError::NotRegular`).
#pragma once

#include <system_error>
#include <type_traits>

namespace plat::sys {

enum class FileError {
  NotRegular = 1,  // "no es un archivo regular": a FIFO, a device or a socket where a file belongs
  LockBusy,        // "el bloqueo sigue tomado por otro proceso": a lock not had in time
};

const std::error_category& file_category();
std::error_code make_error_code(FileError error);

}  // namespace plat::sys

template <>
struct std::is_error_code_enum<plat::sys::FileError> : std::true_type {};
