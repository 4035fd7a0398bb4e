"""Checks a listing's printed pages against its workbook.

Usage: check_print.py WORKBOOK.xlsx PRINTED.pdf

The workbook says what must be on paper: every data row (a row whose
"Ogr No" cell holds an 11-digit student number), its student number and the
start of its unit text ("Birimi/Bölümü"). The pages, read back with
`pdftotext -layout`, must carry

  - every student number whole (all 11 digits, no digit cut off),
  - on the same line as the start of its unit text: a text drawn half a row
    away, against the student above or below, is not on that line,
  - on every page some student numbers: a column printed on pages of its own,
    apart from the rest of its rows, is a page without any;
  - on every page with student numbers the heading: the first title and the
    caption "Ogr No";

and the faces embedded in the pages are only those the listings name, so
that no wider face stood in for one of them.

The full listing is 120 columns wide: its rows are printed on a band of pages
after another, the first band (columns A on) first, page for page in the
same order. There the student number and the TC number stand whole on the
line of the start of the name, and the unit text, a band further right,
starts on one of the pages that carry the rest of the same rows.

Prints one line per fault (the first few of each kind) and exits 1 when there
is any.
"""

import os
import re
import subprocess
import sys

import openpyxl

# Tahoma as Wine draws it, Arial as Liberation Sans.
ALLOWED_FACES = ("Tahoma", "WineTahoma", "LiberationSans")
SHOWN = 5
TITLE = "T.C. BELVADİ ÜNİVERSİTESİ"


def pages_of(pdf):
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True, text=True).stdout
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return [[" ".join(line.split()) for line in page.splitlines()] for page in pages]


def faces_of(pdf):
    out = subprocess.run(["pdffonts", pdf], check=True, capture_output=True, text=True).stdout
    return [line.split()[0].split("+")[-1] for line in out.splitlines()[2:] if line.strip()]


def rows_of(workbook):
    """The data rows: (student number, other texts by caption) for each."""
    ws = openpyxl.load_workbook(workbook, read_only=True).worksheets[0]
    columns, rows = {}, []
    for cells in ws.iter_rows(values_only=True):
        texts = ["" if v is None else str(v) for v in cells]
        if "Ogr No" in texts:
            columns = {caption: i for i, caption in enumerate(texts) if caption}
            continue
        if not columns:
            continue
        number = texts[columns["Ogr No"]].strip() if columns["Ogr No"] < len(texts) else ""
        if re.fullmatch(r"\d{11}", number):
            rows.append((number, {c: texts[i].strip() for c, i in columns.items() if i < len(texts)}))
    return rows


def start_of(text, words=2):
    return " ".join(text.split()[:words])


def whole(number):
    return re.compile(r"(?<!\d)" + number + r"(?!\d)")


class Faults:
    def __init__(self, name):
        self.name, self.kinds = name, {}

    def add(self, kind, text):
        self.kinds.setdefault(kind, []).append(text)

    def report(self):
        for kind, found in self.kinds.items():
            for text in found[:SHOWN]:
                print("%s: %s: %s" % (self.name, kind, text))
            if len(found) > SHOWN:
                print("%s: %s: ... %d in all" % (self.name, kind, len(found)))
        return not self.kinds


def line_of(pages, number):
    """(page, line) where the number stands whole, or None."""
    pattern = whole(number)
    for p, lines in enumerate(pages):
        for line in lines:
            if pattern.search(line):
                return p, line
    return None


def placed_rows(rows, pages, faults):
    """Each row whose number stands whole on a page, with that page and line;
    a number printed nowhere whole is a fault."""
    for number, texts in rows:
        at = line_of(pages, number)
        if at is None:
            faults.add("öğrenci numarası tam basılmamış", number)
            continue
        yield at[0], at[1], texts


def check_headings(pages, numbered, faults):
    for p in sorted(numbered):
        lines = pages[p]
        if not any(TITLE in line for line in lines) or not any("Ogr No" in line for line in lines):
            faults.add("başlıksız sayfa", "sayfa %d" % (p + 1))


def check_five_columns(rows, pages, faults):
    with_numbers = set()
    for p, line, texts in placed_rows(rows, pages, faults):
        with_numbers.add(p)
        unit = start_of(texts["Birimi/Bölümü"])
        if unit and unit not in line:
            faults.add("birim metni numarasının satırında başlamıyor", "sayfa %d: %s / %r" % (p + 1, unit, line))
    for p in range(len(pages)):
        if p not in with_numbers:
            faults.add("satırlarının geri kalanı olmayan sayfa", "sayfa %d" % (p + 1))
    check_headings(pages, with_numbers, faults)


def check_full(rows, pages, faults):
    placed = []
    for p, line, texts in placed_rows(rows, pages, faults):
        placed.append((p, texts))
        tc = texts.get("TC Kimlik No", "")
        if tc and not whole(tc).search(line):
            faults.add("TC kimlik numarası tam basılmamış", "sayfa %d: %s / %r" % (p + 1, tc, line))
        name = start_of(texts["Adı Soyadı"], 1)
        if name and name not in line:
            faults.add("adı numarasının satırında başlamıyor", "sayfa %d: %s / %r" % (p + 1, name, line))
    first_band = sorted({p for p, _ in placed})
    check_headings(pages, first_band, faults)
    bands = len(pages) // len(first_band) if first_band else 0
    if first_band != list(range(len(first_band))) or bands * len(first_band) != len(pages):
        faults.add("sayfalar sütun şeritlerine bölünmüyor", "%d sayfa, numaralı %s" % (len(pages), first_band))
        return
    for p, texts in placed:
        unit = start_of(texts["Birimi/Bölümü"])
        rest = [pages[p + b * len(first_band)] for b in range(1, bands)]
        if unit and not any(unit in line for lines in rest for line in lines):
            faults.add("birim metni satırın sayfalarında başlamıyor", "sayfa %d: %s" % (p + 1, unit))


def main():
    workbook, pdf = sys.argv[1], sys.argv[2]
    faults = Faults(os.path.basename(pdf))
    rows = rows_of(workbook)
    pages = pages_of(pdf)
    if not rows:
        faults.add("tabloda öğrenci yok", workbook)
    for face in faces_of(pdf):
        if not face.startswith(ALLOWED_FACES):
            faults.add("tablonun adlandırmadığı yazı tipi", face)
    if rows and "TC Kimlik No" in rows[0][1]:
        check_full(rows, pages, faults)
    else:
        check_five_columns(rows, pages, faults)
    ok = faults.report()
    if ok:
        print("%s: %d öğrenci, %d sayfa: tamam" % (faults.name, len(rows), len(pages)))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
