"""The spreadsheet listings' peer: the cells that floor_listing captured from
a listing (its DUMP), written by Python's xlsxwriter (Debian:
python3-xlsxwriter) in its constant-memory mode, with the same formats,
column widths, rows, merges, page breaks and page settings, into a file under
a temporary name that is synced and moved into place.

  python3 peer_listing.py DUMP FILE

Prints its own time without the reading of DUMP (write=SECONDS).
"""

import os
import struct
import sys
import time

import xlsxwriter

HEADER = struct.Struct("=10Q5d6I")
FORMAT = struct.Struct("=d2I4BI")
SPAN = struct.Struct("=4Id")
ROW = struct.Struct("=2Id")
MERGE = struct.Struct("=4I")

# libxlsxwriter's constants, as floor_listing stores them.
ALIGN = {1: "left", 2: "center", 3: "right", 4: "fill", 5: "justify", 6: "center_across", 7: "distributed"}
VALIGN = {8: "top", 9: "bottom", 10: "vcenter", 11: "vjustify", 12: "vdistributed"}
DEFAULT_MARGINS = {"left": 0.7, "right": 0.7, "top": 0.75, "bottom": 0.75}


class Dump:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = memoryview(f.read())
        if bytes(self.data[:8]) != b"BURSCELL":
            sys.exit("%s is not a dump" % path)
        self.at = 8

    def take(self, size):
        part = self.data[self.at:self.at + size]
        self.at += (size + 7) // 8 * 8
        return part


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: peer_listing.py DUMP FILE")
    d = Dump(sys.argv[1])
    (n_formats, n_spans, n_rows, n_merges, n_row_breaks, n_column_breaks, n_cells, text_bytes, caption_bytes,
     font_bytes, default_row_height, m_left, m_right, m_top, m_bottom, gridlines, centre_h, centre_v,
     zip64, title_first, title_last) = HEADER.unpack(d.take(HEADER.size))
    caption = bytes(d.take(caption_bytes)).decode("utf-8")
    fonts = bytes(d.take(font_bytes))
    formats = list(FORMAT.iter_unpack(d.take(FORMAT.size * n_formats)))
    spans = list(SPAN.iter_unpack(d.take(SPAN.size * n_spans)))
    rows = list(ROW.iter_unpack(d.take(ROW.size * n_rows)))
    merges = list(MERGE.iter_unpack(d.take(MERGE.size * n_merges)))
    row_breaks = list(d.take(4 * n_row_breaks).cast("I"))
    column_breaks = list(d.take(4 * n_column_breaks).cast("I"))
    cell_row = d.take(4 * n_cells).cast("I")
    cell_column = d.take(4 * n_cells).cast("I")
    cell_kind = d.take(4 * n_cells).cast("I")
    cell_format = d.take(4 * n_cells).cast("I")
    cell_number = d.take(8 * n_cells).cast("d")
    texts = bytes(d.take(text_bytes)).decode("utf-8").split("\0")

    start = time.monotonic()
    final = sys.argv[2]
    temp = os.path.join(os.path.dirname(final), "." + os.path.basename(final) + ".tmp")
    wb = xlsxwriter.Workbook(temp, {"constant_memory": True, "tmpdir": os.path.dirname(final) or ".",
                                    "use_zip64": bool(zip64)})
    if caption:
        wb.set_properties({"title": caption})
    ws = wb.add_worksheet()
    made = [None] * n_formats

    def fmt(i):
        if made[i] is None:
            size, font_offset, font_length, align, valign, wrap, border, used = formats[i]
            props = {}
            if font_length:
                props["font_name"] = fonts[font_offset:font_offset + font_length].decode("utf-8")
            if size > 0:
                props["font_size"] = size
            if align:
                props["align"] = ALIGN[align]
            if valign:
                props["valign"] = VALIGN[valign]
            if wrap:
                props["text_wrap"] = True
            if border:
                props["border"] = border
            made[i] = wb.add_format(props)
        return made[i]

    for top, left, bottom, right in merges:
        ws.merge_range(top, left, bottom, right, None)
    if default_row_height >= 0:
        ws.set_default_row(default_row_height)
    margins = {k: v if v >= 0 else DEFAULT_MARGINS[k]
               for k, v in (("left", m_left), ("right", m_right), ("top", m_top), ("bottom", m_bottom))}
    ws.set_margins(**margins)
    if centre_h:
        ws.center_horizontally()
    if centre_v:
        ws.center_vertically()
    if not gridlines:
        ws.hide_gridlines(2)
    if title_first:
        ws.repeat_rows(title_first - 1, title_last - 1)
    if row_breaks:
        ws.set_h_pagebreaks(row_breaks)
    if column_breaks:
        ws.set_v_pagebreaks(column_breaks)
    for first, last, f, _, width in spans:
        ws.set_column(first, last, width, fmt(f) if f else None)

    write_string, write_number, write_blank, set_row = ws.write_string, ws.write_number, ws.write_blank, ws.set_row
    next_row = 0
    text = 0
    for i in range(n_cells):
        r = cell_row[i]
        while next_row < n_rows and rows[next_row][0] <= r:
            row, f, height = rows[next_row]
            set_row(row, height, fmt(f) if f else None)
            next_row += 1
        kind = cell_kind[i]
        if kind == 1:
            write_string(r, cell_column[i], texts[text], fmt(cell_format[i]))
            text += 1
        elif kind == 2:
            write_number(r, cell_column[i], cell_number[i], fmt(cell_format[i]))
        else:
            write_blank(r, cell_column[i], None, fmt(cell_format[i]))
    for row, f, height in rows[next_row:]:
        set_row(row, height, fmt(f) if f else None)
    wb.close()
    with open(temp, "rb") as f:
        os.fsync(f.fileno())
    os.replace(temp, final)
    dfd = os.open(os.path.dirname(os.path.abspath(final)), os.O_RDONLY)
    os.fsync(dfd)
    os.close(dfd)
    print("write=%.4f cells=%d" % (time.monotonic() - start, n_cells))


if __name__ == "__main__":
    main()
