#!/bin/sh
# Makes the loopback server's self-signed certificate for 127.0.0.1. Run by hand; its output is
# committed beside it and read by the tests, which never call openssl themselves.
set -eu
cd "$(dirname "$0")"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 \
  -days 36500 -subj "/CN=korin loopback" -addext "subjectAltName=IP:127.0.0.1" \
  -keyout loopback-key.pem -out loopback-cert.pem
