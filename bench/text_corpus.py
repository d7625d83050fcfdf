#!/usr/bin/python3
"""Files of texts for the text-encoding benchmark, made from real data, and what two detectors
say about each.

Chinese words by frequency come from jieba's dictionary, which the model learnt from too (so
those words are not held out; Faker's Chinese names and addresses and the sentences are); names,
cities, streets, companies and addresses from Faker's locales; sentences from the translated
messages of programs whose texts the encoding model (scripts/text_model.py) never learnt from.
A name or sentence that the model did learn (a line of a page, a jieba word) is left out, so
that what is held out is held out whole.

Two splits that share no sentence and no seed: "tune", on which the model's thresholds, the
cap of a text's vote and the margin of a decisive verdict are chosen, and "report", which tells
how well they did (seeds 1 to 8). Each file is a list of 1 to 30 texts beyond ASCII, all of one
class, in one encoding. One line a file on stdout:
    class <TAB> texts <TAB> truth <TAB> uchardet <TAB> chardet <TAB> hex,hex,...
where truth and the detectors' answers are GBK, UTF-8 or other (a detector's answer on the
texts joined by newlines).

Debian packages: python3-jieba, python3-fake-factory, python3-chardet, uchardet, and those that
scripts/text_model.py reads.
"""
import argparse
import bisect
import gettext
import itertools
import multiprocessing
import os
import random
import re
import subprocess
import sys
import tempfile
import zlib

import chardet
import jieba
import faker
from faker import Faker

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import text_model  # noqa: E402

SIZES = (1, 2, 3, 5, 10, 30)
SPLITS = ("tune", "report")

EUROPEAN = ("cs_CZ de_AT de_CH de_DE dk_DK es_ES es_MX et_EE fi_FI fr_CH fr_FR hr_HR hu_HU "
            "it_IT lt_LT lv_LV nl_NL no_NO pl_PL pt_BR pt_PT ro_RO sk_SK sl_SI sv_SE tr_TR").split()
CYRILLIC = ("ru_RU", "uk_UA", "bg_BG")
GREEK = ("el_GR",)
JAPANESE_KOREAN = ("ja_JP", "ko_KR")


def chinese_words():
    """Words of jieba's dictionary and their frequencies, as cumulative weights."""
    path = os.path.join(os.path.dirname(jieba.__file__), "dict.txt")
    words, weights, total = [], [], 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            word, freq = line.split()[:2]
            if not all("\u4e00" <= c <= "\u9fff" for c in word):
                continue
            total += int(freq)
            words.append(word)
            weights.append(total)
    return words, weights


def learnt():
    """Every text the model learnt from, as it saw them."""
    with multiprocessing.Pool(3) as pool:
        return set().union(*pool.map(text_model.learnt_texts, text_model.SOURCES))


def split_of(line):
    """The split a sentence belongs to, by its bytes alone: a quarter of them tune."""
    return SPLITS[0] if zlib.crc32(line.encode()) % 4 == 0 else SPLITS[1]


