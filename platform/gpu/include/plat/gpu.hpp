// plat::gpu — korin's GPU interface in the WebGPU model, with a CPU ("soft") device behind it.
//
// Contents
//   types.hpp     back ends, adapters' info, limits, formats, usages, descriptors, errors,
//                 surface configurations and statuses.
//   program.hpp   ShaderProgram: the C++ programs that stand for shaders (vertex stage by vertex
//                 index, fragment stage over runs of one row), TexelSource, sample().
//   device.hpp    Device, Queue and their objects: textures, samplers, buffers, bind groups,
//                 pipelines, command encoders and render passes, error scopes, loss; read_back.
//   surface.hpp   Surface (SDL window framebuffer, fake, raw handles), FakeSurfaceScript.
//   instance.hpp  Instance (soft or scripted), Adapter, request_device.
//   blitter.hpp   TextureBlitter.
//
// Drawing a triangle into a texture:
//
//   auto instance = Instance::create({});
//   auto adapter = instance.request_adapter({});
//   auto [device, queue] = *adapter->request_device({.label = "d", .required_limits =
//   adapter->limits()}); auto target = device.create_texture({.label = "t", .size = {64, 64},
//       .usage = TextureUsage::RenderAttachment | TextureUsage::CopySrc});
//   auto encoder = device.create_command_encoder("e");
//   auto pass = encoder.begin_render_pass({.color = {.view = target.create_view()}});
//   pass.set_pipeline(pipeline);  // made from a ShaderProgram
//   pass.draw(0, 3);
//   pass.end();
//   queue.submit(encoder.finish());  // runs now
//   Texels pixels = read_back(target);
#pragma once

#include "plat/gpu/blitter.hpp"
#include "plat/gpu/device.hpp"
#include "plat/gpu/instance.hpp"
#include "plat/gpu/program.hpp"
#include "plat/gpu/surface.hpp"
#include "plat/gpu/types.hpp"
