#!/usr/bin/python3
"""Writes platform/text_model.inc: how likely each character is after the one before it in real
text, the numbers by which dunlin weighs a text's GBK and UTF-8 readings (platform/text_evidence).

Characters fall into classes (digits, ASCII letters, Latin-1 signs, Latin, Greek and Cyrillic
letters, Chinese, kana, Hangul, ...). The text's edges and spaces are characters of their own,
so that the model knows how words sit: what starts a text, what stands alone, what ends a word.
Counted from real text, each source weighing the same:
  - Debian's translated manual pages, one text a line, with the texts of the language's locale
    in unicode-cldr-core (names, units and dates, a digit for each placeholder: 12月, 25°C):
    manpages-zh, -ja, -de, -fr, -it, -es, -pl, -pt-br, -cs, -hu, -ro, -sv, -nl, -da, -fi, -tr,
    -vi, -ru, -uk, -el, the English pages of manpages, and the Korean pages of man-db, passwd,
    login, psmisc and xz-utils (Debian has no package of Korean pages);
  - the words of jieba's dictionary by their frequencies, one text a word (python3-jieba);
  - the Greek words of hunspell-el, one text a word, since the Greek pages are few;
  - the texts of unicode-cldr-core that hold signs (units: 25°C, 5 m²; amounts in each locale's
    pattern with the signs of its currencies: 12,00 €, ¥12.00), the emoji
    and symbols its annotations name, and the lines of the copyright files of the packages named
    here that hold signs (© 2024), since prose seldom has them.
Only files of the packages named below are read, whatever else the machine holds, so that the
table comes out the same byte for byte wherever those packages are installed.
A GBK file's texts beyond ASCII are Chinese, a UTF-8 file's anything: the classes after classes
and the falling back are counted twice, from the simplified Chinese alone for the GBK reading.
What the table holds, in costs of a quarter bit (-4 log2 p):
  - the class of each code point, as ranges;
  - a character after a character, for the pairs seen often enough, and for each character
    what falling back from it costs;
  - a character after a class, likewise, and for each class what falling back from it costs;
  - a class after a class, smoothed over all classes, so that nothing is impossible;
  - each character within its class (a dense table for the Chinese block), and what an unseen
    character of the class costs.
Digits count as one character and white space as a space.

    apt-get install manpages-zh manpages-ja manpages-de manpages-fr manpages-it manpages-es \\
        manpages-pl manpages-pt-br manpages-cs manpages-hu manpages-ro manpages-sv manpages-nl \\
        manpages-da manpages-fi manpages-tr manpages-vi manpages-ru manpages-uk manpages-el \\
        manpages man-db passwd login psmisc xz-utils hunspell-el unicode-cldr-core python3-jieba
    /usr/bin/python3 scripts/text_model.py > platform/text_model.inc
"""
import collections
import fnmatch
import gzip
import itertools
import math
import multiprocessing
import os
import re
import subprocess
import sys

import jieba

MAN = "/usr/share/man"
LANGUAGES = ("zh_CN zh_TW ja ko de fr it es pl pt_BR cs hu ro sv nl da fi tr vi ru uk el "
             "english").split()
# The packages whose pages each language's are.
MAN_PACKAGES = {
    "zh_CN": ("manpages-zh",), "zh_TW": ("manpages-zh",), "pt_BR": ("manpages-pt-br",),
    "ko": ("man-db", "passwd", "login", "psmisc", "xz-utils"), "english": ("manpages",),
    **{language: ("manpages-" + language,)
       for language in "ja de fr it es pl cs hu ro sv nl da fi tr vi ru uk el".split()},
}
# Every package read; the copyright files are theirs.
PACKAGES = sorted({p for ps in MAN_PACKAGES.values() for p in ps} |
                  {"hunspell-el", "unicode-cldr-core", "python3-jieba"})
CHARS_PER_LANGUAGE = 4_000_000  # enough for the pairs of an alphabet, bounded for time
WEIGHT = 1_000_000  # each language's characters, pairs and classes count this much in all
# Chosen on the tuning split of bench/text_corpus.py, never on the files it reports on: fewer
# pairs kept, more falling back, weigh signs beside Latin letters and digits better.
KEEP_PAIR = 8  # a pair seen fewer times in a source falls back to the classes
KEEP_SHARE = 6.0  # and so does one rarer than this in a million characters of its source
NOT_KEPT = 255
SMOOTH = 1.0  # what each unseen follower, class or character is given, in weighted counts
# What a GBK file's texts beyond ASCII are like: simplified Chinese. Traditional Chinese mostly
# comes in other encodings, and GBK holds only part of it.
GBK_SOURCES = ("zh_CN", "jieba")

