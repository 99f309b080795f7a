#pragma once
// Feeds one stored report template (a layout row's text, as a user's designer wrote it) to the
// template reader, with the pipelines a print hands over; a text it reads is written and read
// again to the same text.
#include "platform/report/ReportTemplate.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void reportTemplate(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    rpt::TReport report(nullptr);
    const rpt::TPipelines pipelines{{QStringLiteral("RBpp_NotaFiscal"), nullptr}, {QStringLiteral("RBpp_ItemNota"), nullptr}};
    try {
        rpt::LoadTemplate(report, texto, pipelines);
    } catch (const rpt::ETemplateError& e) {
        if (e.message().isEmpty() || !report.Bands().empty())
            __builtin_trap();
        return;
    }
    const QString escrito = rpt::SaveTemplate(report, pipelines);
    rpt::TReport relido(nullptr);
    relido.SetName(report.Name());
    rpt::LoadTemplate(relido, escrito, pipelines);
    if (rpt::SaveTemplate(relido, pipelines) != escrito)
        __builtin_trap();
}

} // namespace fuzz
