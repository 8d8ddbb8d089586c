/*
 * Turns the mounted nodes and their layout into the flat tree an accessibility bridge reads, and
 * turns the bridge's requests on that tree back into messages. The build walks the nodes in list
 * order, leaves out hidden subtrees and grafts a node's own accessible items below it. Ids are
 * computed from list positions, so a request is decoded by arithmetic, but only against the node
 * list the tree was built from. Both directions use the same search for a click's target, which
 * keeps the offered actions in step with those carried out. No state is kept between calls.
 */
#include "vistral_ui/a11y_arbol.hpp"

#include <algorithm>

#include "vistral_compositor/accesible.hpp"

namespace vistral_ui::a11y {

namespace vc = vistral_compositor;

namespace {

bool oculto(const MountedNode& n) {
  return n.semantics && n.semantics->hidden == true;
}

// No role of its own: a click inside belongs to the nearest node that has one.
bool sin_rol_propio(const MountedNode& n) {
  return !n.semantics || n.semantics->role == SemanticRole::GenericContainer;
}

bool atiende_click(const MountedNode& n) {
  return n.on_click.has_value() || static_cast<bool>(n.raro().on_click_at);
}

std::optional<std::string> copia_de(const vc::SharedText& t) {
  if (!t) return std::nullopt;
  return *t;
}

// The relative point clamped into [0, limite]; NaN lands on 0.
float dentro(float v, float limite) {
  // The argument order matters: with a NaN, min returns its first argument and max then returns
  // its first, 0. Swapped arguments could let the NaN through.
  return std::max(0.f, std::min(v, limite));
}

// Clicks item `item` of host `host` at the item's centre, clamped into the host.
MsgBox clic_en_item(const MountedNode& host, const ComputedLayout& layout,
                    const vc::NodoAccesible& item) {
  // Items have no handler of their own, so the host's on_click_at receives the point, relative to
  // the host. In a host 100 wide, an item at x 90 with width 40 has its centre at 110, which is
  // clamped to 100. Without a handler or a host rectangle the box is empty.
  const vc::RectHandler& f = host.raro().on_click_at;
  if (!f) return {};
  const std::optional<vc::Rect> r = layout.get(host.layout_node);
  if (!r) return {};
  return f(dentro(item.x + item.w * 0.5f, r->w), dentro(item.y + item.h * 0.5f, r->h), r->w, r->h);
}

// Window bounds of a box at (x, y) with size (w, h).
Limites caja(double x, double y, float w, float h) {
  return {x, y, x + static_cast<double>(w), y + static_cast<double>(h)};
}

// The subtree's end, never before the next node nor past the list.
std::size_t fin_de(std::span<const MountedNode> nodes, std::size_t i) {
  // Needs i < nodes.size(), or the clamp's bounds would be reversed. The lower bound i + 1
  // guarantees that a walk which jumps to the result moves forward.
  return std::clamp(nodes[i].subtree_end, i + 1, nodes.size());
}

}  // namespace

std::optional<std::size_t> mounted_idx_for(std::uint64_t id) {
  // Checks only the id range; the index may still lie past the node list, so callers compare it
  // with the size.
  if (id < kIdPrimerNodo || id >= kIdPrimerInjerto) return std::nullopt;
  return static_cast<std::size_t>(id - kIdPrimerNodo);
}

std::uint64_t id_injerto(std::size_t host, std::size_t item) {
  // Each host owns a block of kItemsPorHost ids. An item at or above that number would land in the
  // next host's block, which is why injertar_externo cuts its list there.
  return kIdPrimerInjerto + std::uint64_t{host} * kItemsPorHost + std::uint64_t{item};
}

Rol rol_de(std::optional<SemanticRole> role) {
  if (!role || static_cast<std::uint8_t>(*role) > static_cast<std::uint8_t>(Rol::GenericContainer))
    return Rol::GenericContainer;
  // The two enumerations share their first 33 values.
  return static_cast<Rol>(static_cast<std::uint8_t>(*role));
}

bool es_campo(const vc::NodoAccesible& item) {
  return item.role == SemanticRole::TextInput || item.role == SemanticRole::MultilineTextInput;
}

bool Nodo::admite(Accion a) const {
  return std::find(acciones.begin(), acciones.end(), a) != acciones.end();
}

const Nodo* ArbolActualizado::buscar(std::uint64_t id) const {
  // A linear search; the pointer it gives is good only while nodos is left unchanged.
  for (const auto& [i, n] : nodos)
    if (i == id) return &n;
  return nullptr;
}

// The node that answers a click on node i. A handler of its own wins; otherwise a node with a role
// borrows the handler of its single generic clickable descendant. Say a button at 4 has subtree
// end 7: if only 5 is generic and clickable the answer is 5, but if 6 is too, the choice is
// ambiguous and there is none.
std::optional<std::size_t> objetivo_click(std::span<const MountedNode> nodes, std::size_t i) {
  if (i >= nodes.size()) return std::nullopt;
  if (atiende_click(nodes[i])) return i;
  if (sin_rol_propio(nodes[i])) return std::nullopt;
  // Descendants with a role of their own are not candidates, but their own descendants are.
  std::optional<std::size_t> unico;
  for (std::size_t j = i + 1; j < fin_de(nodes, i); ++j) {
    if (!sin_rol_propio(nodes[j]) || !atiende_click(nodes[j])) continue;
    if (unico) return std::nullopt;
    unico = j;
  }
  return unico;
}

ItemEnfocado injertar_externo(std::vector<std::pair<std::uint64_t, Nodo>>& nodos, std::size_t host,
                              const vc::ArbolAccesible& items, double hx, double hy,
                              bool scroll_into_view) {
  // Items past the id space of one host cannot be named; they are left out.
  const std::size_t n = std::min<std::size_t>(items.nodes.size(), kItemsPorHost);
  if (n == 0) return {};
  // Only forward references count, so a cycle or a shared child cannot repeat an item.
  std::vector<std::uint8_t> alcanzable(n, 0);
  alcanzable[0] = 1;
  // One ascending pass is enough, because a parent always precedes the children it may mark. With
  // four items where 0 lists 2, and 2 lists 1 and 3, the backward reference to 1 is ignored and
  // items 0, 2 and 3 are exported.
  for (std::size_t j = 0; j < n; ++j) {
    if (!alcanzable[j]) continue;
    for (std::uint32_t c : items.nodes[j].children)
      if (j < c && c < n) alcanzable[c] = 1;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!alcanzable[k]) continue;
    const vc::NodoAccesible& it = items.nodes[k];
    Nodo b{
        .rol = rol_de(it.role),
        .limites = caja(hx + static_cast<double>(it.x), hy + static_cast<double>(it.y), it.w, it.h),
        .label = it.label,
        .description = it.description,
        .value = it.value,
        .toggled = it.toggled,
        .expanded = it.expanded,
        .disabled = it.disabled,
        .read_only = it.read_only,
        .required = it.required,
    };
    if (it.clickable) b.acciones.push_back(Accion::Click);
    if (it.focusable || es_campo(it)) b.acciones.push_back(Accion::Focus);
    // Only the action that would change the present state is offered; an item with no expanded
    // value gets neither.
    if (it.clickable && it.expanded)
      b.acciones.push_back(*it.expanded ? Accion::Collapse : Accion::Expand);
    if (scroll_into_view) b.acciones.push_back(Accion::ScrollIntoView);
    // The same filter as in the marking pass, so every child id written here names an item that is
    // also exported.
    for (std::uint32_t c : it.children)
      if (k < c && c < n) b.hijos.push_back(id_injerto(host, c));
    nodos.emplace_back(id_injerto(host, k), std::move(b));
  }
  // A focused item that was cut off or is unreachable has no node, so it is not reported.
  if (items.focused && *items.focused < n && alcanzable[*items.focused])
    return {true, id_injerto(host, *items.focused)};
  return {};
}

