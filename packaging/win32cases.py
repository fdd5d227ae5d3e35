#!/usr/bin/env python3
"""Cases for packaging/checkwin32.sh, and the comparison of their results.

    win32cases.py make DIR
        writes the cases into DIR: for each case a folder DIR/CASE holding
        the list sounds.json and the names to type, input; DIR/cases.json
        tells what each case must do.
    win32cases.py check DIR RUN32 RUN64
        RUN32/CASE and RUN64/CASE are the folders in which the 32-bit and
        the 64-bit program ran CASE, beside RUN*/CASE.out and .err (console
        output) and .status (exit status). Compares the two runs byte for
        byte, and checks each run against what the case must do. Exit
        status 1, with a short report, on any difference.

The generated lists are deterministic. They send the list scan through its
hard places: strings, escapes (\\", \\\\, \\u0041, runs of backslashes of odd
and even length, up to 129 long), braces inside and outside strings and
UTF-8 text, each at every offset of a 64-byte block, and the same packed
around each 256 KiB edge of the pieces the list is read in, every shift of
each pattern at an edge of its own (edges counted from the byte after the
opening brace in the text the program reads, and so from the file's start
too, the lead being shorter than the packed zone). One list has LF line
ends, one CR LF (where all but the first two 256 KiB edges of the file
also fall between a CR and its LF), both about 17 MiB, with keys in capital
letters and a key that stands three times, once written with a \\u escape.
The names typed are ones the game can load, the second already a key of
the list. Braces inside strings are mostly unbalanced, so that a scan that
takes one of them for structure, or the reverse, misses the list's end and
refuses it: each list must be accepted, and a twin of the LF one, one
backslash longer in a run that straddles a read edge, must be refused.
"""
import json
import os
import re
import sys

PIECE = 256 * 1024  # the program reads the list in pieces of this size
BLOCK = 64          # and will scan each in blocks of this size
ZONE = 160          # bytes packed on each side of a read edge

# The entry block that the program writes after the list's opening brace,
# as in the README's example session, before Windows' line ends.
ENTRY = '\n  "{0}": {{\n    "sounds": [\n       "{0}"\n]\n}}'

BOM = b"\xef\xbb\xbf"


def windows(text):
    """What a text stream on Windows makes of text read in and written out
    again: every line feed, alone or after a CR, becomes CR LF."""
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def closes(text):
    """Tells whether text, a list's text after its opening brace, ends with
    the brace that closes the object: outside strings, the braces close it
    once, at the last character other than white space."""
    depth, closings, last = 1, 0, None
    for m in re.finditer(rb'"(?:[^"\\]|\\.)*"|"|[{}]', text, re.S):
        token = m.group()
        if token == b'"':
            return False  # a string that does not end
        if token == b"{":
            depth += 1
        elif token == b"}":
            depth -= 1
            if depth == 0:
                closings += 1
                last = m.end()
    return depth == 0 and closings == 1 and text[last:].strip(b" \t\r\n") == b""


