"""Reads an .xlsx file with openpyxl and prints what a reader sees of it, one
fact a line, fields separated by tabs:

  sheet NAME (every sheet's, in order) |
  title TEXT | gridlines 0/1 | centred H V | margins LEFT RIGHT TOP BOTTOM
  standard FONT SIZE (the standard style's font) | titles ROWS (on every page)
  merge A1:E1 | width COLUMN WIDTH | height ROW POINTS | break ROW (above it)
  cell REF KIND VALUE FONT SIZE HORIZONTAL VERTICAL WRAP BORDERS

for every cell of the rectangle A1 to the given last row and column of the
sheet named (the first when none is). KIND is
s (text), n (number) or blank; an empty cell shows the format of its row when
the row has one, else of its column. Texts are printed with backslash, tab
and newline escaped.

Usage: read_xlsx.py FILE LAST_ROW LAST_COLUMN [SHEET]
"""

import sys

import openpyxl
from openpyxl.utils import get_column_letter


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def look(styled):
    font = styled.font
    al = styled.alignment
    b = styled.border
    horizontal = al.horizontal if al.horizontal not in (None, "general") else "-"
    vertical = al.vertical if al.vertical not in (None, "bottom") else "-"
    edges = ",".join(e.style or "-" for e in (b.left, b.top, b.bottom, b.right))
    return [font.name or "-", "%g" % (font.sz or 0), horizontal, vertical, "1" if al.wrap_text else "0", edges]


def main():
    path, last_row, last_column = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    wb = openpyxl.load_workbook(path)
    ws = wb[sys.argv[4]] if len(sys.argv) > 4 else wb.worksheets[0]
    out = [["sheet", escaped(name)] for name in wb.sheetnames]
    out.append(["title", escaped(wb.properties.title or "")])
    out.append(["gridlines", "0" if ws.sheet_view.showGridLines is False else "1"])
    po = ws.print_options
    out.append(["centred", "1" if po.horizontalCentered else "0", "1" if po.verticalCentered else "0"])
    pm = ws.page_margins
    out.append(["margins"] + ["%g" % m for m in (pm.left, pm.right, pm.top, pm.bottom)])
    normal = wb._fonts[0]
    out.append(["standard", normal.name or "-", "%g" % (normal.sz or 0)])
    if ws.print_title_rows:
        out.append(["titles", ws.print_title_rows])
    for m in sorted(ws.merged_cells.ranges, key=lambda r: (r.min_row, r.min_col)):
        out.append(["merge", m.coord])
    styled_columns = []
    for dim in ws.column_dimensions.values():
        if dim.min is None:
            continue
        for c in range(dim.min, dim.max + 1):
            if dim.customWidth:
                out.append(["width", get_column_letter(c), "%.4f" % dim.width])
            if dim.has_style:
                styled_columns.append((c, dim))
    for r, dim in sorted(ws.row_dimensions.items()):
        if dim.customHeight:
            out.append(["height", str(r), "%g" % dim.height])
    for brk in ws.row_breaks.brk:
        out.append(["break", str(brk.id + 1)])
    for r in range(1, last_row + 1):
        row_dim = ws.row_dimensions[r] if r in ws.row_dimensions else None
        for c in range(1, last_column + 1):
            ref = get_column_letter(c) + str(r)
            cell = ws._cells.get((r, c))
            if cell is not None:
                styled = cell
                if cell.value is None:
                    kind, value = "blank", ""
                elif isinstance(cell.value, str):
                    kind, value = "s", escaped(cell.value)
                else:
                    kind, value = "n", repr(cell.value)
            else:
                kind, value = "blank", ""
                styled = None
                if row_dim is not None and row_dim.has_style:
                    styled = row_dim
                else:
                    for col, dim in styled_columns:
                        if col == c:
                            styled = dim
                if styled is None:
                    styled = ws.cell(r, c)
            out.append(["cell", ref, kind, value] + look(styled))
    sys.stdout.write("".join("\t".join(line) + "\n" for line in out))


if __name__ == "__main__":
    main()
