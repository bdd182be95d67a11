// libFuzzer target for the .fr3 reader: any bytes must give a template or a
// message, never a crash, a hang or runaway memory; what is read must survive
// writing and reading again: read back and written once more, it gives the
// same text. (Numbers are written to fifteen significant digits, so the
// first reading may hold more than the text keeps.)
#include "report/ReportIo.h"

#include <QBuffer>

#include <cstdlib>

namespace {

QByteArray saved(const report::ReportTemplate& model)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString errors;
    if (!report::save(&out, model, &errors))
        std::abort();
    return out.data();
}

bool loaded(const QByteArray& bytes, report::ReportTemplate* model)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QString errors;
    return report::load(&in, model, &errors);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer in;
    in.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    in.open(QIODevice::ReadOnly);
    report::ReportTemplate first;
    QString errors;
    if (!report::load(&in, &first, &errors))
        return 0;
    const QByteArray written = saved(first);
    report::ReportTemplate second;
    if (!loaded(written, &second) || saved(second) != written)
        std::abort();
    return 0;
}
