// A few composed screens rasterized to PNG under the build tree, for a person to look at. Each
// also checks a pixel or two where the look is the point.
#include <gtest/gtest.h>

#include "escena.hpp"
#include "plat/vector/png.hpp"
#include "support/text_engine.hpp"
#include "vistral_compositor/render/capas.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::test {
namespace {

constexpr Color kPaper{0.95f, 0.95f, 0.97f, 1.f};
constexpr Color kCard{1.f, 1.f, 1.f, 1.f};
constexpr Color kShade{0.f, 0.f, 0.f, 0.35f};
constexpr Color kAccent{0.25f, 0.45f, 0.9f, 1.f};

class Pantallas : public ::testing::Test {
 protected:
  static Arbol::Set text(std::string s, float size, Color c, TextAlign align = TextAlign::Start) {
    return [=](MountedNode& n) {
      auto t = std::make_shared<TextSpec>();
      t->text = s;
      t->size = size;
      t->color = c;
      t->align = align;
      n.text = t;
    };
  }
  static Arbol::Set all(std::vector<Arbol::Set> sets) {
    return [=](MountedNode& n) {
      for (const auto& s : sets)
        s(n);
    };
  }
  // A 40 × 40 picture: a diagonal blend of blue and orange.
  static plat::vector::ImageBrush picture() {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        px.insert(px.end(), {static_cast<std::uint8_t>(60 + x * 4), 120,
                             static_cast<std::uint8_t>(250 - y * 4), 255});
    plat::vector::Image img;
    img.data = plat::vector::Blob(std::move(px));
    img.width = img.height = 40;
    return plat::vector::ImageBrush{img};
  }
  plat::vector::Pixmap keep(const std::string& name, const plat::vector::Scene& scene,
                            std::uint32_t w, std::uint32_t h) {
    auto p = rasterize(scene, w, h, kPaper);
    const auto dir = std::filesystem::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(plat::vector::write_png(dir / (name + ".png"), p).has_value());
    return p;
  }
  plat::vector::Scene paint(const Arbol& a) {
    plat::vector::Scene scene;
    render::rango::paint_range(scene, a.frame(), engine, 0, a.nodes.size());
    return scene;
  }

