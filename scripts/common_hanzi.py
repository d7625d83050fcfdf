#!/usr/bin/python3
"""Writes platform/common_hanzi.inc: the commonest Chinese characters, commonest first.

A character's frequency is the sum of the frequencies of the words of jieba's dictionary
(Debian package python3-jieba) that hold it. Only characters of GB2312 are kept.

    scripts/common_hanzi.py > platform/common_hanzi.inc
"""
import collections
import os

import jieba

COUNT = 3000
PER_LINE = 40

frequency = collections.Counter()
with open(os.path.join(os.path.dirname(jieba.__file__), "dict.txt"), encoding="utf-8") as f:
    for line in f:
        word, freq = line.split()[:2]
        for c in word:
            if "\u4e00" <= c <= "\u9fff":
                frequency[c] += int(freq)


def in_gb2312(c):
    try:
        c.encode("gb2312")
        return True
    except UnicodeEncodeError:
        return False


common = [c for c, _ in frequency.most_common() if in_gb2312(c)][:COUNT]
print("// The %d commonest Chinese characters of GB2312, commonest first, by the frequencies of" % COUNT)
print("// the words of jieba's dictionary. Written by scripts/common_hanzi.py; do not edit.")
print("constexpr char kCommonHanzi[] =")
for i in range(0, len(common), PER_LINE):
    end = ";" if i + PER_LINE >= len(common) else ""
    print('    "%s"%s' % ("".join(common[i:i + PER_LINE]), end))