# Classes: (name, ranges of code points). The first range that holds a character decides.
EDGE, SPACE = 0, 1
CLASSES = [
    ("edge", []), ("space", [(0x20, 0x20)]), ("digit", [(0x30, 0x39)]),
    ("upper", [(0x41, 0x5A)]), ("lower", [(0x61, 0x7A)]),
    ("punctuation", [(0x21, 0x2F), (0x3A, 0x40), (0x5B, 0x60), (0x7B, 0x7E)]),
    ("control", [(0x00, 0x1F), (0x7F, 0x9F)]),
    ("Latin-1 sign", [(0xA0, 0xBF), (0xD7, 0xD7), (0xF7, 0xF7)]),
    ("Latin-1 capital", [(0xC0, 0xDE)]), ("Latin-1 small", [(0xDF, 0xFF)]),
    ("Latin extended", [(0x100, 0x24F), (0x1E00, 0x1EFF)]),
    ("IPA and modifiers", [(0x250, 0x2FF)]), ("combining mark", [(0x300, 0x36F)]),
    ("Greek capital", [(0x386, 0x386), (0x388, 0x3AB)]), ("Greek small", [(0x3AC, 0x3CE)]),
    ("Greek other", [(0x370, 0x3FF), (0x1F00, 0x1FFF)]),
    ("Cyrillic capital", [(0x400, 0x42F)]), ("Cyrillic small", [(0x430, 0x45F)]),
    ("Cyrillic other", [(0x460, 0x52F)]),
    ("Hebrew and Arabic", [(0x590, 0x6FF)]), ("other two-byte", [(0x530, 0x7FF)]),
    ("general punctuation", [(0x2000, 0x206F)]),
    ("symbol", [(0x2070, 0x2BFF)]), ("CJK punctuation", [(0x3000, 0x303F), (0xFF00, 0xFFEF)]),
    ("kana", [(0x3040, 0x30FF), (0x31F0, 0x31FF)]),
    ("Hangul", [(0xAC00, 0xD7A3), (0x1100, 0x11FF), (0x3130, 0x318F)]),
    ("Chinese", [(0x4E00, 0x9FFF), (0x3400, 0x4DBF), (0xF900, 0xFAFF)]),
    ("private or no character", [(0xE000, 0xF8FF), (0xFDD0, 0xFDEF), (0xFFF0, 0xFFFF),
                                 (0xF0000, 0x10FFFF)]),
    ("emoji", [(0x1F000, 0x1FAFF)]),
    ("other", [(0x800, 0xFFFF), (0x10000, 0x10FFFF)]),
]
NO_CHARACTER = len(CLASSES)  # a byte that is no character in a reading
CLASS_NAMES = [name for name, _ in CLASSES] + ["no character"]


def class_of(c):
    for k, (_, ranges) in enumerate(CLASSES):
        for first, last in ranges:
            if first <= c <= last:
                return k
    return len(CLASSES) - 1


def class_sizes():
    sizes = collections.Counter()
    starts = class_starts()
    for (first, k), (next_first, _) in zip(starts, starts[1:] + [(0x110000, 0)]):
        sizes[k] += next_first - first
    sizes[EDGE] = 1
    sizes[NO_CHARACTER] = 1
    return sizes


def class_starts():
    """(first code point, class) for each run of code points of one class."""
    starts = []
    cuts = sorted({0, 0x110000} | {f for _, r in CLASSES for f, _ in r} |
                  {l + 1 for _, r in CLASSES for _, l in r})
    for first in cuts[:-1]:
        k = class_of(first)
        if not starts or starts[-1][1] != k:
            starts.append((first, k))
    return starts


TOKEN = str.maketrans({**{d: "0" for d in "0123456789"}, "\t": " ", "\r": " ", "\n": " "})

