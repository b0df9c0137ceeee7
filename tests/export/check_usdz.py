#!/usr/bin/env python3
"""Checks a USDZ file from its own bytes, with Python's standard library only.

The zip's local and central headers are read with struct (not through zipfile's extraction):
every entry stored, its data at a multiple of 64 bytes, the .usda layer first; then the layer's
metadata (defaultPrim, upAxis "Y", metersPerUnit 1), every texture asset resolving to an entry,
every reference to a prim of the layer, and every mesh holding its own points (none needing
composition, which many readers lack).
Prints one line per problem and exits 1 when there is any."""

import re
import struct
import sys
import zlib


def entries(data):
    end = data.rfind(b"PK\x05\x06")
    if end < 0:
        raise ValueError("no end of central directory")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    out = []
    at = offset
    for _ in range(count):
        (sig, _made, _need, _flags, method, _time, _date, crc, csize, usize, nlen, xlen, clen,
         _disk, _iattr, _eattr, local) = struct.unpack_from("<IHHHHHHIIIHHHHHII", data, at)
        if sig != 0x02014B50:
            raise ValueError("bad central header")
        name = data[at + 46:at + 46 + nlen].decode("utf-8")
        at += 46 + nlen + xlen + clen
        lsig, _, _, lmethod, _, _, lcrc, lcsize, lusize, lnlen, lxlen = struct.unpack_from(
            "<IHHHHHIIIHH", data, local)
        if lsig != 0x04034B50:
            raise ValueError("bad local header for " + name)
        start = local + 30 + lnlen + lxlen
        body = data[start:start + lcsize]
        out.append(dict(name=name, method=method, local_method=lmethod, csize=csize, usize=usize,
                        crc=crc, local_crc=lcrc, start=start, body=body))
    return out


def main(path):
    data = open(path, "rb").read()
    problems = []
    items = entries(data)
    if not items or not items[0]["name"].endswith(".usda"):
        problems.append("the first entry is not the .usda layer")
    names = {e["name"] for e in items}
    for e in items:
        if e["method"] != 0 or e["local_method"] != 0:
            problems.append(e["name"] + ": not stored")
        if e["csize"] != e["usize"]:
            problems.append(e["name"] + ": sizes differ")
        if e["start"] % 64:
            problems.append(e["name"] + ": data at %d, not a multiple of 64" % e["start"])
        if zlib.crc32(e["body"]) != e["crc"] or e["crc"] != e["local_crc"]:
            problems.append(e["name"] + ": CRC mismatch")
    if items:
        layer = items[0]["body"].decode("utf-8")
        if not layer.startswith("#usda 1.0"):
            problems.append("no #usda 1.0 header")
        head = layer[:layer.find(")") + 1]
        for key, value in (("defaultPrim", '"Rack"'), ("upAxis", '"Y"'), ("metersPerUnit", "1")):
            if not re.search(r"\b%s\s*=\s*%s\s" % (key, re.escape(value)), head):
                problems.append("layer metadata %s is not %s" % (key, value))
        if not re.search(r'^def Xform "Rack"', layer, re.M):
            problems.append("no default prim")
        for asset in re.findall(r"asset inputs:file = @([^@]*)@", layer):
            if asset not in names:
                problems.append("texture " + asset + " is not in the zip")
        defined = set(re.findall(r'^\s*(?:def|class)(?:\s+\w+)?\s+"(\w+)"', layer, re.M))
        for target in re.findall(r"references = <([^>]*)>", layer):
            if target.rsplit("/", 1)[-1] not in defined:
                problems.append("reference " + target + " is not in the layer")
        # A reader without composition sees only what each mesh holds itself.
        if re.search(r"references = <|^\s*class\b", layer, re.M):
            problems.append("the layer needs composition (references or classes) to be read")
        for block in re.split(r'^\s*def Mesh "', layer, flags=re.M)[1:]:
            if not re.search(r"point3f\[\] points = \[\(", block):
                problems.append("mesh " + block.split('"', 1)[0] + " has no points of its own")
        meshes = len(re.findall(r'^\s*def Mesh "', layer, re.M))
        print("%d entries, %d meshes, %d bytes" % (len(items), meshes, len(data)))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