class Corpus:
    def __init__(self, seed, split):
        # The seeds of the two splits never meet.
        self.rng = random.Random("%s %d" % (split, seed))
        self.fakers = {}
        self.split = split
        self.learnt = learnt()
        self.words, self.weights = chinese_words()
        self.english = self.faker("en_US")
        self.sentences = {}

    def held_out(self, make):
        """A text of make() that the model did not learn, on a line; "" if it hardly makes one
        (a locale's cities may all be words the model learnt)."""
        for _ in range(20):
            text = make().replace("\n", " ")
            if text_model.as_learnt(text).strip() not in self.learnt:
                return text
        return ""

    def sentence(self, cls):
        if cls not in self.sentences:
            # Lines that hold a character of the class, and for signs nothing else beyond ASCII.
            own = re.compile(SENTENCE_CHARACTERS[cls])
            lines = [l for l in messages(SENTENCE_LANGUAGES[cls])
                     if own.search(l) and split_of(l) == self.split
                     and text_model.as_learnt(l).strip() not in self.learnt]
            if cls == "signs":
                lines = [l for l in lines if all(ord(c) < 0x100 or 0x2000 <= ord(c) < 0x2C00
                                                 for c in l)]
            self.sentences[cls] = lines
        return self.rng.choice(self.sentences[cls])

    def faker(self, locale):
        if locale not in self.fakers:
            f = Faker(locale)
            f.seed_instance(self.rng.randrange(1 << 30))
            self.fakers[locale] = f
        return self.fakers[locale]

    def chinese_word(self):
        return self.words[bisect.bisect(self.weights, self.rng.randrange(self.weights[-1]))]

    def ascii_bit(self):
        r = self.rng
        return r.choice([
            str(r.randrange(1, 1000)),
            r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") * r.randrange(1, 3),
            self.english.word(),
            "%s%d" % (r.choice("ABCDEFGHKMNPQRSTXYZ"), r.randrange(10, 999)),
        ])

    def chinese(self):
        r, f = self.rng, self.faker("zh_CN")
        kind = r.randrange(8)
        if kind == 0:
            return self.held_out(f.name)
        if kind == 1:
            return self.held_out(f.city)
        if kind == 2:
            return self.held_out(f.company)
        if kind == 3:
            return self.held_out(f.address)
        if kind == 4:  # Chinese beside ASCII: QQ群, 3路, A股
            w, a = self.chinese_word(), self.ascii_bit()
            return r.choice([a + w, w + a, w + " " + a, a + " " + w])
        return "".join(self.chinese_word() for _ in range(r.choice((1, 1, 1, 2, 3))))

    def from_locales(self, locales, kinds):
        r = self.rng
        locale = r.choice(locales)
        f = self.faker(locale)
        kind = r.choice(kinds)
        # Faker falls back to English formats where a locale lacks a provider: such texts glue
        # English suffixes to local names (Лекаside), which no real file holds.
        if not os.path.isdir(os.path.join(FAKER_PROVIDERS, PROVIDER[kind], locale)):
            kind = "name"
        return self.held_out(getattr(f, kind))

    def sign(self):
        r = self.rng
        n = lambda: str(r.randrange(1, 100))
        word = self.english.word
        return r.choice([
            lambda: n() + "°C", lambda: n() + "°F", lambda: n() + "°", lambda: n() + " °C",
            lambda: "©" + str(r.randrange(1990, 2030)), lambda: "© " + self.english.company(),
            lambda: word().capitalize() + "®", lambda: word().capitalize() + "™",
            lambda: r.choice("½¼¾") + " " + word(), lambda: n() + r.choice("½¼¾"),
            lambda: "±" + n() + "%", lambda: n() + " ± " + n(),
            lambda: n() + " µg", lambda: n() + "µm", lambda: n() + " µl",
            lambda: "x²", lambda: n() + " m²", lambda: n() + " m³", lambda: "a²+b²", lambda: n() + "³",
            lambda: "£" + n(), lambda: "¥" + n(), lambda: n() + " €", lambda: "€" + n(),
            lambda: n() + "×" + n(), lambda: n() + " × " + n(), lambda: n() + " ÷ " + n(),
            lambda: "§ " + n(), lambda: "§" + n(), lambda: "«" + word() + "»",
            lambda: "¿" + word() + "?", lambda: "¡" + word() + "!", lambda: n() + "‰",
            lambda: word() + " · " + word(), lambda: n() + "¢", lambda: "No. " + n() + "º",
        ])()

    def text(self, cls):
        for _ in range(100):
            if cls.endswith(" sentences"):
                text = self.sentence(cls[:-len(" sentences")])
            elif cls in ("GBK Chinese", "UTF-8 Chinese"):
                text = self.chinese()
            elif cls == "Japanese/Korean":
                text = self.from_locales(JAPANESE_KOREAN,
                                         ("name", "city", "address", "company", "word"))
            elif cls == "European":
                text = self.from_locales(EUROPEAN, ("name", "first_name", "last_name", "city",
                                                    "street_name", "word", "company"))
            elif cls == "Cyrillic":
                text = self.from_locales(CYRILLIC, ("name", "city", "street_name", "word",
                                                    "address"))
            elif cls == "Greek":
                text = self.from_locales(GREEK, ("name", "city", "street_name", "word",
                                                 "address"))
            else:
                text = self.sign()
            if any(ord(c) > 127 for c in text):
                try:
                    return text.encode("gbk" if cls.startswith("GBK") else "utf-8")
                except UnicodeEncodeError:
                    continue
        raise RuntimeError("no text beyond ASCII for " + cls)


FAKER_PROVIDERS = os.path.join(os.path.dirname(faker.__file__), "providers")
PROVIDER = {"name": "person", "first_name": "person", "last_name": "person", "city": "address",
            "street_name": "address", "address": "address", "company": "company", "word": "lorem"}

CLASSES = ("GBK Chinese", "UTF-8 Chinese", "Japanese/Korean", "European", "Cyrillic", "Greek",
           "signs")

