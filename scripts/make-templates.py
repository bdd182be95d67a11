#!/usr/bin/env python3
"""Writes the receipt templates the program ships (Data/Template/*.fr3) and the
register of receipt numbers (Data/Report/收据号登记.fr3).

Run it after changing a layout here; the .fr3 files are the report format
the program reads, so they can also be edited by hand or in a designer.
Geometry is in pixels at 96 dpi (1 mm = 3.77953 px), as in .fr3 files.
"""
import os
from xml.sax.saxutils import quoteattr

MM = 3.77953


def px(mm):
    return round(mm * MM, 4)


class Writer:
    def __init__(self):
        self.lines = []
        self.count = {}

    def name(self, prefix):
        self.count[prefix] = self.count.get(prefix, 0) + 1
        return "%s%d" % (prefix, self.count[prefix])

    def open(self, tag, depth, **attrs):
        self.lines.append("  " * depth + "<%s%s>" % (tag, attrs_text(attrs)))

    def close(self, tag, depth):
        self.lines.append("  " * depth + "</%s>" % tag)

    def leaf(self, tag, depth, **attrs):
        self.lines.append("  " * depth + "<%s%s/>" % (tag, attrs_text(attrs)))


def attrs_text(attrs):
    out = ""
    for key, value in attrs.items():
        key = key.replace("__", ".")
        if isinstance(value, float):
            value = ("%.4f" % value).rstrip("0").rstrip(".")
        out += " %s=%s" % (key, quoteattr(str(value), {"\n": "&#13;&#10;", '"': "&#34;"}))
    return out


def memo(w, depth, left, top, width, height, text, size=-13, bold=False, color=0, halign="haLeft",
         valign="vaCenter", frame=0, fmt=None, rotation=None, font="宋体", wrap=False, fill=None, name=None):
    # Marks added later carry names of their own, so the numbered names of
    # the other objects stay what templates edited from them expect.
    attrs = dict(Name=name or w.name("Memo"), Left=px(left), Top=px(top), Width=px(width), Height=px(height))
    attrs["Font.Charset"] = 134
    attrs["Font.Color"] = color
    attrs["Font.Height"] = size
    attrs["Font.Name"] = font
    attrs["Font.Style"] = 1 if bold else 0
    if frame:
        attrs["Frame.Typ"] = frame
    if fill is not None:
        attrs["Fill.BackColor"] = fill
    if halign != "haLeft":
        attrs["HAlign"] = halign
    if valign != "vaTop":
        attrs["VAlign"] = valign
    attrs["ParentFont"] = "False"
    if not wrap:
        attrs["WordWrap"] = "False"
    if rotation:
        attrs["Rotation"] = rotation
    if fmt:
        attrs["DisplayFormat.FormatStr"] = fmt
        attrs["DisplayFormat.Kind"] = "fkNumeric"
        attrs["HideZeros"] = "True"
    attrs["Text"] = text
    w.leaf("TfrxMemoView", depth, **attrs)


def picture(w, depth, left, top, width, height, field):
    w.leaf("TfrxPictureView", depth, Name=w.name("Picture"), Left=px(left), Top=px(top), Width=px(width),
           Height=px(height), Center="True", DataSet="frxDsSetting", DataSetName="s", DataField=field,
           KeepAspectRatio="True", Stretched="True")


def line(w, depth, left, top, width, height=0.0, color=0, width_px=1, style=None):
    attrs = dict(Name=w.name("Line"), Left=px(left), Top=px(top), Width=px(width), Height=px(height))
    attrs["Frame.Typ"] = 4 if height == 0 else 1
    attrs["Frame.Color"] = color
    attrs["Frame.Width"] = width_px
    if style:
        attrs["Frame.Style"] = style
    w.leaf("TfrxLineView", depth, **attrs)


# The report variables the program fills when it prints a receipt: "补打"
# on every print after the first, "作废" on a void receipt ('' otherwise).
RECEIPT_VARIABLES = [("补打", "''"), ("作废", "''")]
RECEIPT_DATASETS = [("frxDsSetting", "s"), ("frxDsData", "d")]


