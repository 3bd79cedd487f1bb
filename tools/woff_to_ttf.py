#!/usr/bin/env python3
"""Unpacks a WOFF 1.0 font into a plain TrueType/OpenType file.

The brand faces come from IBM's public npm font package, which ships WOFF but
no TTF; Qt and FreeType read TTF everywhere, so the app bundles TTF files.
Usage: woff_to_ttf.py input.woff output.ttf
"""
import struct
import sys
import zlib


def convert(data: bytes) -> bytes:
    (signature, flavor, _length, num_tables, _reserved, _total, _major, _minor,
     _meta_off, _meta_len, _meta_orig, _priv_off, _priv_len) = struct.unpack(">4sIIHHIHHIIIII", data[:44])
    if signature != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")
    tables = []
    for i in range(num_tables):
        tag, offset, comp_len, orig_len, checksum = struct.unpack(">4sIIII", data[44 + 20 * i:64 + 20 * i])
        raw = data[offset:offset + comp_len]
        table = zlib.decompress(raw) if comp_len < orig_len else raw
        if len(table) != orig_len:
            raise ValueError("table %r has the wrong length" % tag)
        tables.append((tag, checksum, table))
    tables.sort(key=lambda t: t[0])

    entry_selector = max(num_tables.bit_length() - 1, 0)
    search_range = (1 << entry_selector) * 16
    out = bytearray(struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector,
                                num_tables * 16 - search_range))
    offset = 12 + 16 * num_tables
    records = bytearray()
    body = bytearray()
    for tag, checksum, table in tables:
        records += struct.pack(">4sIII", tag, checksum, offset + len(body), len(table))
        body += table + b"\0" * ((4 - len(table) % 4) % 4)
    return bytes(out + records + body)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as src:
        result = convert(src.read())
    with open(sys.argv[2], "wb") as dst:
        dst.write(result)
