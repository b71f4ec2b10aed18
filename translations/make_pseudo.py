#!/usr/bin/env python3
"""Fills the pseudo-language catalog: every message's translation becomes "[!! <source> !!]".

Run after lupdate has brought the catalog's messages up to date with the program's list, so the
pseudo-language can never lag behind the texts. Usage: make_pseudo.py larkspan_en_XA.ts
"""
import re
import sys

MESSAGE = re.compile(r"(<source>([^<]*)</source>\s*)<translation(?: type=\"[a-z]+\")?>.*?</translation>", re.S)


def pseudo(match: re.Match) -> str:
    # The source is already written with the file's escapes, so the wrapped text keeps them.
    return f"{match.group(1)}<translation>[!! {match.group(2)} !!]</translation>"


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    path = sys.argv[1]
    with open(path, encoding="utf-8") as file:
        text = file.read()
    filled, count = MESSAGE.subn(pseudo, text)
    if count == 0:
        print(f"{path}: no messages", file=sys.stderr)
        return 1
    with open(path, "w", encoding="utf-8") as file:
        file.write(filled)
    return 0


if __name__ == "__main__":
    sys.exit(main())
