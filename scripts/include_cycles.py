#!/usr/bin/env python3
"""Finds cycles among the files of one folder: a file (x.h with x.cpp) depends on every header
of that folder it includes. Prints each cycle's group and exits 1 when there is any."""
import os
import re
import sys


def main(folder):
    prefix = os.path.basename(os.path.normpath(folder))
    include = re.compile(r'\s*#include "' + re.escape(prefix) + r'/(\w+)\.h"')
    edges = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(('.cpp', '.h')):
            continue
        stem = name.rsplit('.', 1)[0]
        with open(os.path.join(folder, name), encoding='utf-8') as source:
            for line in source:
                m = include.match(line)
                if m and m.group(1) != stem:
                    edges.setdefault(stem, set()).add(m.group(1))

    # Tarjan's strongly connected components; a group of more than one file is a cycle.
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(set(edges) | {w for ws in edges.values() for w in ws}):
        if v not in index:
            visit(v)
    for group in groups:
        print('cycle:', ' '.join(group))
        for v in group:
            print('   ', v, '->', ' '.join(sorted(w for w in edges.get(v, ()) if w in group)))
    return 1 if groups else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
