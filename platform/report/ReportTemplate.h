#pragma once
// The stored form of a band report (a report template): a text of nested objects, one property a
// line, that a layout row of the database keeps and the designer edits. Lengths are millimetres;
// texts are quoted with '' for a quote. Data come from pipelines named in the text
// ("RBpp_NotaFiscal"), which the program that prints hands over by name.
//
//     object TReport Nota
//       DataPipeline = 'RBpp_NotaFiscal'
//       PaperWidth = 180
//       PaperHeight = 180
//       object TBand Detail
//         Height = 170
//         object TDBText Numero
//           Left = 150
//           Top = 8
//           DataField = 'NUMERO_DOCUMENTO'
//           Font = 'Courier New' 10 Bold
//         end
//         object TSubReport Itens
//           DataPipeline = 'RBpp_ItemNota'
//           object TBand Detail
//             ...
//           end
//         end
//       end
//     end
#include "core/Exceptions.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QString>

namespace rpt {

// A template the engine cannot read: its text names the line and what is wrong there.
class ETemplateError : public core::Exception {
public:
    using core::Exception::Exception;
    const char* className() const override { return "ETemplateError"; }
};

using TPipelines = QHash<QString, db::TDataSet*>;

// Replaces the report's bands with the template's; raises ETemplateError (the report then has no
// bands) for a text it cannot read or a pipeline not handed over.
void LoadTemplate(TReport& report, const QString& text, const TPipelines& pipelines);
// The template of the report; `pipelines` names the data sets it prints.
QString SaveTemplate(const TReport& report, const TPipelines& pipelines);

} // namespace rpt
