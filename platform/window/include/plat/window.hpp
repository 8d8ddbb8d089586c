// plat::window — the windows korin draws into: SDL video windows, and scripted windows whose size
// and visibility tests set.
//
// Contents
//   handles.hpp   RawWindowHandle / RawDisplayHandle: the native handles a GPU surface can be
//                 made from (X11, Wayland, Win32, and the fake kind of scripted windows).
//   window.hpp    Window: id, pixel size, minimised and hidden state, raw handles.
//   sdl.hpp       Video (the SDL video subsystem, kept open while anything uses it), SdlWindow
//                 (created hidden, shown by the caller; its framebuffer takes B, G, R, A rows).
//   scripted.hpp  ScriptedWindow: no display at all; a test sets what it reports.
//
//   auto video = plat::window::Video::open();             // SDL_VIDEODRIVER=dummy in tests
//   auto win = plat::window::SdlWindow::create(*video, {.title = "korin", .logical_size = {1200,
//   640}});
//   (*win)->show();
#pragma once

#include "plat/window/handles.hpp"
#include "plat/window/scripted.hpp"
#include "plat/window/sdl.hpp"
#include "plat/window/window.hpp"