# groff's named characters that the pages use for signs and punctuation.
NAMED = {"em": "\u2014", "en": "\u2013", "co": "\u00a9", "rg": "\u00ae", "tm": "\u2122",
         "de": "\u00b0", "+-": "\u00b1", "mu": "\u00d7", "di": "\u00f7", "12": "\u00bd",
         "14": "\u00bc", "34": "\u00be", "bu": "\u2022", "lq": "\u201c", "rq": "\u201d",
         "oq": "\u2018", "cq": "\u2019", "aq": "'", "dq": '"', "hy": "-", "ti": "~", "ha": "^",
         "Fo": "\u00ab", "Fc": "\u00bb", "fo": "\u2039", "fc": "\u203a", "sc": "\u00a7",
         "ct": "\u00a2", "Po": "\u00a3", "Ye": "\u00a5", "Eu": "\u20ac", "eu": "\u20ac",
         "mc": "\u00b5", "ps": "\u00b6", "r!": "\u00a1", "r?": "\u00bf", "ua": "\u2191",
         "da": "\u2193", "->": "\u2192", "<-": "\u2190", "<=": "\u2264", ">=": "\u2265",
         "!=": "\u2260", "sq": "\u25a1", "dg": "\u2020", "S2": "\u00b2", "S3": "\u00b3",
         "S1": "\u00b9", "Of": "\u00aa", "Om": "\u00ba", "pc": "\u00b7", "ss": "\u00df",
         "ff": "ff", "fi": "fi", "fl": "fl", "rs": "\\", "at": "@", "sh": "#", "Do": "$"}
ESCAPE = re.compile(r"\\(\((..)|\[([^\]]*)\]|f(\(..|\[[^\]]*\]|.)|s[-+]?\d+|\*(\(..|\[[^\]]*\]|.)"
                    r"|[nNk]\(..|[nNk].|[hvwlL]'[^']*'|N'\d+'|.)")


def unescape(match):
    whole, two, bracket = match.group(0), match.group(2), match.group(3)
    name = two or bracket
    if name is not None:
        return NAMED.get(name, "")
    if whole[1] in "-e":
        return "-" if whole[1] == "-" else "\\"
    if whole[1] in " ~0":
        return " "
    return ""


def page_lines(path):
    try:
        with gzip.open(path) as f:
            text = f.read().decode("utf-8")
    except (OSError, UnicodeDecodeError, EOFError):
        return
    for line in text.split("\n"):
        if line.startswith((".\\\"", "'\\\"", '.\\"')):
            continue
        if line.startswith((".", "'")):
            macro, _, rest = line.partition(" ")
            if macro[1:] not in ("SH", "SS", "B", "I", "BR", "IR", "RB", "RI", "BI", "IB", "TP",
                                 "IP", "SM", "SB"):
                continue
            line = rest.replace('"', "")
        line = ESCAPE.sub(unescape, line).strip()
        if line:
            yield line


CLDR_LOCALE = {"zh_CN": "zh", "zh_TW": "zh_Hant", "pt_BR": "pt", "english": "en"}


def locale_texts(language):
    """The texts of the language's CLDR locale: names, units, dates, with a digit for each
    placeholder (25°C, 3楼, 12月)."""
    path = "/usr/share/unicode/cldr/common/main/%s.xml" % CLDR_LOCALE.get(language, language)
    with open(path, encoding="utf-8") as f:
        for _, text in CLDR_TEXT.findall(f.read()):
            text = re.sub(r"\{\d\}", "0", text.strip()).replace("&amp;", "&")
            if text and text != "↑↑↑":
                yield text


def package_files(package):
    """The files a package installed, sorted; it must be installed."""
    listed = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True)
    if listed.returncode != 0:
        sys.exit("%s is not installed: %s" % (package, listed.stderr.strip()))
    return sorted(listed.stdout.splitlines())


def man_texts(language):
    pages = re.compile(r"%s/man[1-8]/[^/]+\.gz$" % (MAN if language == "english"
                                                   else MAN + "/" + language))
    paths = sorted(p for package in MAN_PACKAGES[language] for p in package_files(package)
                   if pages.match(p))
    # An even spread over the pages when there are more than the cap needs.
    total = 0
    for i, path in enumerate(paths[k] for k in spread(len(paths))):
        for line in page_lines(path):
            if language != "english" and all(ord(c) < 128 for c in line):
                continue  # an untranslated line is English, which has its own pages
            yield line
            total += len(line)
        if total > CHARS_PER_LANGUAGE:
            return


def spread(n):
    """0..n-1 in an order that covers the range evenly from the start."""
    order, step = [], 1 << max(0, n - 1).bit_length()
    seen = set()
    while step >= 1:
        for k in range(0, n, step):
            if k not in seen:
                seen.add(k)
                order.append(k)
        step //= 2
    return order


def jieba_texts():
    with open(os.path.join(os.path.dirname(jieba.__file__), "dict.txt"), encoding="utf-8") as f:
        for line in f:
            word, freq = line.split()[:2]
            yield word, int(freq)


