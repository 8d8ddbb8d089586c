/*
 * Takes a list of paths and does nothing with it.
 */
#include "vistral_ui/file_drop.hpp"

namespace vistral_ui::file_drop {

void Puente::arrastrar(std::vector<std::filesystem::path> /*rutas*/) {}

}  // namespace vistral_ui::file_drop