def report(w, page_attrs, body, datasets=RECEIPT_DATASETS, variables=RECEIPT_VARIABLES):
    w.lines.append('<?xml version="1.0" encoding="utf-8"?>')
    w.open("TfrxReport", 0, Version="5.6.18", ScriptLanguage="PascalScript",
           **{"ReportOptions.Name": page_attrs.pop("title"), "ReportOptions.Author": "Tallyquill"})
    w.open("Datasets", 1)
    for component, name in datasets:
        w.leaf("item", 2, DataSet=component, DataSetName=name)
    w.close("Datasets", 1)
    if variables:
        w.open("Variables", 1)
        w.leaf("item", 2, Name=" 收据")
        for name, value in variables:
            w.leaf("item", 2, Name=name, Value=value)
        w.close("Variables", 1)
    w.open("TfrxReportPage", 1, Name="Page1", **page_attrs)
    body(w)
    w.close("TfrxReportPage", 1)
    w.close("TfrxReport", 0)
    return "\n".join(w.lines) + "\n"


RED = 255        # $000000FF
VOID_RED = 8421631  # $008080FF, a light red that leaves the print beneath readable
GREY = 8421504   # $00808080
LIGHT = 15790320


def a4(w):
    void_mark(w, 25, 0, 150, 135, -160, 30)
    page_w = 200.0  # 210 mm less 5 mm margins
    table_w = 190.0
    d = 2
    # Title block: logo, title, number and date, the student.
    w.open("TfrxReportTitle", d, Name="ReportTitle1", Top=px(0), Height=px(56), Width=px(page_w))
    picture(w, d + 1, 0, 0, 30, 20, "Logo")
    memo(w, d + 1, 32, 2, 126, 12, '[s."Title"]', size=-29, bold=True, halign="haCenter")
    line(w, d + 1, 60, 16, 70, color=0, width_px=2)
    line(w, d + 1, 60, 17.2, 70, color=0, width_px=1)
    memo(w, d + 1, 146, 2, 54, 7, 'NO.[d."mReceiptNo"]', size=-17, bold=True, color=RED, halign="haRight")
    memo(w, d + 1, 140, 10, 60, 6,
         '[Copy(<d."ReceiptDate">,1,4)] 年 [Copy(<d."ReceiptDate">,6,2)] 月 [Copy(<d."ReceiptDate">,9,2)] 日',
         size=-14, halign="haRight")
    # A second and later print says so on the number's line, just before it
    # (clear of the date below and of the label along the right edge).
    memo(w, d + 1, 128, 2, 18, 7, '[补打]', size=-17, bold=True, color=RED, halign="haRight",
         name="ReprintMark")
    rows = [
        [("学校", 'd."School"', 55), ("班级", 'd."Grade"', 45), ("姓名", 'd."StudentName"', 40),
         ("电话", 'd."StudentPhone"', 50)],
        [("上课内容", 'd."Major"', 55), ("上课老师", 'd."Teacher"', 45), ("上课时间", 'd."Classtime"', 40),
         ("上课地点", 'd."Classroom"', 50)],
    ]
    top = 26.0
    for row in rows:
        left = 0.0
        for caption, field, width in row:
            label = 11 if len(caption) == 2 else 17
            memo(w, d + 1, left, top, label, 8, caption + "：", size=-13, bold=True, frame=15, fill=LIGHT)
            memo(w, d + 1, left + label, top, width - label, 8, "[%s]" % field, size=-13, frame=15)
            left += width
        top += 8
    memo(w, d + 1, 0, 44, 60, 8, '身份证号：[d."IDCard"]', size=-12, color=GREY)
    memo(w, d + 1, 60, 44, 130, 8, '住址：[d."Address"]', size=-12, color=GREY)
    # The side label, printed upright along the right edge.
    memo(w, d + 1, 192, 20, 8, 36, '[s."Label"]', size=-12, halign="haCenter", rotation=270, wrap=True)
    w.close("TfrxReportTitle", d)

    columns = [("序号", 12, '[Line#]', "haCenter", None), ("名  称  及  规  格", 58, '[d."Name"]', "haLeft", None),
               ("单位", 16, '[d."ProUnit"]', "haCenter", None), ("数量", 18, '[d."Num"]', "haRight", None),
               ("单  价", 24, '[d."Price"]', "haRight", "%2.2n"), ("小    计", 28, '[d."SubTotal"]', "haRight", "%2.2n"),
               ("备   注", 34, '[d."dRemark"]', "haLeft", None)]
    w.open("TfrxHeader", d, Name="Header1", Top=px(60), Height=px(8), Width=px(page_w))
    left = 0.0
    for caption, width, _, _, _ in columns:
        memo(w, d + 1, left, 0, width, 8, caption, size=-13, bold=True, halign="haCenter", frame=15, fill=LIGHT)
        left += width
    w.close("TfrxHeader", d)

    w.open("TfrxMasterData", d, Name="MasterData1", Top=px(72), Height=px(7.5), Width=px(page_w),
           DataSet="frxDsData", DataSetName="d", RowCount=0)
    left = 0.0
    for _, width, text, align, fmt in columns:
        memo(w, d + 1, left, 0, width, 7.5, text, size=-13, halign=align, frame=15, fmt=fmt)
        left += width
    w.close("TfrxMasterData", d)

    w.open("TfrxFooter", d, Name="Footer1", Top=px(84), Height=px(52), Width=px(page_w))
    memo(w, d + 1, 0, 0, 40, 9, "合计人民币（大写）:", size=-14, bold=True, frame=13, fill=LIGHT)
    memo(w, d + 1, 40, 0, 102, 9, '[d."TotalBig"]', size=-15, bold=True, frame=4 | 8)
    memo(w, d + 1, 142, 0, 48, 9, '￥[d."Total" #n%2,2n]', size=-15, bold=True, halign="haRight", frame=14)
    staff = [("付款方式：", 'd."Paytype"'), ("会计：", 'd."Accountant"'), ("复核：", 'd."Recheck"'),
             ("出纳：", 'd."Cashier"')]
    left = 0.0
    for caption, field in staff:
        memo(w, d + 1, left, 11, 47.5, 7, caption + "[%s]" % field, size=-13)
        left += 47.5
    memo(w, d + 1, 0, 21, 160, 26, '[s."Remark"]', size=-12, color=GREY, valign="vaTop", wrap=True)
    picture(w, d + 1, 164, 19, 26, 26, "QRCode")
    w.close("TfrxFooter", d)


