#!/usr/bin/env python3
"""Prints a workbook as openpyxl reads it, a fact a line, tab-separated:

sheet  <name>  <the top left cell of the scrolling part, or nothing>
cell   <A1>    <the value's Python type>  <its repr, or the text>  <bold 1/0>  <number format>
width  <A>     <the column's width>

Cells without a value are left out. Run by tests/map/map_workbook_test.cpp.
"""
import sys

import openpyxl


def main(path):
    sys.stdout.reconfigure(encoding="utf-8")
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        print("sheet", sheet.title, sheet.freeze_panes or "", sep="\t")
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                kind = type(cell.value).__name__
                value = repr(cell.value) if isinstance(cell.value, (int, float)) else cell.value
                print("cell", cell.coordinate, kind, value, int(bool(cell.font.b)),
                      cell.number_format, sep="\t")
        for letter, column in sheet.column_dimensions.items():
            if column.width:
                print("width", letter, repr(column.width), sep="\t")


if __name__ == "__main__":
    main(sys.argv[1])