def greek_words():
    with open("/usr/share/hunspell/el_GR.dic", encoding="iso-8859-7") as f:
        next(f)
        for line in f:
            word = line.split("/")[0].strip()
            if word:
                yield word


SIGNS = re.compile("[\u00a0-\u00bf\u00d7\u00f7\u2030\u20ac\u2122\u2070-\u209f]")
# The text of an element, but for the lists of symbols (CN¥, US$), which are no text of their own.
CLDR_TEXT = re.compile(r"<(?!symbol[ >])(\w+)[^<>]*>([^<>]+)</\1>")


def amounts():
    """An amount in each locale of a region, written by the locale's pattern with the sign of the
    region's currency, where that sign is beyond ASCII."""
    main = "/usr/share/unicode/cldr/common/main/"
    with open("/usr/share/unicode/cldr/common/supplemental/supplementalData.xml",
              encoding="utf-8") as f:
        regions = re.findall(r'<region iso3166="([A-Z]{2})">\s*<currency iso4217="([A-Z]{3})"'
                             r'(?![^>]*\bto=)', f.read())
    currency = dict(regions)
    xml = {}

    def read(name):
        if name not in xml:
            path = main + name + ".xml"
            xml[name] = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        return xml[name]

    for path in cldr_files(main + "*_*.xml"):
        name = os.path.basename(path)[:-4]
        parts = name.split("_")
        if parts[-1] not in currency:
            continue
        chain = ["_".join(parts[:k]) for k in range(len(parts), 0, -1)]
        code = currency[parts[-1]]
        sign = pattern = None
        for locale in chain:
            text = read(locale)
            if sign is None:
                m = re.search(r'<currency type="%s">(?:(?!</currency>).)*?<symbol>([^<]+)</symbol>'
                              % code, text, re.S)
                sign = m and m.group(1)
            if pattern is None:
                m = re.search(r'<currencyFormat type="standard">\s*<pattern>([^<;]+)', text)
                pattern = m and m.group(1)
        if sign and pattern and any(ord(c) > 127 for c in sign):
            yield pattern.replace("#", "0").replace("\u00a4", sign)


def cldr_files(pattern):
    """unicode-cldr-core's files that match, sorted, without what other packages put beside."""
    return [p for p in package_files("unicode-cldr-core") if fnmatch.fnmatchcase(p, pattern)]


def cldr_texts():
    for path in cldr_files("/usr/share/unicode/cldr/common/main/*.xml"):
        with open(path, encoding="utf-8") as f:
            for _, text in CLDR_TEXT.findall(f.read()):
                text = text.strip()
                if SIGNS.search(text) and len(text) > 1:
                    yield re.sub(r"\{\d\}", "0", text).replace("&amp;", "&")
    # Amounts as each locale writes them, in the currency of its region (12,00 €, ¥12.00).
    for text in amounts():
        yield text
    # Emoji and other signs alone, as the annotations name them.
    with open("/usr/share/unicode/cldr/common/annotations/en.xml", encoding="utf-8") as f:
        for sign in re.findall(r'<annotation cp="([^"]+)" type="tts">', f.read()):
            yield sign


def copyright_texts():
    """The lines of the named packages' copyright files that hold signs: © beside years, ® and
    ™."""
    for package in PACKAGES:
        path = "/usr/share/doc/%s/copyright" % package
        if path not in package_files(package):
            continue
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
        except (OSError, UnicodeDecodeError):
            continue
        for line in lines:
            line = line.strip()
            if SIGNS.search(line):
                yield line


def texts_of(source):
    """The texts of one source, each with how many times it counts."""
    if source == "jieba":
        return jieba_texts()
    if source == "Greek words":
        return ((w, 1) for w in greek_words())
    if source == "signs":
        return ((t, 1) for t in cldr_texts())
    if source == "copyright":
        return ((t, 1) for t in copyright_texts())
    return ((t, 1) for t in itertools.chain(man_texts(source), locale_texts(source)))


def as_learnt(text):
    """A text as the model sees it: digits one, white space a space, a run of spaces one."""
    return re.sub(" +", " ", text.translate(TOKEN))


def learnt_texts(source):
    """The texts of one source as the model sees them, for those who must hold them out."""
    return {as_learnt(text).strip() for text, _ in texts_of(source)}