def void_mark(w, left, top, width, height, size, rotation):
    """A void receipt prints "作废" large and slanted across the page."""
    memo(w, 2, left, top, width, height, '[作废]', size=size, bold=True, color=VOID_RED, halign="haCenter",
         rotation=rotation, name="VoidMark")


def boxed(w):
    """Three-part continuous form, 241 x 93.1 mm: one figure per printed box."""
    void_mark(w, 50, 4, 130, 80, -110, 20)
    d = 2
    page_w = 233.0
    w.open("TfrxReportTitle", d, Name="ReportTitle1", Top=px(0), Height=px(24), Width=px(page_w))
    memo(w, d + 1, 0, 0, 180, 9, '[s."Title"]', size=-24, bold=True, halign="haCenter")
    memo(w, d + 1, 180, 0, 53, 6, 'NO.[d."mReceiptNo"]', size=-15, bold=True, color=RED, halign="haRight")
    memo(w, d + 1, 148, 0, 30, 9, '[补打]', size=-18, bold=True, color=RED, halign="haRight",
         name="ReprintMark")
    memo(w, d + 1, 180, 6, 53, 5,
         '[Copy(<d."ReceiptDate">,1,4)] 年 [Copy(<d."ReceiptDate">,6,2)] 月 [Copy(<d."ReceiptDate">,9,2)] 日',
         size=-12, halign="haRight")
    memo(w, d + 1, 0, 12, 80, 6, '交款单位（人）：[d."School"] [d."Grade"] [d."StudentName"]', size=-13)
    memo(w, d + 1, 80, 12, 60, 6, '上课内容：[d."Major"]', size=-13)
    memo(w, d + 1, 140, 12, 93, 6, '付款方式：[d."Paytype"]', size=-13)
    # Heading row of the boxed table.
    memo(w, d + 1, 0, 18, 70, 6, "收 费 项 目", size=-13, bold=True, halign="haCenter", frame=15)
    memo(w, d + 1, 70, 18, 16, 6, "单位", size=-13, bold=True, halign="haCenter", frame=15)
    memo(w, d + 1, 86, 18, 18, 6, "数量", size=-13, bold=True, halign="haCenter", frame=15)
    memo(w, d + 1, 104, 18, 24, 6, "单价", size=-13, bold=True, halign="haCenter", frame=15)
    for i, unit in enumerate(["佰", "拾", "万", "仟", "佰", "拾", "元", "角", "分"]):
        memo(w, d + 1, 128 + i * 6, 18, 6, 6, unit, size=-10, halign="haCenter", frame=15)
    memo(w, d + 1, 182, 18, 51, 6, "备  注", size=-13, bold=True, halign="haCenter", frame=15)
    w.close("TfrxReportTitle", d)

    w.open("TfrxMasterData", d, Name="MasterData1", Top=px(28), Height=px(6), Width=px(page_w),
           DataSet="frxDsData", DataSetName="d", RowCount=0)
    memo(w, d + 1, 0, 0, 70, 6, '[d."Name"]', size=-13, frame=15)
    memo(w, d + 1, 70, 0, 16, 6, '[d."ProUnit"]', size=-13, halign="haCenter", frame=15)
    memo(w, d + 1, 86, 0, 18, 6, '[d."Num"]', size=-13, halign="haRight", frame=15)
    memo(w, d + 1, 104, 0, 24, 6, '[d."Price"]', size=-13, halign="haRight", frame=15, fmt="%2.2n")
    # SubTotal9 … SubTotal1: one figure per box, from millions down to fen
    # (the box left of the first figure holds "￥").
    for i in range(9):
        memo(w, d + 1, 128 + i * 6, 0, 6, 6, '[d."SubTotal%d"]' % (9 - i), size=-13, halign="haCenter", frame=15)
    memo(w, d + 1, 182, 0, 51, 6, '[d."dRemark"]', size=-12, frame=15)
    w.close("TfrxMasterData", d)

    w.open("TfrxFooter", d, Name="Footer1", Top=px(38), Height=px(20), Width=px(page_w))
    memo(w, d + 1, 0, 0, 24, 7, "合计（大写）", size=-13, bold=True, halign="haCenter", frame=15)
    # The capitals, one per box: TotalBig9 … TotalBig1 with their units.
    units = ["佰", "拾", "万", "仟", "佰", "拾", "元", "角", "分"]  # as printed on receipt forms
    for i, unit in enumerate(units):
        memo(w, d + 1, 24 + i * 11, 0, 7, 7, '[d."TotalBig%d"]' % (9 - i), size=-14, bold=True, halign="haCenter",
             frame=1 | 4 | 8)
        memo(w, d + 1, 31 + i * 11, 0, 4, 7, unit, size=-10, color=GREY, halign="haCenter", frame=2 | 4 | 8)
    memo(w, d + 1, 123, 0, 110, 7, '￥[d."Total" #n%2,2n]', size=-15, bold=True, halign="haRight", frame=15)
    memo(w, d + 1, 0, 9, 58, 6, '会计：[d."Accountant"]', size=-13)
    memo(w, d + 1, 58, 9, 58, 6, '复核：[d."Recheck"]', size=-13)
    memo(w, d + 1, 116, 9, 58, 6, '出纳：[d."Cashier"]', size=-13)
    memo(w, d + 1, 174, 9, 59, 6, '制单：[d."Creater"]', size=-13)
    memo(w, d + 1, 0, 15, 233, 5, '[s."Remark"]', size=-11, color=GREY)
    w.close("TfrxFooter", d)