  vistral_text::TypesetterProsa engine = vistral_test::engine();
};

TEST_F(Pantallas, Tarjetas) {
  Arbol a;
  a.open(Rect{0, 0, 480, 220});
  for (int i = 0; i < 3; ++i) {
    const float x = 20.f + 155.f * static_cast<float>(i);
    a.open(Rect{x, 20, 135, 180}, [i](MountedNode& n) {
      n.fill = kCard;
      n.radius = 12;
      n.raro_mut().shadow = Shadow{kShade, 6, 0, 4, 0};
      if (i == 1) n.raro_mut().border = Border{kAccent, 3};
      if (i == 2)
        n.raro_mut().fill_gradient =
            plat::vector::Gradient{plat::vector::LinearGradient{{0, 0}, {0, 1}},
                                   plat::vector::Extend::Pad,
                                   {{0.f, kCard}, {1.f, Color{0.8f, 0.88f, 1.f, 1.f}}}};
    });
    a.leaf(Rect{x + 12, 32, 111, 80}, [](MountedNode& n) {
      n.radius = 8;
      n.raro_mut().image = picture();
      n.raro_mut().image_fit = ImageFit::Cover;
    });
    a.leaf(Rect{x + 12, 124, 111, 24}, text("Tarjeta " + std::to_string(i + 1), 16, kInk));
    a.leaf(Rect{x + 12, 156, 111, 32}, text("con sombra y texto", 12, kAccent));
    a.close();
  }
  a.close();
  const auto p = keep("tarjetas", paint(a), 480, 220);
  // The shadow darkens the paper just below a card; the image fills its rounded box.
  EXPECT_LT(p.pixel(80, 203)[0], p.pixel(80, 215)[0]);
  EXPECT_GT(p.pixel(60, 70)[2], 100);
}

TEST_F(Pantallas, ListaConCabeceraFija) {
  Arbol a;
  a.open(Rect{0, 0, 240, 200});
  a.open(Rect{20, 20, 200, 160}, [](MountedNode& n) {
    n.clip = true;
    n.fill = kCard;
    n.radius = 10;
  });
  // Scrolled by 50: the header's place is above the clip; sticky keeps it at the top.
  for (int i = 0; i < 8; ++i) {
    const float y = -2.f + 30.f * static_cast<float>(i);
    a.leaf(Rect{28, y, 184, 26}, text("Fila " + std::to_string(i), 14, kInk));
  }
  // Last, so it draws over the rows it holds its place above.
  a.leaf(Rect{20, -30, 200, 28}, all({text("  Cabecera", 14, kCard), [](MountedNode& n) {
                                        n.fill = kAccent;
                                        n.raro_mut().sticky = Sticky{.top = 0.f};
                                      }}));
  a.close();
  a.close();
  const auto p = keep("lista-cabecera", paint(a), 240, 200);
  // The header sits at the clip's top edge, in the accent colour; nothing leaks outside.
  const auto head = p.pixel(200, 30);
  EXPECT_GT(head[2], 180);
  EXPECT_LT(head[0], 120);
  EXPECT_EQ(p.pixel(120, 10)[0], p.pixel(5, 5)[0]);
}

TEST_F(Pantallas, ImagenEnmascarada) {
  Arbol a;
  a.open(Rect{0, 0, 200, 120});
  a.leaf(Rect{40, 10, 120, 100}, [](MountedNode& n) {
    n.raro_mut().image = picture();
    n.raro_mut().image_fit = ImageFit::Fill;
    // A soft white disc as a luminance mask.
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const double d = std::hypot(x - 15.5, y - 15.5) / 16.0;
        const auto v = static_cast<std::uint8_t>(d >= 1 ? 0 : 255 * (1 - d * d));
        px.insert(px.end(), {v, v, v, 255});
      }
    plat::vector::Image img;
    img.data = plat::vector::Blob(std::move(px));
    img.width = img.height = 32;
    n.raro_mut().mask = plat::vector::ImageBrush{img};
  });
  a.close();
  const auto p = keep("imagen-mascara", paint(a), 200, 120);
  // The centre shows the picture; the corner of the node shows the paper.
  EXPECT_NE(p.pixel(100, 60), p.pixel(5, 5));
  EXPECT_EQ(p.pixel(42, 12), p.pixel(5, 5));
}

TEST_F(Pantallas, PopupEnCapaSuperior) {
  Arbol a;
  a.open(Rect{0, 0, 300, 200});
  for (int i = 0; i < 5; ++i)
    a.leaf(Rect{20, 20.f + 34.f * static_cast<float>(i), 260, 28},
           all({text("Elemento " + std::to_string(i), 14, kInk),
                [](MountedNode& n) { n.fill = kCard; }}));
  a.open(Rect{120, 60, 150, 90}, [](MountedNode& n) {
    n.over_layer = true;
    n.fill = kInk;
    n.radius = 8;
    n.raro_mut().shadow = Shadow{kShade, 8, 0, 6, 2};
  });
  a.leaf(Rect{132, 72, 126, 24}, text("Menú", 16, kCard));
  a.close();
  a.close();
  plat::vector::Scene scene = paint(a);
  const auto box = render::capas::over_bbox(a.nodes, a.layout);
  ASSERT_TRUE(box);
  plat::vector::Scene over;
  EXPECT_TRUE(render::capas::paint_over_layers_at(over, a.frame(), engine,
                                                  {.offset_x = box->x0, .offset_y = box->y0}));
  scene.append(over, Affine::translate(box->x0, box->y0));
  const auto p = keep("popup-capa", scene, 300, 200);
  EXPECT_LT(p.pixel(200, 130)[0], 40);  // the popup covers the list
}

}  // namespace
}  // namespace vistral_compositor::test
