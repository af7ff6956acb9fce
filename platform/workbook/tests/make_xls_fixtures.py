#!/usr/bin/python3
# Writes the .xls fixtures of the workbook and import tests with Debian's
# python3-xlwt (1.3.0). Run it from this folder; the files are committed.
import datetime
import xlwt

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

employees()
customers()
