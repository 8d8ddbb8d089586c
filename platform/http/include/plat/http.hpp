// plat::http — HTTP exchanges on libcurl: one POST at a time, the whole reply body in memory.
//
// Contents
//   client.hpp  Client (built once, copied freely), ClientOptions, Request, Response and the
//               Failure that says whether the reply's head had arrived.
//   wire.hpp    Header, the header-value byte check and the standard reason phrases.
//
// Every exchange opens its own connection and blocks the calling thread until the reply has
// arrived whole, the time limit runs out, the body goes past its limit (4 MiB unless the client
// says otherwise) or the caller's std::stop_token asks it to stop. Only
// http and https are spoken; redirects are not followed; TLS is verified against the system's
// roots (plus one extra CA file, for tests).
//
//   const auto http = plat::http::Client::build();  // 60 s per exchange
//   if (!http) return fail("construir cliente HTTP: " + http.error());
//   const auto reply = http->post({.url = "https://example.org/v1/chat",
//                                  .headers = {{"content-type", "application/json"}},
//                                  .body = R"({"model":"m"})"});
//   if (!reply) {
//     // reply.error().stage: BeforeHead (nothing answered), InBody (cut short) or Cancelled
//   } else if (reply->status == 200) {
//     use(reply->body);
//   }
#pragma once

#include "plat/http/client.hpp"
#include "plat/http/wire.hpp"
