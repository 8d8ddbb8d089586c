// scriv_llm_claude_cli — the Claude Code command-line program as a chat back end.
//
// Contents
//   cliente.hpp   ClaudeCliClient: the settings of a run (program, model, tool scope, session,
//                 working directory, ...), its builders, and the ChatClient operations, each of
//                 which runs the program once (at most twice: a failed run with a session is
//                 tried again without it).
//   comando.hpp   Sesion, the call counter LLAMADA, and the two steps that build a run without
//                 starting it: preparar_prompt (the prompt and the call's image files) and
//                 armar_cmd (the whole command, for tests to inspect).
//   salida.hpp    the readers of the program's output: LectorStream for its JSON lines and
//                 leer_respuesta for its one JSON reply.
//
// The program runs with an argument vector (never a shell), its standard input empty, in its
// own process group; whatever way a call ends, the program and everything it started are gone
// when the call returns, and so are the image files.
//
//   const auto client = std::make_shared<const ClaudeCliClient>(
//       ClaudeCliClient().with_model("sonnet").with_sesion(Sesion::nueva(id)));
//   std::string shown;
//   const auto reply = client->stream(ChatRequest::una_vuelta("Hola", 512).con_espera(120),
//                                     [&](std::string_view piece) { shown += piece; });
#pragma once

#include "scriv_llm_claude_cli/cliente.hpp"
#include "scriv_llm_claude_cli/comando.hpp"
#include "scriv_llm_claude_cli/salida.hpp"
