/*
 * Checks the limiter for repeated stream errors, first by calling uno_mas with chosen times, then
 * through the callback that avisador builds around a shared limiter and an injected clock. No test
 * sleeps, since time moves only when a step sets it.
 */
#include "korin_playback/errores.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "plat/sys/diag.hpp"

namespace korin_playback::errores {
namespace {

using namespace std::chrono_literals;

const Clock::time_point t0{};

TEST(Errores, OneLineAMinuteWithTheCountOfTheRest) {
  struct Step {
    Clock::duration at;
    Aviso aviso;
  };
  // The count restarts with each report: 60s tells of the two held back at 10s and 59.999s, 121s
  // only of the one at 70s.
  const std::vector<Step> steps = {
      {0s, {true, 0}},            // the first is reported at once
      {10s, {false, 0}},          // counted
      {59s + 999ms, {false, 0}},  // still 59 whole seconds
      {60s, {true, 2}},           // a minute after the last report
      {70s, {false, 0}},         {121s, {true, 1}},
  };
  Errores errores;
  EXPECT_FALSE(errores.roto());
  for (const Step& step : steps) {
    SCOPED_TRACE(std::chrono::duration<double>(step.at).count());
    EXPECT_EQ(errores.uno_mas(t0 + step.at), step.aviso);
    // Errors that are counted but not reported must leave roto set too.
    EXPECT_TRUE(errores.roto());
  }
}

TEST(Errores, AvisadorPrintsTheReportedErrorsWithTheInjectedClock) {
  auto errores = std::make_shared<Errores>();
  Clock::time_point now = t0;
  // The clock captures now by reference, so assigning now moves the callback's time.
  auto callback = avisador(errores, "stream error", [&] { return now; });
  plat::sys::CapturedLines captured;
  for (Clock::duration at : {0s, 10s, 70s}) {
    now = t0 + at;
    callback("underrun");
  }
  EXPECT_EQ(captured.lines(),
            (std::vector<plat::sys::CapturedLines::Line>{
                {plat::sys::Stream::Err, "korin-playback · stream error: underrun"},
                {plat::sys::Stream::Err,
                 "korin-playback · stream error: underrun (y 1 más iguales en el último minuto)"},
            }));
  EXPECT_TRUE(errores->roto());
}

}  // namespace
}  // namespace korin_playback::errores
