// The accessibility tree of the main window, built from the mounted tree of the last full frame,
// and the actions a client requests on it. Pure functions over the mounted list and its layout:
// nothing here touches the window or the runtime.
//
// Ids: 1 is the window; 1000 + i is mounted node i; 2^40 + i × 2^24 + k is item k of the item
// tree that node i hosts.
//
//   a11y::ArbolActualizado t = a11y::build_tree(nodes, layout, foco, "korin", a11y::kArbolVentana);
//   a11y::Resultado r = a11y::resolver_accion(nodes, layout, 1001, a11y::Accion::Click);
//   if (auto* m = std::get_if<a11y::Resultado::Mensaje>(&r.value)) dispatch(m->mensaje);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vistral_compositor/render/montaje.hpp"
#include "vistral_ui/a11y_accion.hpp"

namespace vistral_ui::a11y {

using vistral_compositor::ComputedLayout;
using vistral_compositor::MountedNode;
using vistral_compositor::MsgBox;
using vistral_compositor::SemanticRole;

// ---- Ids -------------------------------------------------------------------------------------

inline constexpr std::uint64_t kIdRaiz = 1;
inline constexpr std::uint64_t kIdPrimerNodo = 1000;
inline constexpr std::uint64_t kIdPrimerInjerto = std::uint64_t{1} << 40;
inline constexpr std::uint64_t kItemsPorHost = std::uint64_t{1} << 24;
// The window has one tree; this is its id.
inline constexpr std::uint64_t kArbolVentana = 0;

// Mounted index of an own node's id: id − 1000 for 1000 ≤ id < 2^40, else none.
std::optional<std::size_t> mounted_idx_for(std::uint64_t id);
// Id of item k grafted under mounted node i.
std::uint64_t id_injerto(std::size_t host, std::size_t item);

// ---- The bridge's tree -----------------------------------------------------------------------

enum class Rol : std::uint8_t {
  Button,
  TextInput,
  Heading,
  CheckBox,
  Label,
  Link,
  MenuItem,
  Tab,
  Image,
  Slider,
  Group,
  TabList,
  Toolbar,
  MenuBar,
  Menu,
  List,
  ListItem,
  Tree,
  TreeItem,
  Table,
  Row,
  Cell,
  ColumnHeader,
  ProgressIndicator,
  Alert,
  Status,
  Tooltip,
  Switch,
  Dialog,
  MultilineTextInput,
  Terminal,
  Splitter,
  GenericContainer,
  Window,  // the root only
};

// The bridge role of a semantic role; none (no semantics, an item without role) is generic.
Rol rol_de(std::optional<SemanticRole> role);
// Items whose focus request clicks them even when they are not focusable.
bool es_campo(const vistral_compositor::NodoAccesible& item);

struct Limites {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
  bool operator==(const Limites&) const = default;
};

struct Nodo {
  Rol rol = Rol::GenericContainer;
  std::optional<Limites> limites;
  std::optional<std::string> label;
  std::optional<std::string> description;
  std::optional<std::string> value;
  std::optional<bool> toggled;
  std::optional<bool> expanded;
  bool disabled = false;
  bool read_only = false;
  bool required = false;
  std::vector<Accion> acciones;  // in the order of their numbers
  std::vector<std::uint64_t> hijos;

  bool admite(Accion a) const;
};

struct ArbolActualizado {
  std::vector<std::pair<std::uint64_t, Nodo>> nodos;  // the root first, then pre-order
  std::uint64_t raiz = kIdRaiz;
  std::uint64_t arbol = kArbolVentana;
  std::uint64_t foco = kIdRaiz;

  // The node with this id, or null.
  const Nodo* buscar(std::uint64_t id) const;
};

// ---- Building --------------------------------------------------------------------------------

// The whole tree: hidden nodes and their subtrees left out, item trees grafted under their hosts.
// `foco`: the runtime's focused node, when it has one.
ArbolActualizado build_tree(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                            std::optional<std::size_t> foco, std::string_view titulo,
                            std::uint64_t arbol);

struct ItemEnfocado {
  bool encontrado = false;
  std::uint64_t id = 0;
};
// Appends the reachable items of `items` hosted by node `host` at (hx, hy). Only references to
// later items are followed, so every item is added once.
ItemEnfocado injertar_externo(std::vector<std::pair<std::uint64_t, Nodo>>& nodos, std::size_t host,
                              const vistral_compositor::ArbolAccesible& items, double hx, double hy,
                              bool scroll_into_view);

// ---- Actions ---------------------------------------------------------------------------------

// The node that takes an accessible click on node i: i itself when it handles clicks, else for a
// node with a role of its own the one plain clickable node of its subtree; none otherwise.
std::optional<std::size_t> objetivo_click(std::span<const MountedNode> nodes, std::size_t i);

// Click, Expand or Collapse on own node i: the message its click target gives, or empty.
MsgBox accion_propia(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                     std::size_t i, Accion accion);

// What a request asks of the runtime.
struct Resultado {
  struct Nada {};
  struct Foco {
    std::optional<std::uint64_t> key;  // none clears the focus
  };
  struct Mensaje {
    MsgBox mensaje;
  };
  std::variant<Nada, Foco, Mensaje> value;
};

// Resolves one request against the mounted tree; unknown ids, indices past the lists and
// unsupported actions give Nada. Handlers the request reaches are called here.
Resultado resolver_accion(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                          std::uint64_t id, Accion accion);

}  // namespace vistral_ui::a11y