namespace {

// Bridge node i without its graft.
Nodo nodo_propio(std::span<const MountedNode> nodes, const ComputedLayout& layout, std::size_t i) {
  const MountedNode& n = nodes[i];
  Nodo b;
  b.rol = n.semantics ? rol_de(n.semantics->role) : Rol::GenericContainer;
  if (const std::optional<vc::Rect> r = layout.get(n.layout_node)) {
    b.limites = caja(static_cast<double>(r->x), static_cast<double>(r->y), r->w, r->h);
  }
  if (const vc::SemanticsSpec* s = n.semantics.get()) {
    b.label = copia_de(s->label);
    b.description = copia_de(s->description);
    b.value = copia_de(s->value);
    // checked takes precedence; pressed counts only when checked is not set.
    b.toggled = s->checked ? s->checked : s->pressed;
    b.expanded = s->expanded;
    b.disabled = s->disabled == true;
    b.read_only = s->read_only == true;
    b.required = s->required == true;
  }
  // The label computed for the node replaces the one from its semantics, which stays as the
  // fallback when none is computed.
  if (std::optional<std::string> e = vc::accesible::etiqueta(n)) b.label = std::move(e);

  // accion_propia runs this same search, so a node whose click is answered by a descendant still
  // offers Click itself.
  const bool click = objetivo_click(nodes, i).has_value();
  if (click) b.acciones.push_back(Accion::Click);
  if (n.raro().focus_key) b.acciones.push_back(Accion::Focus);
  if (click && n.semantics && n.semantics->expanded)
    b.acciones.push_back(*n.semantics->expanded ? Accion::Collapse : Accion::Expand);

  for (std::size_t c : vc::accesible::direct_children(nodes, i))
    b.hijos.push_back(kIdPrimerNodo + c);
  return b;
}

}  // namespace

