#!/usr/bin/env bash
# Writes the recording reader's seeds into corpus/recording: the recorded games of
# tests/recordings as they are, and copies cut, lengthened and with a byte changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/corpus/recording
src=$here/../recordings
mkdir -p "$out"
cp "$src/first-level.vmrec" "$out/first_level.vmrec"
cp "$src/game-over.vmrec" "$out/game_over.vmrec"
cp "$src/herons-items-deaths.vmrec" "$out/herons_items_deaths.vmrec"
f=$src/first-level.vmrec
size=$(stat -c %s "$f")
head -c 48 "$f" >"$out/header_only.vmrec"
head -c $((size - 1)) "$f" >"$out/trailer_cut.vmrec"
{ cat "$f"; printf '\0'; } >"$out/byte_more.vmrec"
cp "$f" "$out/run_byte_changed.vmrec"
printf '\xF5' | dd of="$out/run_byte_changed.vmrec" bs=1 seek=49 conv=notrunc status=none
head -c 8 "$f" >"$out/magic_only.vmrec"
# A digest changed and the CRC made right again: a recording that reads but does not verify.
python3 - "$src/game-over.vmrec" "$out/digest_changed.vmrec" <<'PY'
import struct, sys, zlib
data = bytearray(open(sys.argv[1], "rb").read())
frames = struct.unpack_from("<I", data, len(data) - 20)[0]
first_digest = len(data) - 20 - 2 * (frames // 64)
data[first_digest] ^= 0x55
struct.pack_into("<I", data, len(data) - 4, zlib.crc32(bytes(data[:-4])))
open(sys.argv[2], "wb").write(data)
PY
