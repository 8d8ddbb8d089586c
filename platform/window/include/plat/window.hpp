// plat::window — the windows korin draws into, and the event loop that runs them: SDL video
// windows and loop, and scripted windows and loop for tests.
//
// Contents
//   handles.hpp        RawWindowHandle / RawDisplayHandle: the native handles a GPU surface can
//                      be made from (X11, Wayland, Win32, and the fake kind of scripted windows).
//   window.hpp         Window: id, pixel size, minimised and hidden state, raw handles.
//   sdl.hpp            Video (the SDL video subsystem, kept open while anything uses it),
//                      SdlWindow (created hidden; its framebuffer takes B, G, R, A rows).
//   scripted.hpp       ScriptedWindow: no display at all; a test sets what it reports.
//   events.hpp         WindowEvent and its records: keys, modifiers, pointer, wheel, touch,
//                      gestures, focus, size, redraws; CursorIcon by CSS keyword.
//   event_loop.hpp     EventLoop (SDL), ApplicationHandler (what the loop calls), ActiveLoop (what
//                      callbacks may ask), LoopProxy and UserPayload (posting from other threads),
//                      ControlFlow.
//   scripted_loop.hpp  The scripted loop on a manual clock: Script, its steps, the records.
//   cursor.hpp         Pointer images from the X cursor theme.
//   pacing.hpp         FramePacer: presents one display refresh apart (60 Hz when unknown).
//
//   auto loop = plat::window::EventLoop::sdl({});       // SDL_VIDEODRIVER=dummy in tests
//   auto proxy = (*loop)->proxy();                      // other threads: proxy.post(...)
//   (*loop)->run(handler);                              // handler.resumed creates the window
#pragma once

#include "plat/window/cursor.hpp"
#include "plat/window/event_loop.hpp"
#include "plat/window/events.hpp"
#include "plat/window/handles.hpp"
#include "plat/window/pacing.hpp"
#include "plat/window/scripted.hpp"
#include "plat/window/scripted_loop.hpp"
#include "plat/window/sdl.hpp"
#include "plat/window/window.hpp"