// Focus is chosen in this order: foco if that node was exported, the first exported node whose
// semantics say focused, then the first host with a focused item. When the chosen node is itself
// such a host, its item takes the focus instead.
ArbolActualizado build_tree(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                            std::optional<std::size_t> foco, std::string_view titulo,
                            std::uint64_t arbol) {
  ArbolActualizado t{.arbol = arbol};
  Nodo raiz{.rol = Rol::Window, .label = std::string(titulo)};
  if (!nodes.empty() && !oculto(nodes[0])) raiz.hijos.push_back(kIdPrimerNodo);
  t.nodos.emplace_back(kIdRaiz, std::move(raiz));

  std::vector<std::uint8_t> exportado(nodes.size(), 0);
  std::vector<std::pair<std::size_t, std::uint64_t>> items_enfocados;  // (host, item id)
  std::optional<std::size_t> foco_semantico;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const MountedNode& n = nodes[i];
    if (oculto(n)) {
      // One less than the subtree's end, since the loop adds one: a hidden node 3 with subtree end
      // 6 sets i to 5 and the walk resumes at 6.
      i = fin_de(nodes, i) - 1;
      continue;
    }
    exportado[i] = 1;
    Nodo b = nodo_propio(nodes, layout, i);
    const std::shared_ptr<const vc::ArbolAccesible>& items = n.raro().arbol_accesible;
    // An empty item list adds no nodes, so linking item 0 for it would leave a child id without a
    // node.
    const bool injerto = items && !items->nodes.empty();
    if (injerto) b.hijos.push_back(id_injerto(i, 0));
    t.nodos.emplace_back(kIdPrimerNodo + i, std::move(b));
    if (injerto) {
      // Item positions are relative to the host; its origin shifts them into window coordinates.
      const vc::Rect r = layout.get(n.layout_node).value_or(vc::Rect{});
      const ItemEnfocado f =
          injertar_externo(t.nodos, i, *items, static_cast<double>(r.x), static_cast<double>(r.y),
                           static_cast<bool>(n.raro().on_scroll_into_view));
      if (f.encontrado) items_enfocados.emplace_back(i, f.id);
    }
    if (!foco_semantico && n.semantics && n.semantics->focused == true) foco_semantico = i;
  }

  // A focused node that is not in the tree cannot be the focus.
  if (foco && (*foco >= nodes.size() || !exportado[*foco])) foco.reset();
  if (const std::optional<std::size_t> elegido = foco ? foco : foco_semantico) {
    t.foco = kIdPrimerNodo + *elegido;
    // With node 5 chosen and item 2 focused inside it, the focus becomes id_injerto(5, 2).
    for (const auto& [host, id] : items_enfocados)
      if (host == *elegido) t.foco = id;
  } else if (!items_enfocados.empty()) {
    t.foco = items_enfocados.front().second;
  }
  return t;
}

