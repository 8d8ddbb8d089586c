// Start-up's synthesis engine: the SoundFont KORIN_SF2 names, at the output device's rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korin_app_vistral/appmodel.hpp"
#include "plat/sys/diag.hpp"
#include "test_platform.hpp"

namespace start_sound_test {

using korin_app_vistral::appmodel::Model;
using korin_test::TestPlatform;

// The SoundFont cases need this file on the machine running them. Without it start-up falls back
// to the oscillators and the ASSERT on `m.sf2` stops the test.
constexpr const char* kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

TEST(StartSound, SoundFontAtTheDeviceRate) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> device_rate;  // none: no output device
    std::uint32_t sf2_rate;
  };
  // The expected rate follows the device, 22050 included. With no device to ask, start-up still
  // loads the SoundFont and settles on 44100.
  const Case cases[] = {{"device at 48000", 48000, 48000},
                        {"device at 22050", 22050, 22050},
                        {"no device", std::nullopt, 44100}};
  for (const Case& c : cases) {
    plat::audio_io::FakeHostSetup audio;
    if (c.device_rate)
      audio.output->config =
          plat::audio_io::StreamConfig{2, *c.device_rate, plat::audio_io::SampleFormat::F32};
    else
      audio.output.reset();
    // The audio setup goes in at construction and KORIN_SF2 is set before `start()`, because
    // start-up reads both the host and the environment.
    TestPlatform p(audio);
    p.vars["KORIN_SF2"] = kTimGM6mb;
    const Model m = p.start();
    // An ASSERT, because the lines below dereference `m.sf2`.
    ASSERT_TRUE(m.sf2) << c.name;
    EXPECT_EQ(m.sf2->sample_rate, c.sf2_rate) << c.name;
    EXPECT_EQ(m.engine, "engine sf2 TimGM6mb.sf2") << c.name;
    // The demo's "melodía" and "bajo": piano and acoustic bass.
    EXPECT_EQ(m.sf2->track_programs, (std::vector<std::uint8_t>{0, 32})) << c.name;
  }
}

TEST(StartSound, MissingSoundFontFallsBackToTheOscillatorsWithOneLine) {
  TestPlatform p;
  const std::string missing = (p.dir / "none.sf2").string();
  p.vars["KORIN_SF2"] = missing;
  // Must exist before `start()`, since the line it has to catch is written during start-up.
  const plat::sys::CapturedLines captured;
  const Model m = p.start();
  const std::string why = "no se pudo abrir el SoundFont: No such file or directory";
  EXPECT_FALSE(m.sf2);
  EXPECT_EQ(m.engine, "engine osc (SF2 error: " + why + ")");
  // The exact count of one fails both when the fallback is silent and when it is reported twice.
  const std::vector<std::string> texts = captured.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "korin · SF2 " + missing + " no cargó (" + why + ") — cayendo a osc"),
            1);
}

}  // namespace start_sound_test