def counts_of(source):
    """Counts of characters and pairs of characters (with the edges) in one source."""
    chars, pairs = collections.Counter(), collections.Counter()
    for text, n in texts_of(source):
        text = "\0" + as_learnt(text) + "\0"
        if n == 1:
            chars.update(text[1:])
            pairs.update(zip(text, text[1:]))
        else:
            for c in text[1:]:
                chars[c] += n
            for p in zip(text, text[1:]):
                pairs[p] += n
    return source, chars, pairs


def cls(c):
    return EDGE if c == "\0" else class_of(ord(c))


class Side:
    """The costs of one reading, from the sources its files' texts are like. Three levels, each
    falling back to the next for what it did not see often enough (Katz), by the share of what
    it saw less: a character after a character; a character after a class; a class after a class
    and the character within its class."""

    def __init__(self, counted):
        n = len(CLASSES) + 1
        followers, kept, seen_after = collections.Counter(), collections.Counter(), collections.Counter()
        pairs = collections.Counter()
        after_class, alone = collections.Counter(), [0.0] * n
        class_pairs = [[0.0] * n for _ in range(n)]
        for source, chars, source_pairs in counted:
            scale = WEIGHT / sum(chars.values())
            for c, v in chars.items():
                alone[cls(c)] += v * scale
            for (a, b), v in source_pairs.items():
                w = v * scale
                followers[a] += w
                after_class[(cls(a), b)] += w
                class_pairs[cls(a)][cls(b)] += w
                # A pair is kept from a source that has seen it often enough in its own text.
                if v >= KEEP_PAIR and w >= KEEP_SHARE:
                    pairs[(a, b)] += w
        for (a, b), w in pairs.items():
            kept[a] += w
            seen_after[a] += 1
        self.pairs = {(ord(a), ord(b)): cost(w / (followers[a] + SMOOTH * seen_after[a]))
                      for (a, b), w in pairs.items() if ord(a) < 0x10000 and ord(b) < 0x10000}
        self.backoff = {ord(a): cost((followers[a] - kept[a] + SMOOTH * seen_after[a]) /
                                     (followers[a] + SMOOTH * seen_after[a]))
                        for a in followers if ord(a) < 0x10000}
        # A character after a class: what the pairs not kept hold.
        for (a, b), w in pairs.items():
            after_class[(cls(a), b)] -= w
        class_total, class_kept, class_seen = [0.0] * n, [0.0] * n, [0] * n
        for (k, b), w in after_class.items():
            class_total[k] += w
            if w >= KEEP_SHARE:
                class_kept[k] += w
                class_seen[k] += 1
        self.after_class = {(k, ord(b)): cost(w / (class_total[k] + SMOOTH * class_seen[k]))
                            for (k, b), w in after_class.items()
                            if w >= KEEP_SHARE and ord(b) < 0x10000}
        self.class_backoff = [cost((class_total[k] - class_kept[k] + SMOOTH * class_seen[k]) /
                                   (class_total[k] + SMOOTH * class_seen[k]))
                              if class_total[k] > 0 else 0 for k in range(n)]
        # A class after a class, falling back to the class alone as much as the classes seen
        # after it are many (Witten and Bell), so that nothing is impossible and what was never
        # seen anywhere costs most.
        everything = sum(alone)
        alone = [(v + SMOOTH) / (everything + SMOOTH * n) for v in alone]
        self.class_pairs = []
        for a in range(n):
            seen = sum(1 for v in class_pairs[a] if v > 0) * SMOOTH
            row_total = sum(class_pairs[a])
            self.class_pairs.append([cost((class_pairs[a][b] + seen * alone[b]) / (row_total + seen))
                                     if row_total > 0 else cost(alone[b]) for b in range(n)])


def cost(p):
    return min(254, max(0, round(-4 * math.log2(p))))


SOURCES = LANGUAGES + ["jieba", "Greek words", "signs", "copyright"]


def main():
    with multiprocessing.Pool(3) as pool:
        counted = pool.map(counts_of, SOURCES)
    raw_chars, chars = collections.Counter(), collections.Counter()
    for source, c, p in counted:
        print("%s: %d characters" % (source, sum(c.values())), file=sys.stderr)
        raw_chars.update(c)
        scale = WEIGHT / sum(c.values())
        for k, v in c.items():
            chars[k] += v * scale
    # In a UTF-8 file, texts are like all the text; in a GBK file, like the Chinese GBK holds.
    sides = [Side(counted), Side([counts for counts in counted if counts[0] in GBK_SOURCES])]
    # A character within its class: each source has the same say, and what was never seen is
    # as rare as all the characters counted tell.
    n = len(CLASSES) + 1
    sizes = class_sizes()
    raw_total, total = collections.Counter(), collections.Counter()
    for c, v in raw_chars.items():
        raw_total[cls(c)] += v
        total[cls(c)] += chars[c]
    floor = [cost(1 / (raw_total[k] + sizes[k])) for k in range(n)]
    char_cost = {}
    for c, v in chars.items():
        k = cls(c)
        if c != "\0" and ord(c) < 0x10000:
            char_cost[ord(c)] = cost((v * raw_total[k] / total[k] + 1) / (raw_total[k] + sizes[k]))
    write(sides, floor, char_cost)