def register(w):
    """The register of receipt numbers: one line per prefix and day."""
    d = 2
    page_w = 190.0
    w.open("TfrxReportTitle", d, Name="ReportTitle1", Top=px(0), Height=px(22), Width=px(page_w))
    memo(w, d + 1, 0, 0, page_w, 10, '[h."Title"]', size=-27, bold=True, halign="haCenter")
    memo(w, d + 1, 0, 11, 120, 6, '期间：[h."Period"]', size=-14)
    memo(w, d + 1, 120, 11, 70, 6, '打印时间：[h."Printed"]', size=-13, color=GREY, halign="haRight")
    w.close("TfrxReportTitle", d)
    w.open("TfrxHeader", d, Name="Header1", Top=px(26), Height=px(7), Width=px(page_w))
    memo(w, d + 1, 0, 0, 26, 7, "日期", size=-13, bold=True, halign="haCenter", frame=15, fill=LIGHT)
    memo(w, d + 1, 26, 0, 164, 7, "号段及开具情况", size=-13, bold=True, halign="haCenter", frame=15, fill=LIGHT)
    w.close("TfrxHeader", d)
    w.open("TfrxMasterData", d, Name="MasterData1", Top=px(37), Height=px(6.5), Width=px(page_w),
           DataSet="frxDsRanges", DataSetName="r", RowCount=0, Stretched="True")
    # Both cells grow to the height of a range's text when it takes two lines.
    for left, width, text, align in ((0, 26, '[r."Day"]', "haCenter"), (26, 164, '[r."Text"]', "haLeft")):
        w.leaf("TfrxMemoView", d + 1, Name=w.name("Memo"), Left=px(left), Top=px(0), Width=px(width),
               Height=px(6.5), StretchMode="smMaxHeight",
               **{"Font.Charset": 134, "Font.Color": 0, "Font.Height": -13, "Font.Name": "宋体", "Font.Style": 0,
                  "Frame.Typ": 15}, HAlign=align, VAlign="vaCenter", ParentFont="False", Text=text)
    w.close("TfrxMasterData", d)
    w.open("TfrxFooter", d, Name="Footer1", Top=px(47), Height=px(9), Width=px(page_w))
    memo(w, d + 1, 0, 1, page_w, 7, '合计：[h."Totals"]', size=-14, bold=True)
    w.close("TfrxFooter", d)
    w.open("TfrxHeader", d, Name="Header2", Top=px(60), Height=px(14), Width=px(page_w))
    memo(w, d + 1, 0, 0, page_w, 7, "方案外号码（不属于编号方案，如手工录入的号码）", size=-14, bold=True)
    for left, width, caption in ((0, 50, "收据编号"), (50, 20, "状态"), (70, 45, "开据日期"), (115, 40, "学生姓名"),
                                 (155, 35, "合计金额")):
        memo(w, d + 1, left, 7, width, 7, caption, size=-13, bold=True, halign="haCenter", frame=15, fill=LIGHT)
    w.close("TfrxHeader", d)
    w.open("TfrxMasterData", d, Name="MasterData2", Top=px(78), Height=px(6.5), Width=px(page_w),
           DataSet="frxDsOutside", DataSetName="o", RowCount=0)
    for left, width, text, align, fmt in ((0, 50, '[o."ReceiptNO"]', "haLeft", None),
                                          (50, 20, '[o."State"]', "haCenter", None),
                                          (70, 45, '[o."ReceiptDate"]', "haCenter", None),
                                          (115, 40, '[o."StudentName"]', "haLeft", None),
                                          (155, 35, '[o."Total"]', "haRight", "%2.2n")):
        memo(w, d + 1, left, 0, width, 6.5, text, size=-13, halign=align, frame=15, fmt=fmt)
    w.close("TfrxMasterData", d)
    w.open("TfrxPageFooter", d, Name="PageFooter1", Top=px(270), Height=px(7), Width=px(page_w))
    memo(w, d + 1, 0, 0, page_w, 7, '第 [Page#] 页，共 [TotalPages#] 页', size=-12, color=GREY, halign="haCenter")
    w.close("TfrxPageFooter", d)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.join(here, "..", "Data", "Template")
    os.makedirs(folder, exist_ok=True)
    a4_page = dict(title="A4 收据", PaperWidth=210, PaperHeight=297, PaperSize=9, LeftMargin=5, RightMargin=5,
                   TopMargin=5, BottomMargin=5)
    boxed_page = dict(title="三联套打收据", PaperWidth=241, PaperHeight=93.1, PaperSize=256, LeftMargin=4,
                      RightMargin=4, TopMargin=4, BottomMargin=3)
    for file_name, page, body in (("A4收据.fr3", a4_page, a4), ("三联套打.fr3", boxed_page, boxed)):
        with open(os.path.join(folder, file_name), "w", encoding="utf-8", newline="\r\n") as f:
            f.write(report(Writer(), page, body))
    # Reports other than receipts live apart, so they are never offered as
    # a receipt template.
    reports = os.path.join(here, "..", "Data", "Report")
    os.makedirs(reports, exist_ok=True)
    register_page = dict(title="收据号登记", PaperWidth=210, PaperHeight=297, PaperSize=9, LeftMargin=10,
                         RightMargin=10, TopMargin=10, BottomMargin=10)
    with open(os.path.join(reports, "收据号登记.fr3"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(report(Writer(), register_page, register,
                       datasets=[("frxDsHead", "h"), ("frxDsRanges", "r"), ("frxDsOutside", "o")],
                       variables=[]))


if __name__ == "__main__":
    main()
