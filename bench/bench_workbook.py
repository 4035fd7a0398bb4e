"""The workbook's second yardstick: the cells and formats that bench_workbook
writes, written by Python's xlsxwriter (Debian: python3-xlsxwriter) in its
constant-memory mode.

  python3 bench_workbook.py full|general FILE [ROWS]
"""

import resource
import sys
import time

import xlsxwriter

FULL_WIDTHS = [
    0, 15, 11, 15, 20, 15, 11, 1, 1, 51, 52, 40, 121, 10, 2, 15, 20, 121, 15, 15,
    45, 50, 50, 1, 50, 2, 2, 2, 2, 1, 20, 1, 2, 2, 100,
    21, 2, 2, 15, 2, 21, 2, 2, 15, 2, 21, 2, 2, 15, 2, 21, 2, 2, 15, 2,
    21, 2, 2, 15, 2, 21, 2, 2, 15, 2, 21, 2, 2, 15, 2, 21, 2, 2, 15, 2,
    20, 1, 1, 1, 1, 1, 1, 1, 100, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    51, 50, 1, 501, 200, 1, 2, 2, 1, 2, 2, 301, 1, 1, 1, 1, 1, 30, 30, 30,
    30, 30, 1, 10, 0,
]
GENERAL_WIDTHS = [0, 11, 20, 4, 81]
WORDS = [
    "Ayşe",
    "Mehmet Öztürk",
    "İSTANBUL",
    "Kızılay Mahallesi Gül Sokak No 5 Daire 3 Çankaya ANKARA",
    "MÜHENDİSLİK FAKÜLTESİ - BİLGİSAYAR MÜHENDİSLİĞİ",
    "Evet",
    "Hayır",
    "0532 123 45 67",
    "Anne Sağ Baba Ölü Anne ve baba ayrı yaşıyor",
    "Yarı zamanlı olarak bir kafede garson olarak çalışıyorum, haftada üç gün",
]
TITLE1 = "T.C. BELVADİ ÜNİVERSİTESİ"
TITLE2 = "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI"


def main():
    full = sys.argv[1] == "full"
    path = sys.argv[2]
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
    widths = FULL_WIDTHS if full else GENERAL_WIDTHS
    texts = [[w[:width].ljust(width) if width else "" for w in WORDS] for width in widths]
    start = time.monotonic()

    wb = xlsxwriter.Workbook(path, {"constant_memory": True})
    wb.set_properties({"title": TITLE2})
    ws = wb.add_worksheet()

    def fmt(size=0, align=None, valign=None, wrap=False, border=False, tahoma=True):
        props = {}
        if tahoma:
            props["font_name"] = "Tahoma"
        if size:
            props["font_size"] = size
        if align:
            props["align"] = align
        if valign:
            props["valign"] = valign
        if wrap:
            props["text_wrap"] = True
        if border:
            props["border"] = 1
        return wb.add_format(props)

    caption_align = "left" if full else "center"
    title_f = fmt(10, "center")
    covered = fmt(10)
    row3 = fmt(0, caption_align, "vcenter", True, tahoma=False)
    caption_f = fmt(10, caption_align, "vcenter", True)
    data = fmt(10, None, None if full else "vcenter", False, True)
    unit = fmt(8, None, "vcenter", True, True)
    if full:
        for c, w in [(0, 5), (1, 11), (2, 12), (3, 29), (4, 5), (6, 10), (11, 50), (15, 11), (18, 11), (19, 11),
                     (20, 18)]:
            ws.set_column(c, c, w)
    else:
        for c, w in enumerate([4, 11, 28, 5, 50]):
            ws.set_column(c, c, w)
    ws.set_margins(0, 0, 0, 0)
    ws.center_horizontally()
    ws.center_vertically()
    ws.merge_range(0, 0, 0, 4, TITLE1, title_f)
    ws.merge_range(1, 0, 1, 4, TITLE2, title_f)
    ws.set_row(2, 25, row3)
    columns = len(widths)
    for c in range(1, columns + 1):
        ws.write_string(2, c - 1, "Sütun %d" % c, caption_f if c <= 5 else row3)
    text = 0
    for r in range(4, rows + 4):
        row = r - 1
        for c in range(1, columns + 1):
            f = (data if full or c < 5 else unit) if c <= 5 else None
            if widths[c - 1] == 0:
                ws.write_number(row, c - 1, r - 3 if c == 1 else 2000 - r % 1000, f)
            else:
                t = texts[c - 1][(r * 31 + c * 17) % 10]
                ws.write_string(row, c - 1, t, f)
                text += len(t.encode())
    wb.close()
    seconds = time.monotonic() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print("python %s rows=%d seconds=%.3f text_MB=%.1f peak_MB=%.1f" % (sys.argv[1], rows, seconds, text / 1e6, peak))


if __name__ == "__main__":
    main()
