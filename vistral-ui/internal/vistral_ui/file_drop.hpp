// Dragging files out of the window toward the desktop. This platform offers the desktop no such
// drag, so the bridge only lets go of the paths.
#pragma once

#include <filesystem>
#include <vector>

namespace vistral_ui::file_drop {

struct Puente {
  // The paths of a drag that left the window; released here.
  static void arrastrar(std::vector<std::filesystem::path> rutas);
};

}  // namespace vistral_ui::file_drop