class Listtext:
    """A list's text after its opening brace, as the program's text stream
    reads it (line feeds only); crlf: the file holds CR LF for each."""

    # Element units that the zones around read edges repeat, each placed at
    # every shift of its period across an edge: structural braces, braces in
    # strings (mostly unbalanced), escaped backslashes and quotes, \u
    # escapes, UTF-8, a line end between elements.
    UNITS = [b'{"a":{}},', b'"{",', b'"\\\\{",', b'"\\"{",',
             b'"\\\\\\"}\\\\",', b'"\\u0041{",', '"é{",'.encode(), b'"{",\n']
    # Backslash runs (in a string, before a quote) across a read edge:
    # (length, backslashes before the edge).
    RUNS = [(64, 0), (64, 1), (64, 32), (64, 63), (64, 64),
            (65, 0), (65, 1), (65, 33), (65, 64), (65, 65)]
    # Run lengths swept over every offset of a block.
    SWEEP = [1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65,
             127, 128, 129]
    # Words that fill the subtitles of filler members: text, braces and
    # escapes, already as they stand in JSON.
    WORDS = [b"bell ", b"{", b"rings ", b"}", b"{{", b"\\\"", b"\\\\",
             b"\\u0041", "é".encode(), "鐘".encode(), b"/", b" ", b"\\n"]

    def __init__(self, lead, crlf):
        self.lead = lead        # file bytes before the brace
        self.crlf = crlf
        self.parts = []
        self.length = 0         # of the text so far
        self.feeds = 0          # line feeds in it
        self.members = 0
        self.word = 0
        # The file's 256 KiB edges, in the file's bytes, still to be put
        # between a CR and its LF.
        self.fileedges = []

    def add(self, text):
        self.parts.append(text)
        self.length += len(text)
        self.feeds += text.count(b"\n")

    def fileoffset(self):
        """The offset in the file of the next byte."""
        extra = self.feeds if self.crlf else 0
        return len(self.lead) + 1 + self.length + extra

    def key(self, kind):
        self.members += 1
        # Every third key in capital letters.
        name = "%s.%06d" % (kind, self.members)
        return (name.title() if self.members % 3 == 0 else name).encode()

    def filler(self, size):
        """A member line of size bytes (at least 80)."""
        head = b'  "' + self.key("block.note") + b'": {"sounds": ["note/' \
            + b"%06d" % self.members + b'"], "subtitle": "'
        tail = b'"},\n'
        room = size - len(head) - len(tail)
        assert room >= 0, size
        pad = b""
        while True:
            word = self.WORDS[self.word % len(self.WORDS)]
            if len(pad) + len(word) > room:
                break
            pad += word
            self.word += 1
        self.add(head + pad + b"a" * (room - len(pad)) + tail)

    def lineto(self, end):
        """Lines up to end: the last of them ends there with its line feed."""
        gap = end - self.length
        assert gap >= 1, gap
        while gap > 400:
            self.filler(200)
            gap -= 200
        if gap >= 80:
            self.filler(gap)
        else:
            self.add(b" " * (gap - 1) + b"\n")  # white space between members

    def upto(self, offset):
        """Fills up to offset, where the next text begins. In a CR LF list
        it first puts each 256 KiB edge of the file that falls on the way
        between the CR and the LF of a line end."""
        while self.crlf and self.fileedges:
            edge = self.fileedges[0]
            if edge < self.fileoffset() + 300:
                self.fileedges.pop(0)  # passed, or too close to what stands before
                continue
            # At least one file byte for each byte of text still to come.
            if edge + 300 > self.fileoffset() + offset - self.length:
                break
            self.fileedges.pop(0)
            while edge - self.fileoffset() > 400:
                self.filler(200)  # 201 bytes in the file
            # A line of text length L ends with CR at file offset now + L - 1
            # and LF at now + L.
            self.filler(edge - self.fileoffset())
            assert self.fileoffset() == edge + 1
        if offset > self.length:
            self.lineto(offset)
        assert self.length == offset, (self.length, offset)

    def zone(self, edge, unit, shift):
        """A member whose array repeats unit across edge, with unit[shift]
        the first byte after it."""
        before = -(-ZONE // len(unit)) * len(unit) + shift
        count = -(-(before + ZONE) // len(unit))
        head = b'  "' + self.key("edge") + b'": {"sounds": ['
        self.upto(edge - before - len(head))
        self.add(head + unit * count + b'"end"]},\n')

    def run(self, edge, length, before, flip=False):
        """A member with a string whose run of length backslashes has
        before of them in front of edge: an even run ends the string at the
        quote after it, an odd one escapes that quote. flip: one backslash
        more, and the rest as for the run without it."""
        head = b'  "' + self.key("run") + b'": {"sounds": ["x", "x{'
        tail = b'"{"' if length % 2 else b'"'
        self.upto(edge - before - len(head))
        self.add(head + b"\\" * (length + flip) + tail + b', {"a": {}}]},\n')

    def sweep(self, element):
        """A member whose array holds element at every offset of a block."""
        self.add(b'  "' + self.key("sweep") + b'": {"sounds": [')
        for phase in range(BLOCK):
            pad = (phase - self.length) % BLOCK
            self.add(b" " * pad + element + b", ")
        self.add(b'"end"]},\n')

    def member(self, text):
        self.add(b"  " + text + b",\n")

    def file(self):
        text = b"".join(self.parts)
        return self.lead + b"{" + (windows(text) if self.crlf else text)


def biglist(crlf, flip=False):
    """A list over 1 MiB with every hard place; flip: one backslash more in
    the run of 64 that straddles a read edge with 63 of them before it."""
    lead = BOM + b"\r\n  " if crlf else b""
    lst = Listtext(lead, crlf)
    lst.fileedges = [k * PIECE for k in range(1, 200)]
    lst.add(b"\n")
    lst.member(b'"ambient.cave.drip": {"sounds": ["ambient/cave/drip1", '
               b'{"name": "ambient/cave/drip2", "volume": 0.8}], '
               b'"subtitle": "subtitles.ambient.cave"}')
    lst.member(b'"Ambient.Cave.DRIP": {"sounds": ["ambient/cave/drip3"]}')
    lst.member(b'"dup.Key": {"sounds": ["first/of/three"]}')
    lst.member(b'"BLOCK.Bell.Use": {"sounds": ["block/bell/bell_use01"]}')
    for unit in Listtext.UNITS:
        lst.sweep(unit.rstrip(b",\n").rstrip(b","))
    for length in Listtext.SWEEP:
        odd = length % 2
        lst.sweep(b'"' + b"\\" * length + (b'"{"' if odd else b'"'))
        lst.sweep(b'"' + b"\\" * length + (b"u0041{" if odd else b"") + b'{"')
    # The same key, once written with an escape.
    lst.member(b'"dup.\\u004bey": {"sounds": ["second/of/three"]}')
    edge = (lst.length + 2 * ZONE + 400) // PIECE + 1  # the next edge with room before it
    for unit in Listtext.UNITS:
        for shift in range(len(unit)):
            lst.zone(edge * PIECE, unit, shift)
            edge += 1
    for length, before in Listtext.RUNS:
        # The twin's run is odd: the quote after it is escaped.
        lst.run(edge * PIECE, length, before, flip and (length, before) == (64, 63))
        edge += 1
    lst.member(b'"dup.Key": {"sounds": ["third/of/three"]}')
    last = b'  "Zz.Last": {"sounds": ["last"]}\n'
    if crlf:
        # The closing brace is the first byte of the last piece.
        lst.upto(edge * PIECE - len(last))
        lst.add(last + b"}\n")
    else:
        # It is the last byte of a piece; white space alone fills the next.
        lst.upto(edge * PIECE - 1 - len(last))
        lst.add(last + b"}" + b"\n\n   \n")
    return lst


def make(folder):
    sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                          "sample", "sounds.json")
    with open(sample, "rb") as f:
        samplelist = f.read()
    # Names the game can load; the second is a key of the lists already.
    names = ["custom/bell.ring", "ambient.cave.drip", "mob/fox/yip_2"]
    fresh = [names[0], names[2]]
    lf, crlf, twin = biglist(False), biglist(True), biglist(False, flip=True)
    for lst in (lf, crlf):
        text = lst.file()[len(lst.lead) + 1:]
        assert closes(text.replace(b"\r\n", b"\n"))
        json.loads(lst.file()[len(lst.lead):].decode())  # valid JSON
        assert len(lst.file()) > 1024 * 1024
    assert len(twin.file()) == len(lf.file())
    assert not closes(twin.file()[1:])
    cases = {
        # The sample session: bell, then a second name.
        "sample": dict(list=samplelist, input=b"bell\nmob/fox/yip\n",
                       names=["bell", "mob/fox/yip"], verdict="accept",
                       fresh=["bell", "mob/fox/yip"], done=True),
        "lf": dict(list=lf.file(), input=("\n".join(names) + "\n").encode(),
                   names=names, verdict="accept", fresh=fresh),
        "crlf": dict(list=crlf.file(),
                     input=("\r\n".join(names) + "\r\n").encode(),
                     names=names, verdict="accept", fresh=fresh),
        "lf-twin": dict(list=twin.file(),
                        input=("\n".join(names) + "\n").encode(),
                        names=names, verdict="refuse", fresh=[]),
    }
    os.makedirs(folder, exist_ok=True)
    manifest = {}
    for case, want in cases.items():
        os.makedirs(os.path.join(folder, case), exist_ok=True)
        with open(os.path.join(folder, case, "sounds.json"), "wb") as f:
            f.write(want.pop("list"))
        with open(os.path.join(folder, case, "input"), "wb") as f:
            f.write(want.pop("input"))
        manifest[case] = want
    with open(os.path.join(folder, "cases.json"), "w") as f:
        json.dump(manifest, f, indent=1)
    for case in manifest:
        size = os.path.getsize(os.path.join(folder, case, "sounds.json"))
        print("case %s: %d bytes, %s" % (case, size, manifest[case]["verdict"]))


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def where(a, b):
    """Where two byte strings first differ, with a few bytes around."""
    if a is None or b is None:
        return "present in one run only" if a is not b else ""
    n = min(len(a), len(b))
    at = next((i for i in range(n) if a[i] != b[i]), n)
    if at == n and len(a) == len(b):
        return ""
    around = lambda s: repr(s[max(0, at - 16):at + 16])
    return ("first difference at byte %d of %d/%d:\n      32-bit: %s\n"
            "      64-bit: %s" % (at, len(a), len(b), around(a), around(b)))


def console(text):
    """Console output less Wine's own lines."""
    if text is None:
        return None
    return b"".join(line for line in text.splitlines(True)
                    if not re.match(rb"(wine|wineserver|[0-9a-f]{4}:)", line))


def expected(original, case, want, run):
    """What is wrong with a run's files, against what the case must do."""
    listtext = read(os.path.join(run, case, "sounds.json"))
    backup = read(os.path.join(run, case, "sounds.backup"))
    files = sorted(os.listdir(os.path.join(run, case)))
    if want["verdict"] == "refuse":
        if listtext != original:
            return "the list was refused, so sounds.json must not change"
        if files != ["sounds.json"]:
            return "the list was refused, so no file but sounds.json may be there: %s" % files
        return ""
    if listtext == original:
        return "sounds.json was not changed: the list must be accepted and the new names added"
    if files != ["sounds.backup", "sounds.json"]:
        return "sounds.json and sounds.backup must be the only files there: %s" % files
    # Added: the entry blocks of some of the names, last typed first,
    # between the lead and the rest of the list, all in Windows line ends.
    brace = original.index(b"{")
    head = windows(original[:brace + 1])
    rest = windows(original[brace + 1:])
    if listtext is None or not listtext.startswith(head) \
            or not listtext.endswith(rest) or len(listtext) < len(head) + len(rest):
        return "sounds.json does not keep the list's text around the new entries"
    middle = listtext[len(head):len(listtext) - len(rest)]
    blocks = []
    for name in reversed(want["names"]):
        block = windows((ENTRY.format(name) + ",").encode())
        if middle[sum(map(len, blocks)):].startswith(block):
            blocks.append(block)
            added = True
        else:
            added = False
        if name in want["fresh"] and not added:
            return "%s was not added at the head of sounds.json" % name
    if sum(map(len, blocks)) != len(middle):
        return "sounds.json holds other text before the list's own"
    # The text after the brace before the last name, as it stood in the
    # file or as Windows text.
    before = b"".join(blocks[1:]) + (rest if blocks[1:] else original[brace + 1:])
    if backup not in (before, windows(before)):
        return "sounds.backup does not hold the list's text after the brace before the last name"
    if want.get("done"):
        said = read(run + "/" + case + ".out") or b""
        at = 0
        for name in want["names"]:
            line = ("All done! %s is now added into sounds.json\r\n"
                    "Remember to refresh your Resource pack to use it.\r\n" % name).encode()
            at = said.find(line, at)
            if at < 0:
                return "the console lacks, in order, the All done! lines for " + name
    return ""


def check(folder, run32, run64):
    with open(os.path.join(folder, "cases.json")) as f:
        manifest = json.load(f)
    failed = False
    for case, want in manifest.items():
        original = read(os.path.join(folder, case, "sounds.json"))
        problems = []
        for what, name in (("exit status", ".status"), ("console output", ".out"),
                           ("error output", ".err")):
            a = read(run32 + "/" + case + name)
            b = read(run64 + "/" + case + name)
            if what == "error output":
                a, b = console(a), console(b)
            if a != b:
                problems.append("%s differs: %s" % (what, where(a, b)))
        for file in ("sounds.json", "sounds.backup"):
            a = read(os.path.join(run32, case, file))
            b = read(os.path.join(run64, case, file))
            if a != b:
                problems.append("%s differs: %s" % (file, where(a, b)))
        left32 = sorted(os.listdir(os.path.join(run32, case)))
        left64 = sorted(os.listdir(os.path.join(run64, case)))
        if left32 != left64:
            problems.append("files left: 32-bit %s, 64-bit %s" % (left32, left64))
        for bits, run in (("32-bit", run32), ("64-bit", run64)):
            # 0 when every name went in or was there already, 3 when so
            # but a warning was printed (the lists' keys in capitals and
            # the key that stands three times); 2 when the list was
            # refused, and with it every name.
            status = (read(run + "/" + case + ".status") or b"").strip()
            said = (read(run + "/" + case + ".out") or b"").splitlines()
            warned = any(line.startswith(b"Warning:") for line in said)
            wantstatus = (b"2" if want["verdict"] == "refuse"
                          else b"3" if warned else b"0")
            if status != wantstatus:
                problems.append("%s run ended with status %s, not %s"
                                % (bits, status.decode() or "?", wantstatus.decode()))
            wrong = expected(original, case, want, run)
            if wrong:
                problems.append("%s run: %s" % (bits, wrong))
                said = (read(run + "/" + case + ".out") or b"").splitlines()
                problems.extend("  it printed: %r" % line[:150] for line in said[:4])
        if problems:
            failed = True
            print("FAILED: case %s:" % case)
            for problem in problems:
                print("  " + problem)
        else:
            said = (read(run32 + "/" + case + ".out") or b"").count(b"\n")
            print("ok: case %s (%d bytes) %s; the same %d console lines and files"
                  " from both programs" % (case, len(original), {"accept": "accepted", "refuse": "refused"}[want["verdict"]],
                                           said))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "check":
        sys.exit(check(*sys.argv[2:]))
    else:
        sys.exit(__doc__)
