#!/usr/bin/python3
# Writes the .xls fixtures of the workbook and import tests with Debian's
# python3-xlwt (1.3.0). Run it from this folder; the files are committed.
import datetime
import struct
import xlwt
from xlwt.CompoundDoc import XlsDoc

def employees():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("员工")
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    heads = ["人员姓名", "人员编码", "部门名称", "联系电话", "出生日期", "备注"]
    for c, head in enumerate(heads):
        sheet.write(0, c, head)
    rows = [
        ["张小明", "zxm", "研发部", 13800000001, datetime.date(1990, 5, 17), "第一行"],
        ["李\"引号\"", "", "", 13800000002, datetime.date(1985, 1, 2), "两行\r\n备注"],
        ["王'单引号'", "wdyh", "研发部", 13800000003, None, ""],
    ]
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.date):
                sheet.write(r, c, value, date)
            else:
                sheet.write(r, c, value)
    book.add_sheet("空表")
    book.save("fixtures/employees.xls")

def customers():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("客户")
    heads = ["客户名称", "名称", "客户简称", "联系电话"]
    for c, head in enumerate(heads):
        sheet.write(0, c, head)
    rows = [
        ["甲公司", "甲", "甲", "010-1"],
        ["乙公司", "", "乙", "010-2"],
        ["丙公司", "丙", "丙", "010-3"],
    ]
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row):
            if value != "":
                sheet.write(r, c, value)
    book.save("fixtures/customers.xls")

# Older workbooks keep their texts as 8-bit strings in the code page their
# CODEPAGE record names. xlwt writes only Unicode BIFF8, so these are built
# record by record: BIFF5 (Excel 95, stream "Book") in GBK and Big5, and a
# BIFF8 whose writer declared code page 936 and put GBK bytes into its
# 8-bit ("compressed") strings, as some Chinese tools did.
def record(rid, data=b""):
    return struct.pack("<HH", rid, len(data)) + data

def legacy_stream(version, codepage, charset, sheet_name, rows):
    def text(value):
        data = value.encode(charset)
        if version == 5:
            return struct.pack("<H", len(data)) + data
        return struct.pack("<HB", len(data), 0) + data
    def short_text(value):
        data = value.encode(charset)
        if version == 5:
            return struct.pack("<B", len(data)) + data
        return struct.pack("<BB", len(data), 0) + data
    def bof(kind):
        if version == 5:
            return record(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 0x07CC))
        return record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 0))
    font = record(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0x86, 0) + short_text("Arial"))
    xfs = b""
    for i in range(16):
        kind = 0xFFF5 if i < 15 else 0x0001  # fifteen style records, one cell record
        if version == 5:
            xfs += record(0x00E0, struct.pack("<HHHHHHHH", 0, 0, kind, 0x20, 0x20C0, 0, 0, 0))
        else:
            xfs += record(0x00E0, struct.pack("<HHHBBBBIIH", 0, 0, kind, 0x20, 0, 0, 0, 0, 0, 0x20C0))
    head = bof(0x0005) + record(0x0042, struct.pack("<H", codepage)) + record(0x0022, struct.pack("<H", 0)) \
        + font * 5 + xfs
    width = max(len(row) for row in rows)
    if version == 5:
        dimensions = struct.pack("<HHHHH", 0, len(rows), 0, width, 0)
    else:
        dimensions = struct.pack("<IIHHH", 0, len(rows), 0, width, 0)
    sheet = bof(0x0010) + record(0x0200, dimensions)
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, str):
                sheet += record(0x0204, struct.pack("<HHH", r, c, 15) + text(value))
            else:
                sheet += record(0x0203, struct.pack("<HHHd", r, c, 15, float(value)))
    sheet += record(0x000A)
    boundsheet = lambda offset: record(0x0085, struct.pack("<IBB", offset, 0, 0) + short_text(sheet_name))
    offset = len(head) + len(boundsheet(0)) + len(record(0x000A))
    return head + boundsheet(offset) + record(0x000A) + sheet

def save_legacy(path, stream, stream_name):
    XlsDoc().save(path, stream)
    if stream_name == "Workbook":
        return
    # Excel 95 names its stream "Book": rename the directory entry.
    data = bytearray(open(path, "rb").read())
    old = "Workbook\0".encode("utf-16-le")
    at = data.find(old)
    new = (stream_name + "\0").encode("utf-16-le")
    data[at:at + 64] = (new + bytes(64))[:64]
    data[at + 64:at + 66] = struct.pack("<H", len(new))
    open(path, "wb").write(data)

def legacy():
    rows = [["人员姓名", "部门名称", "联系电话"],
            ["张小明", "研发部", 13800000001],
            ["欧阳锋", "销售部", 13800000002]]
    save_legacy("fixtures/biff5-gbk.xls", legacy_stream(5, 936, "gbk", "员工", rows), "Book")
    save_legacy("fixtures/biff8-cp936-8bit.xls", legacy_stream(8, 936, "gbk", "员工", rows), "Workbook")
    big5 = [["人員姓名", "部門名稱", "聯繫電話"],
            ["張小明", "研發部", 13800000001],
            ["歐陽鋒", "銷售部", 13800000002]]
    save_legacy("fixtures/biff5-big5.xls", legacy_stream(5, 950, "big5", "員工", big5), "Book")

def latin():
    # xlwt keeps texts without characters above U+00FF in 8-bit strings too.
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    sheet.write(0, 0, "Café")
    sheet.write(1, 0, "Crème brûlée")
    book.save("fixtures/latin.xls")

employees()
customers()
legacy()
latin()
