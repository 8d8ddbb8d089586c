// The section-name form in the overlay: its title, focused field and buttons with their
// messages, a backdrop click that leaves it open, and a picture of it for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "korin_app_vistral/overlay.hpp"
#include "korin_app_vistral/update.hpp"
#include "plat/vector/png.hpp"
#include "plat/vector/raster.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace section_form_test {
namespace {

using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_app_vistral::secedit::SectionEditForm;
using korin_test::TestPlatform;
using korin_test::Window;
using text_input::TextInputEvent;
using vistral_compositor::SemanticRole;

// The form is put straight into the model, without the open message. The name is not looked up
// from the section, so a test can pair section 0 with an empty field although that section is
// called "intro".
Model with_form(const TestPlatform& p, std::size_t section, std::string_view name) {
  Model m = p.start();
  m.editor.score.sections = {{"intro", 0.f}, {"verso", 8.f}, {"estribillo", 16.f}};
  m.section_edit = SectionEditForm::make(section, name);
  return m;
}

TEST(SectionForm, TitleFocusedFieldAndButtonsWithTheirMessages) {
  TestPlatform p;
  const Model m = with_form(p, 1, "verso");
  // One slot per layer, empty when that layer is not shown. The form must fill slot 8 and nothing
  // else may be open.
  const korin_app_vistral::overlay::Layers layers = korin_app_vistral::overlay::layers(m);
  for (std::size_t i = 0; i < layers.size(); ++i)
    EXPECT_EQ(layers[i].has_value(), i == 8) << i;

  Window w(m);
  ASSERT_TRUE(w.overlay());
  auto& over = *w.overlay();
  // The title counts from one, so the section with index 1 reads 2.
  EXPECT_TRUE(over.find_text("Sección 2"));
  EXPECT_TRUE(over.find_text("Nombre"));

  const std::size_t field = over.find_role(SemanticRole::TextInput).value();
  // The focus state is optional, so its presence is asserted before its value is read on the next
  // line.
  ASSERT_TRUE(over.node(field).semantics->focused);
  EXPECT_TRUE(*over.node(field).semantics->focused);
  EXPECT_EQ(over.node(field).fill, m.theme.border_focus);
  EXPECT_TRUE(over.find_text("verso"));
  // The click position is relative to the field and arrives wrapped as a text-input event, the
  // same message that the backdrop uses for its own event.
  EXPECT_EQ(over.click_at<Msg>(field, 20.f, 10.f),
            Msg(Msg::SectionEditInput{.event = {TextInputEvent::Click{.x = 20.f, .y = 10.f}}}));

  struct Button {
    const char* label;
    Msg message;
    bool primary;
  };
  const Button buttons[] = {
      {"Cancelar", Msg::SectionEditClose{}, false},
      {"Borrar", Msg::SectionEditDelete{}, false},
      {"+ después", Msg::SectionEditAdd{}, false},
      {"Guardar", Msg::SectionEditRename{}, true},
  };
  // The card is the first child of the overlay's root node; the backdrop and picture tests find it
  // the same way.
  const std::size_t card = over.children(0).at(0);
  float left = 0.f;
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.label);
    // The label is only the text inside the button, so the search goes from it to the clickable
    // node around it.
    const std::size_t button = over.clickable_around(over.find_text(b.label).value()).value();
    const auto r = over.rect(button);
    // A hit test at the button's centre must land on the button itself, which would fail if the
    // card or backdrop, also clickable, took the press.
    EXPECT_EQ(over.hit_click(r.x + r.w / 2.f, r.y + r.h / 2.f), button);
    EXPECT_EQ(over.click<Msg>(button), b.message);
    EXPECT_EQ(over.node(button).fill, b.primary ? m.theme.accent : m.theme.bg_panel);
    EXPECT_GT(r.x, left) << "in this order, left to right";
    left = r.x;
  }
  // The row is packed to the right, inside the card's padding.
  const auto save = over.rect(over.clickable_around(over.find_text("Guardar").value()).value());
  // The last button's right edge sits 16 px inside the card's, within half a pixel for rounding. A
  // card reaching from 400 to 800 would put it at 784.
  EXPECT_NEAR(save.x + save.w, over.rect(card).x + over.rect(card).w - 16.f, 0.5f);
}

