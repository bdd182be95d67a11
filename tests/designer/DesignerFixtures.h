#pragma once

#include "designer/DesignDocument.h"
#include "report/ReportIo.h"

#include <QBuffer>
#include <QFile>

/// Small templates and helpers the designer's tests share.
namespace fixtures {

/// A title band (top 20, 100 high) with two memos and a line, a master data
/// band (top 140, 30 high) with one memo bound to d, a page footer, and one
/// memo placed on the page itself.
inline const char* const DesignTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="5.6.18">
  <Datasets><item DataSet="frxDsSetting" DataSetName="s"/><item DataSet="frxDsData" DataSetName="d"/></Datasets>
  <TfrxReportPage Name="Page1" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Top="20" Height="100" Width="718.1107">
      <TfrxMemoView Name="Memo1" Left="10" Top="10" Width="100" Height="20" Text="收据"/>
      <TfrxMemoView Name="Memo2" Left="50" Top="40" Width="80" Height="30" Text="[s.&#34;Title&#34;]"/>
      <TfrxLineView Name="Line1" Left="0" Top="90" Width="300" Height="0" Frame.Typ="4"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Top="140" Height="30" Width="718.1107" DataSet="frxDsData" DataSetName="d">
      <TfrxMemoView Name="Memo3" Left="5" Top="5" Width="120" Height="20" DataSet="frxDsData" DataSetName="d" DataField="Name" Text="[d.&#34;Name&#34;]"/>
    </TfrxMasterData>
    <TfrxPageFooter Name="PageFooter1" Top="200" Height="30" Width="718.1107"/>
    <TfrxMemoView Name="Memo4" Left="600" Top="0" Width="100" Height="20" Text="页面上"/>
  </TfrxReportPage>
</TfrxReport>)";

inline report::ReportTemplate parseTemplate(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    report::ReportTemplate t;
    QString errors;
    if (!report::load(&buffer, &t, &errors))
        qWarning("template not read: %s", qPrintable(errors));
    return t;
}

inline bool readTemplateFile(const QString& path, report::ReportTemplate* t, QString* errors)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *errors = f.errorString();
        return false;
    }
    return report::load(&f, t, errors);
}

} // namespace fixtures
