#!/usr/bin/env python3
"""Writes the spreadsheet fixtures in tests/fixtures/ with LibreOffice, so that the import is tested on files a
real spreadsheet program wrote. Each sheet is described here as a flat OpenDocument spreadsheet and converted with
`soffice --headless --convert-to` to .xls and .xlsx. The results are committed; the tests never need LibreOffice.

Rerun (needs LibreOffice Calc, e.g. apt-get install libreoffice-calc-nogui):
    tools/make-sheet-fixtures.py
"""
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "fixtures")

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="N2"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>
  <number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text>
  <number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
 <style:style style:name="date" style:family="table-cell" style:data-style-name="N1"/>
 <style:style style:name="datetime" style:family="table-cell" style:data-style-name="N2"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
"""
TAIL = "</office:spreadsheet></office:body></office:document>\n"


# Cells: None (empty), str (text), int/float (number), or a tuple (kind, ...):
#   ("f", formula, result) a formula and the result it gives; ("date", "2024-01-05");
#   ("datetime", "2024-01-05T13:45:30").
def cell(value):
    if value is None:
        return "<table:table-cell/>"
    if isinstance(value, str):
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(value)
    if isinstance(value, (int, float)):
        return '<table:table-cell office:value-type="float" office:value="%r"/>' % value
    kind = value[0]
    if kind == "f":
        # No saved result: LibreOffice calculates the formula when it loads the sheet, as it would for a user.
        return '<table:table-cell table:formula="of:%s"/>' % escape(value[1], {'"': "&quot;"})
    if kind in ("date", "datetime"):
        return ('<table:table-cell table:style-name="%s" office:value-type="date" office:date-value="%s"/>'
                % (kind, value[1]))
    raise ValueError(value)


def table(name, rows):
    out = ['<table:table table:name="%s">' % escape(name)]
    for row in rows:
        out.append("<table:table-row>" + "".join(cell(v) for v in row) + "</table:table-row>")
    out.append("</table:table>")
    return "\n".join(out)


def document(*tables):
    return HEAD + "\n".join(table(name, rows) for name, rows in tables) + TAIL


PRODUCT_TITLES = ["药品名称", "拼音助记符", "规格", "单位", "剂型", "单价", "生产厂家"]
IGNORED_SHEET = ("第二页", [["此页不应导入", None, "x"]] * 3)

# A 20,000-character text: Chinese and Latin characters, so that both string forms of the file format appear.
LONG_TEXT = "".join("药品说明%05d;" % i for i in range(2000))
assert len(LONG_TEXT) == 20000

FIXTURES = {
    # Every kind of cell the readers know, a long text and enough distinct texts that the shared string table
    # of an .xls file runs over several records.
    "cells": document(
        ("数据", [
            ["文字", 123, ("f", "=2*1.75", 3.5), ("f", '="华康"&"制药"', "华康制药"), ("f", "=1>0", True),
             ("f", "=1>2", False), ("date", "2024-01-05"), ("datetime", "2024-01-05T13:45:30"), 0.1,
             ("f", "=1/0", "#DIV/0!"), -12345.678],
            [],
            [LONG_TEXT],
            [None, None, "  前后空格  "],
        ] + [["客户名称%04d" % n, n * 1.5] for n in range(1, 1501)]),
        IGNORED_SHEET),
    # Products as a user keys them in a spreadsheet program: formulas for price, manufacturer and name, empty
    # rows and cells.
    "products": document(
        ("产品", [
            PRODUCT_TITLES,
            ["阿莫西林胶囊", None, "0.25g*24粒", "盒", "胶囊剂", ("f", "=2*1.75", 3.5), ("f", '="华康"&"制药"', "华康制药")],
            [("f", '=CONCATENATE("复方";"甘草片")', "复方甘草片"), None, "100片", "瓶", "片剂", 12.5, "东方药业"],
            [],
            ["板蓝根颗粒", None, "10g*20袋", "盒", None, ("f", "=ROUND(9.8*1;2)", 9.8), None],
            ["维生素C片", None, "0.1g", "瓶", "片剂", 2, ("f", '=IF(1>0;"仁和堂";"")', "仁和堂")],
        ]),
        IGNORED_SHEET),
    # A product sheet whose third row has a price that is an error value.
    "products-error": document(
        ("产品", [
            PRODUCT_TITLES,
            ["阿莫西林胶囊", None, "0.25g*24粒", "盒", "胶囊剂", 3.5, "华康制药"],
            ["复方甘草片", None, "100片", "瓶", "片剂", ("f", "=1/0", "#DIV/0!"), "东方药业"],
        ])),
    # Customers: many distinct names and addresses, and a long address.
    "customers": document(
        ("客户", [["客户名称", "拼音助记符", "收货地址"]]
         + [["客户%04d" % n, None, "人民路%d号" % n] for n in range(1, 2001)]
         + [["长地址药房", None, LONG_TEXT]]),
        IGNORED_SHEET),
}


def main():
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        sys.exit("LibreOffice (soffice) is needed to write the fixtures")
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        profile = "file://" + os.path.join(work, "profile")
        sources = []
        for name, text in FIXTURES.items():
            sources.append(os.path.join(work, name + ".fods"))
            with open(sources[-1], "w", encoding="utf-8") as f:
                f.write(text)
        for target in ("xls", "xlsx"):
            subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", target,
                            "--outdir", OUT] + sources, check=True, stdout=subprocess.DEVNULL)
    print("fixtures written to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
