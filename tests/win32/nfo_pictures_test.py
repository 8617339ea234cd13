"""zarvik-nfo.exe under Wine against the build machine's own zarvik-nfo on the same documents:
every corpus .nfo file and the built-in document, with the options that change the picture, read
from a file and from standard input, written to a file and to standard output, and under a name
outside the system's code page. The PNG files may differ as bytes (another encoder made them);
decoded, their pixels must be the same, and both files of the same colour type and bits a pixel
(a palette one where the colours are few). The text command must give the same lines.

usage: nfo_pictures_test.py wine-run zarvik-nfo.exe host-zarvik-nfo win32probe.exe CORPUS_DIR BUILTIN_TXT"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

# The options that change the picture, each drawn from every document.
VARIANTS = [
    ("default", []),
    ("scaled, plain colours", ["--scale", "3", "--colours", "plain"]),
    ("later scene time, a window of lines", ["--time", "12.5", "--lines", "4:20"]),
]


class Failure(Exception):
    pass


def decode_png(data):
    """(width, height, rows of RGBA bytes, (colour type, bit depth)) of a non-interlaced 8-bit RGB
    or RGBA PNG file, or a palette one at 1, 2, 4 or 8 bits a pixel."""
    if data[:8] != PNG_SIGNATURE:
        raise Failure("not a PNG file (%r)" % data[:8])
    at, header, compressed, palette = 8, None, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack_from(">I", data, at + 8 + length)[0]:
            raise Failure("chunk %r has a wrong check sum" % kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [body[i:i + 3] + b"\xff" for i in range(0, len(body) - len(body) % 3, 3)]
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
        at += 12 + length
    if header is None:
        raise Failure("no header chunk")
    width, height, depth, colour, _, _, interlace = header
    if not (depth == 8 and colour in (2, 6) or colour == 3 and depth in (1, 2, 4, 8)) or interlace != 0:
        raise Failure("depth %d, colour type %d, interlace %d: not what zarvik-nfo writes" % (depth, colour, interlace))
    if colour == 3 and not palette:
        raise Failure("a palette picture without its palette")
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(compressed)
    stride = (width * channels * depth + 7) // 8
    step = max(1, channels * depth // 8)  # the byte a filter takes as the left neighbour's
    if len(raw) != height * (stride + 1):
        raise Failure("%d bytes of rows for %d x %d" % (len(raw), width, height))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
            elif kind != 0:
                raise Failure("filter type %d" % kind)
        previous = line
        if colour == 3:
            per_byte, mask = 8 // depth, (1 << depth) - 1
            indices = [line[x // per_byte] >> (8 - depth - x % per_byte * depth) & mask for x in range(width)]
            if max(indices) >= len(palette):
                raise Failure("row %d: an index past the palette's %d colours" % (y, len(palette)))
            line = b"".join(palette[i] for i in indices)
        elif channels == 3:
            rgba = bytearray(width * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
            rgba[3::4] = b"\xff" * width
            line = rgba
        rows.append(bytes(line))
    return width, height, rows, (colour, depth)


def first_difference(a, b):
    """Where two decoded pictures first differ, as text; None when they are the same."""
    if a[:2] != b[:2]:
        return "%d x %d against %d x %d" % (a[0], a[1], b[0], b[1])
    for y, (row_a, row_b) in enumerate(zip(a[2], b[2])):
        if row_a != row_b:
            x = next(i for i in range(len(row_a)) if row_a[i] != row_b[i]) // 4
            return "pixel (%d, %d): %s against %s" % (x, y, row_a[4 * x:4 * x + 4].hex(), row_b[4 * x:4 * x + 4].hex())
    # Both write a palette file where the colours are few, at the same bits a pixel.
    if a[3] != b[3]:
        return "colour type %d at %d bits against colour type %d at %d bits" % (a[3] + b[3])
    return None


def run(command, stdin=None):
    """Runs to its end with its output in files, not pipes: under Wine the COM server the image
    encoder starts inherits the program's handles and keeps a pipe open long after it exits."""
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as source, \
            tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, stdin=source, stdout=out, stderr=err).returncode
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, status, out.read(), err.read())


