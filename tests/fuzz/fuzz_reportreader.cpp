// libFuzzer target for the .fr3 reader: any bytes must give a template or a
// message, never a crash, a hang or runaway memory; what is read must survive
// writing and reading again unchanged.
#include "report/ReportIo.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer in;
    in.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    in.open(QIODevice::ReadOnly);
    report::ReportTemplate first;
    QString errors;
    if (!report::load(&in, &first, &errors))
        return 0;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!report::save(&out, first, &errors))
        std::abort();
    out.close();
    out.open(QIODevice::ReadOnly);
    report::ReportTemplate second;
    if (!report::load(&out, &second, &errors) || !(first == second))
        std::abort();
    return 0;
}