MsgBox accion_propia(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                     std::size_t i, Accion accion) {
  if (i >= nodes.size()) return {};
  const vc::SemanticsSpec* s = nodes[i].semantics.get();
  // All three actions end in the same click, so Collapse and Expand pass only when the node is in
  // the opposite state; a repeated Expand would otherwise close it again.
  const bool hacer = accion == Accion::Click ||
                     (s && accion == Accion::Collapse && s->expanded == true) ||
                     (s && accion == Accion::Expand && s->expanded == false);
  if (!hacer) return {};
  const std::optional<std::size_t> t = objetivo_click(nodes, i);
  if (!t) return {};
  const MountedNode& o = nodes[*t];
  // on_click_at goes before on_click and gets the centre: a 100 by 40 node is called with (50, 20,
  // 100, 40). Without a rectangle the result is empty, with no fall back to on_click.
  if (const vc::RectHandler& f = o.raro().on_click_at) {
    const std::optional<vc::Rect> r = layout.get(o.layout_node);
    if (!r) return {};
    return f(r->w * 0.5f, r->h * 0.5f, r->w, r->h);
  }
  return o.on_click;
}

Resultado resolver_accion(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                          std::uint64_t id, Accion accion) {
  auto mensaje = [](MsgBox m) -> Resultado {
    // An empty box means that no handler answered, and it must not travel on as a message.
    if (!m.has_value()) return {Resultado::Nada{}};
    return {Resultado::Mensaje{std::move(m)}};
  };
  if (const std::optional<std::size_t> i = mounted_idx_for(id)) {
    if (*i >= nodes.size()) return {};
    switch (accion) {
      case Accion::Focus:
        return {Resultado::Foco{nodes[*i].raro().focus_key}};
      case Accion::Click:
      case Accion::Collapse:
      case Accion::Expand:
        return mensaje(accion_propia(nodes, layout, *i, accion));
      default:
        return {};
    }
  }
  if (id < kIdPrimerInjerto) return {};
  // Undoes id_injerto: the id of host 3, item 7 divides back into 3 with remainder 7. Both are
  // checked against the current lists before use.
  const std::uint64_t host = (id - kIdPrimerInjerto) / kItemsPorHost;
  const std::uint64_t k = (id - kIdPrimerInjerto) % kItemsPorHost;
  if (host >= nodes.size()) return {};
  const MountedNode& h = nodes[host];
  const std::shared_ptr<const vc::ArbolAccesible>& items = h.raro().arbol_accesible;
  if (!items || k >= items->nodes.size()) return {};
  const vc::NodoAccesible& it = items->nodes[k];
  switch (accion) {
    case Accion::Click:
      if (it.clickable) return mensaje(clic_en_item(h, layout, it));
      return {};
    case Accion::Focus:
      // Items carry no focus key for the runtime, so focusing one is a click at its centre, left
      // to the host's handler. Text fields accept it even when not marked focusable, matching what
      // the graft offers.
      if (it.focusable || es_campo(it)) return mensaje(clic_en_item(h, layout, it));
      return {};
    case Accion::Collapse:
      if (it.clickable && it.expanded == true) return mensaje(clic_en_item(h, layout, it));
      return {};
    case Accion::Expand:
      if (it.clickable && it.expanded == false) return mensaje(clic_en_item(h, layout, it));
      return {};
    case Accion::ScrollIntoView:
      // The handler takes no arguments, so the host is not told which item was meant.
      if (const vc::NotifyHandler& f = h.raro().on_scroll_into_view) return mensaje(f());
      return {};
    default:
      return {};
  }
}

}  // namespace vistral_ui::a11y
