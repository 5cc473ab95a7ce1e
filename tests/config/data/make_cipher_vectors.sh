#!/usr/bin/env bash
# Writes cipher_vectors.txt: plain text, a tab, and its AES-256-ECB/PKCS#7
# encryption in upper-case hexadecimal, made by the openssl command so that
# the station's cipher is checked against an independent implementation.
set -euo pipefail
cd "$(dirname "$0")"
KEY=qorv7b2mxa91tz3kpl0we5yh8nc4dsfu
KEYHEX=$(printf %s "$KEY" | xxd -p -c 64)
{
  for plain in "403172" "       " "abc" "0123456789abcdef" "0123456789abcdef0" "Pässwort€" \
               "[SETTING]
PSW=403172"; do
    hex=$(printf %s "$plain" | openssl enc -aes-256-ecb -K "$KEYHEX" | xxd -p -c 100000 | tr a-f A-F)
    printf '%s\t%s\n' "$(printf %s "$plain" | sed ':a;N;$!ba;s/\n/\\n/g')" "$hex"
  done
} > cipher_vectors.txt