class Checker:
    def __init__(self, wine_run, windows, host, folder):
        self.wine_run, self.windows, self.host, self.folder = wine_run, windows, host, folder
        self.failures = []

    def report(self, what, problem):
        print("%-70s %s" % (what[:70], problem or "same"))
        if problem:
            self.failures.append(what)

    def pictures(self, what, document, options, through_pipes=False):
        """Both programs draw `document`; the decoded pictures must be the same."""
        results, raw = [], []
        for name, command in (("windows", [self.wine_run, self.windows]), ("host", [self.host])):
            out = os.path.join(self.folder, name + ".png")
            if os.path.exists(out):
                os.remove(out)
            if through_pipes:
                result = run(command + ["png"] + options + ["-", "-"], stdin=document)
                data = result.stdout
            else:
                result = run(command + ["png"] + options + [document, out])
                data = open(out, "rb").read() if os.path.exists(out) else b""
            if result.returncode != 0:
                return self.report(what, "%s exited %d: %s" % (name, result.returncode, result.stderr.decode(errors="replace").strip()))
            try:
                # The same bytes decode alike: one decoding serves both.
                results.append(results[0] if results and data == raw[0] else decode_png(data))
                raw.append(data)
            except Failure as failure:
                return self.report(what, "%s's picture: %s" % (name, failure))
        self.report(what, first_difference(*results))

    def text(self, what, document, options):
        """Both programs write the document's lines; Windows ends them with CR LF on its console."""
        said = []
        for name, command in (("windows", [self.wine_run, self.windows]), ("host", [self.host])):
            result = run(command + ["text"] + options + [document])
            if result.returncode != 0 or not result.stdout:
                return self.report(what, "%s exited %d with %d bytes" % (name, result.returncode, len(result.stdout)))
            said.append(result.stdout)
        windows, host = said
        self.report(what, None if windows.replace(b"\r\n", b"\n") == host else "the lines differ")


def exact_command_line(probe, wine_run, line):
    """Runs the command line as written (its UTF-8 bytes in hex), past the Unix side's encoding."""
    return run([wine_run, probe, "run", line.encode("utf-8").hex()])


def main():
    if len(sys.argv) != 7:
        print(__doc__)
        return 2
    wine_run, windows, host, probe, corpus, builtin = sys.argv[1:]
    documents = sorted(os.path.join(corpus, "nfo", f) for f in os.listdir(os.path.join(corpus, "nfo"))
                       if not f.endswith(".md"))
    if not documents:
        print("FAILED: no documents in " + corpus)
        return 1
    folder = tempfile.mkdtemp(prefix="zarvik-nfo-pictures-")
    try:
        c = Checker(wine_run, windows, host, folder)
        for document in documents:
            name = os.path.basename(document)
            for variant, options in VARIANTS:
                c.pictures("%s, %s" % (name, variant), document, options)
            c.text(name + ", text", document, [])
        for variant, options in VARIANTS:
            c.pictures("built-in document, %s" % variant, builtin, ["--utf8"] + options)
        c.text("built-in document, text", builtin, ["--utf8"])
        # Palettes of 4 and 11 colours, 2 and 4 bits a pixel; the corpus's own are 1 and 8.
        for lines in ("0:3", "0:10"):
            c.pictures("built-in document, lines %s" % lines, builtin, ["--utf8", "--lines", lines])
        # Each line its own colour: more lines than a palette holds colours stay RGB.
        many = os.path.join(folder, "many colours.nfo")
        with open(many, "wb") as f:
            f.write(b"\xdb\xb1 colour \xb0\xdb\r\n" * 400)
        c.pictures("more than 256 colours", many, [])

        # Through the pipes: a document with every byte value but the end-of-file mark (line
        # feeds and carriage returns alone and in pairs among them), then the mark and what follows
        # it, must reach the program as it is, and the PNG leave the program unchanged.
        every_byte = os.path.join(folder, "every byte.nfo")
        with open(every_byte, "wb") as f:
            some = bytes(b for b in range(256) if b != 0x1A)
            f.write(some * 3 + b"\r\n\r\r\n\n" + some + b"\x1a" + some)
        c.pictures("every byte value, standard input to standard output", every_byte, [], through_pipes=True)
        c.pictures("every byte value, file to file", every_byte, [])

        # A folder and file outside any one code page, on the exact command line Explorer gives.
        odd = os.path.join(folder, "\u97f3\u697d \u041c\u0443\u0437\u044b\u043a\u0430")
        os.makedirs(odd)
        source = os.path.join(odd, "r\u00e9sum\u00e9 \u4e00.nfo")
        shutil.copyfile(documents[0], source)
        out = os.path.join(odd, "\u51fa\u529b.png")
        as_windows = lambda path: "Z:" + path.replace("/", "\\")
        result = exact_command_line(probe, wine_run, '"%s" png "%s" "%s"' % (as_windows(windows), as_windows(source),
                                                                              as_windows(out)))
        host_out = os.path.join(folder, "host.png")
        subprocess.run([host, "png", source, host_out], check=True)
        if result.returncode != 0 or not os.path.exists(out):
            c.report("a name in several scripts", "exited %d, %s" % (result.returncode, "no picture" if not
                                                                     os.path.exists(out) else "a picture"))
        else:
            c.report("a name in several scripts", first_difference(decode_png(open(out, "rb").read()),
                                                                    decode_png(open(host_out, "rb").read())))
        if c.failures:
            print("FAILED: %d cases differ: %s" % (len(c.failures), "; ".join(c.failures)))
            print("evidence kept in " + folder)
            folder = None
            return 1
        return 0
    finally:
        if folder:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