# Sentences: the messages of programs and libraries that the model learnt nothing of (it learnt
# from manual pages and the locale data of unicode-cldr-core), by the languages of each class.
MESSAGES = ("gtk30 gtk20 glib20 gdk-pixbuf at-spi2-core gnome-keyring gcr libsecret p11-kit "
            "PackageKit shared-mime-info xdg-user-dirs gsettings-desktop-schemas gstreamer-1.0 "
            "software-properties appstream xkeyboard-config").split()
SENTENCE_LANGUAGES = {
    "GBK Chinese": ("zh_CN",), "UTF-8 Chinese": ("zh_CN", "zh_TW", "zh_HK"),
    "Japanese/Korean": ("ja", "ko"),
    "European": ("de fr it es pt pt_BR pl cs sk hu ro sv nl da fi tr nb ca hr sl et lv lt eu gl"
                 .split()),
    "Cyrillic": ("ru", "uk", "bg", "sr", "be", "mk"), "Greek": ("el",),
    "signs": ("en_GB", "en_CA", "en_AU"),
}
SENTENCE_CHARACTERS = {
    "GBK Chinese": "[\u4e00-\u9fff]", "UTF-8 Chinese": "[\u4e00-\u9fff]",
    "Japanese/Korean": "[\u3040-\u30ff\uac00-\ud7a3]", "European": "[\u00c0-\u024f]",
    "Cyrillic": "[\u0400-\u04ff]", "Greek": "[\u0370-\u03ff]",
    "signs": "[\u00a1-\u00bf\u00d7\u00f7\u2030\u20a0-\u20cf\u2100-\u2bff]",
}
SENTENCES = tuple(cls + " sentences" for cls in CLASSES)


def messages(languages):
    """The translated messages of MESSAGES in the languages, a line each, without the marks of
    access keys."""
    lines = set()
    for language in languages:
        for domain in MESSAGES:
            path = "/usr/share/locale/%s/LC_MESSAGES/%s.mo" % (language, domain)
            if not os.path.exists(path):
                continue
            with open(path, "rb") as f:
                catalog = gettext.GNUTranslations(f)._catalog
            for text in catalog.values():
                for line in text.split("\n"):
                    line = re.sub(r"_(?=\w)", "", line).strip()
                    if line and any(ord(c) > 127 for c in line):
                        lines.add(line)
    return sorted(lines)


def two_choices(name):
    name = (name or "").lower()
    if name in ("utf-8", "utf-8-sig"):
        return "UTF-8"
    if name in ("gb2312", "gbk", "gb18030"):
        return "GBK"
    return "other"


def chardet_answer(data):
    return two_choices(chardet.detect(data)["encoding"])


def uchardet_answers(blobs):
    answers = []
    with tempfile.TemporaryDirectory() as dir:
        for start in range(0, len(blobs), 500):
            paths = []
            for i, data in enumerate(blobs[start:start + 500]):
                paths.append(os.path.join(dir, str(start + i)))
                with open(paths[-1], "wb") as f:
                    f.write(data)
            out = subprocess.run(["uchardet"] + paths, capture_output=True, check=True).stdout
            for line in out.decode().splitlines():
                answers.append(two_choices(line.rsplit(": ", 1)[1]))
    return answers


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--split", choices=SPLITS, default="report")
    parser.add_argument("--files", type=int, default=1000,
                        help="files of each class and size up to 3 texts; a fifth of it beyond")
    args = parser.parse_args()
    # Some of Faker's providers pick from sets, whose order follows the string hash.
    if os.environ.get("PYTHONHASHSEED") != "0":
        os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, PYTHONHASHSEED="0"))
    random.seed("%s %d" % (args.split, args.seed))
    corpus = Corpus(args.seed, args.split)
    files = []
    for cls in CLASSES + SENTENCES:
        for size in SIZES:
            count = args.files if size <= 3 else max(1, args.files // 5)
            for _ in range(count):
                files.append((cls, size, [corpus.text(cls) for _ in range(size)]))
    joined = [b"\n".join(texts) for _, _, texts in files]
    with multiprocessing.Pool(4) as pool:
        chardet_answers = pool.map(chardet_answer, joined, chunksize=64)
    uchardet = uchardet_answers(joined)
    if len(uchardet) != len(files) or len(chardet_answers) != len(files):
        sys.exit("uchardet or chardet gave %d and %d answers for %d files"
                 % (len(uchardet), len(chardet_answers), len(files)))
    out = sys.stdout
    for (cls, size, texts), u, c in zip(files, uchardet, chardet_answers):
        truth = "GBK" if cls.startswith("GBK") else "UTF-8"
        out.write("\t".join([cls, str(size), truth, u, c, ",".join(t.hex() for t in texts)]))
        out.write("\n")


if __name__ == "__main__":
    main()