TEST(SectionForm, AnEmptyNameShowsThePlaceholder) {
  TestPlatform p;
  const Model m = with_form(p, 0, "");
  Window w(m);
  ASSERT_TRUE(w.overlay());
  EXPECT_TRUE(w.overlay()->find_text("Sección 1"));
  const std::size_t shown = w.overlay()->find_text("intro, verso, estribillo, puente…").value();
  // The colour is what separates the hint from typed text: the same words entered as a name would
  // also be found by the search.
  EXPECT_EQ(w.overlay()->node(shown).text->color, m.theme.fg_placeholder);
}

TEST(SectionForm, ABackdropClickOnlyEndsATextDragAndTheFormStays) {
  TestPlatform p;
  Model m = with_form(p, 2, "estribillo");
  std::optional<Msg> sent;
  {
    Window w(m);
    ASSERT_TRUE(w.overlay());
    auto& over = *w.overlay();
    const auto card = over.rect(over.children(0).at(0));
    // The first point lies on the backdrop outside the card, the second in the card's padding near
    // its corner. Both must send the same event, so a click that misses the controls does not
    // close the form.
    for (const auto& [x, y] : {std::pair{10.f, 10.f}, std::pair{card.x + 4.f, card.y + 4.f}}) {
      const std::optional<std::size_t> hit = over.hit_click(x, y);
      ASSERT_TRUE(hit);
      sent = over.click<Msg>(*hit);
      EXPECT_EQ(sent, Msg(Msg::SectionEditInput{.event = {TextInputEvent::DragEnd{}}}));
    }
  }
  ASSERT_TRUE(sent);
  // The message is also run through the update, since a correct message proves little if handling
  // it dropped the form or changed its text.
  m = korin_app_vistral::update::actualizar(std::move(m), *sent, Handle::Detached());
  ASSERT_TRUE(m.section_edit);
  EXPECT_EQ(m.section_edit->section, 2u);
  EXPECT_EQ(m.section_edit->input.text(), "estribillo");
}

// The window with the form over the overview, written under the build tree for a person to look
// at; the test checks only that the card came out drawn, lighter than the dimmed window around it.
TEST(SectionForm, Picture) {
  TestPlatform p;
  Model m = with_form(p, 1, "verso");
  m.screen = 1;
  Window w(m);
  ASSERT_TRUE(w.overlay());
  auto& over = *w.overlay();
  // The order of the appends is the painting order: the main window with its top layer, then the
  // overlay with its own. Reversed, the overview would be drawn over the form.
  plat::vector::Scene scene = w.main().paint();
  scene.append(w.main().paint_over());
  scene.append(over.paint());
  scene.append(over.paint_over());
  plat::vector::Rasterizer raster;
  auto rendered = raster.render(scene, 1200, 640, m.theme.bg_app);
  ASSERT_TRUE(rendered);
  const plat::vector::Pixmap& image = *rendered;
  const auto card = over.rect(over.children(0).at(0));
  // This point is outside the card, in the dimmed window. The second is taken 30 px across and 20
  // px down inside the card, clear of its edge.
  const auto corner = image.pixel(4, 4);
  const auto inside = image.pixel(static_cast<std::uint32_t>(card.x + 30.f),
                                  static_cast<std::uint32_t>(card.y + 20.f));
  // The sum of the first three channels serves as brightness, so this relies on the default
  // theme's card being lighter than the dimmed window.
  EXPECT_GT(inside[0] + inside[1] + inside[2], corner[0] + corner[1] + corner[2]);
  const std::filesystem::path dir = KORIN_TEST_OUTPUT_DIR;
  // Does nothing if the directory is already there, so repeated runs work.
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(plat::vector::write_png(dir / "section-form.png", image));
}

}  // namespace
}  // namespace section_form_test