def numbers(values, per_line):
    values = list(values)
    return ",\n".join("    " + ", ".join(values[i:i + per_line])
                      for i in range(0, len(values), per_line))


def write(sides, floor, char_cost):
    out = sys.stdout
    out.write("// Written by scripts/text_model.py, which replaces scripts/common_hanzi.py and "
              "platform/common_hanzi.inc; do not edit. Costs in quarter bits (-4 log2 p); two\n"
              "// costs are for the UTF-8 and the GBK reading, %d where that reading falls back.\n"
              % NOT_KEPT)
    out.write("// Classes: %s.\n" % ", ".join("%d %s" % kv for kv in enumerate(CLASS_NAMES)))
    out.write("constexpr int kEdge = %d, kNoCharacter = %d, kClasses = %d, kNotKept = %d;\n"
              % (EDGE, NO_CHARACTER, NO_CHARACTER + 1, NOT_KEPT))
    out.write("// The first code point of each run of one class, and the class.\n")
    out.write("constexpr struct { char32_t first; unsigned char cls; } kClassStarts[] = {\n%s};\n"
              % numbers(("{0x%X, %d}" % s for s in class_starts()), 6))
    out.write("// A class after a class: [reading][before][after].\n")
    out.write("constexpr unsigned char kClassPairCost[2][kClasses][kClasses] = {\n%s};\n" % ",\n".join(
        "    {%s}" % ",\n     ".join("{%s}" % ", ".join(map(str, row)) for row in side.class_pairs)
        for side in sides))
    out.write("// Falling back from a character after a class: [reading][class before].\n")
    out.write("constexpr unsigned char kClassBackoffCost[2][kClasses] = {%s};\n" % ", ".join(
        "{%s}" % ", ".join(map(str, side.class_backoff)) for side in sides))
    out.write("// A character of a class never seen in the text counted.\n")
    out.write("constexpr unsigned char kUnseenCost[kClasses] = {%s};\n" % ", ".join(map(str, floor)))
    out.write("// A character within its class: the Chinese block U+4E00..U+9FFF.\n")
    out.write("constexpr unsigned char kChineseCost[] = {\n%s};\n" % numbers(
        (str(char_cost.get(c, floor[class_of(c)])) for c in range(0x4E00, 0xA000)), 24))
    out.write("// A character within its class, outside that block.\n")
    out.write("constexpr struct { char16_t c; unsigned char cost; } kCharCost[] = {\n%s};\n" % numbers(
        ("{0x%X, %d}" % (c, v) for c, v in sorted(char_cost.items())
         if not 0x4E00 <= c <= 0x9FFF), 8))
    out.write("// Falling back from a character after a character; 0 where a reading never saw it.\n")
    out.write("constexpr struct { char16_t c; unsigned char cost[2]; } kBackoffCost[] = {\n%s};\n"
              % numbers(("{0x%X, {%d, %d}}" % (c, sides[0].backoff.get(c, 0), sides[1].backoff.get(c, 0))
                         for c in sorted(set(sides[0].backoff) | set(sides[1].backoff))), 6))
    out.write("// A character after a character: before << 32 | after << 16 | UTF-8 << 8 | GBK.\n")
    out.write("constexpr std::uint64_t kPairCost[] = {\n%s};\n" % both(
        [side.pairs for side in sides], lambda a, b: a << 32 | b << 16))
    out.write("// A character after a class: class << 32 | after << 16 | UTF-8 << 8 | GBK.\n")
    out.write("constexpr std::uint64_t kAfterClassCost[] = {\n%s};\n" % both(
        [side.after_class for side in sides], lambda k, b: k << 32 | b << 16))


def both(tables, key):
    keys = sorted(set(tables[0]) | set(tables[1]))
    return numbers(("0x%X" % (key(*k) | tables[0].get(k, NOT_KEPT) << 8 | tables[1].get(k, NOT_KEPT))
                    for k in keys), 6)


if __name__ == "__main__":
    main()
