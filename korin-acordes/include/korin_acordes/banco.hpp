// The pattern bank: the eleven factory patterns, never changed, followed by the user's own.
// Editing a factory pattern first copies it under a free name.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "korin_acordes/patron.hpp"

namespace korin_acordes {

namespace banco {

// The factory patterns, "Redonda" … "Vals"; index 2, "Rasgueo pop", is the song's default.
std::vector<Patron> de_fabrica();

inline constexpr std::size_t kFabrica = 11;

}  // namespace banco

// Held only in memory; a song stores the user patterns alone.
struct Banco {
  std::vector<Patron> patrones = banco::de_fabrica();
  std::size_t fabrica = banco::kFabrica;  // the factory patterns at the head of `patrones`

  // The factory patterns and no user pattern (as a default Banco).
  static Banco nuevo();
  // The factory patterns followed by these, names unchanged.
  static Banco con_propios(std::vector<Patron> propios);

  // The base name when no pattern of the list has it, else "base j" for the first free j in
  // 2..998, else the base name itself. Names compare byte for byte.
  static std::string nombre_libre(std::span<const Patron> patrones, std::string_view base);

  // An index that is safe to edit for i: min(i, count − 1) when that is a user pattern;
  // otherwise a copy of that factory pattern is appended under a free name and its index
  // returned. An empty bank has nothing to edit and gives 0.
  std::size_t editar(std::size_t i);

  // Applies `edit` (a callable taking Patron&) to user pattern i and returns its result (true
  // for a void edit); none and no change for a factory index or one past the end.
  template <class Edit>
  auto con_mut(std::size_t i, Edit&& edit);

  // Removes user pattern i; false for a factory index or one past the end. Later indexes held
  // elsewhere are not renumbered.
  bool quitar(std::size_t i);

  // Appends the pattern under nombre_libre of its name; returns its index.
  std::size_t agregar(Patron patron);

  // The user patterns, in order.
  std::span<const Patron> propios() const;
  std::vector<Patron> guardado() const;
};

template <class Edit>
auto Banco::con_mut(std::size_t i, Edit&& edit) {
  using R = std::invoke_result_t<Edit, Patron&>;
  const bool propio = i >= fabrica && i < patrones.size();
  if constexpr (std::is_void_v<R>) {
    if (propio) std::forward<Edit>(edit)(patrones[i]);
    return propio;
  } else {
    if (!propio) return std::optional<R>{};
    return std::optional<R>{std::forward<Edit>(edit)(patrones[i])};
  }
}

}  // namespace korin_acordes
