/*
 * Creates the two bands of a grid listing and fills them column by column; the constructor makes
 * both bands, which CriaRelatorio then needs.
 */
#include "framework/U_Listagem.h"

#include "platform/ui/db/DBGrids.h"

rpt::TBand* CriaBandaCabecalhoColunas(rpt::TReport* report)
{
    auto* band = new rpt::TBand(report, rpt::rbColumnHeader);
    band->SetName(QStringLiteral("ColumnHeaderBand1"));
    band->Height = 20;
    return band;
}

rpt::TBand* CriaBandaDetalhe(rpt::TReport* report)
{
    auto* band = new rpt::TBand(report, rpt::rbDetail);
    band->SetName(QStringLiteral("DetailBand1"));
    band->Height = 17;
    return band;
}

TF_Listagem::TF_Listagem(core::TComponent* owner) : TF_Relatorio_Default(owner)
{
    SetName(QStringLiteral("F_Listagem"));
    ColumnHeaderBand1 = CriaBandaCabecalhoColunas(this);
    DetailBand1 = CriaBandaDetalhe(this);
}

void TF_Listagem::CriaRelatorio(ui::TDBGrid* Grid)
{
    SetDataSet(Grid->DataSet());
    // Without a dataset the bands stay empty and no message is given.
    if (!DataSet())
        return;
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        ui::TColumn* coluna = Grid->Columns()->Items(i);
        // Hidden columns are skipped, so the listing follows what the grid shows.
        if (!coluna->Visible())
            continue;
        // The header label takes the title's alignment and the data field the column's own, so the
        // two may differ.
        AdicionaColuna(ColumnHeaderBand1, DetailBand1, coluna->Title()->Caption(), coluna->Width(),
                       coluna->FieldName(), AlinhamentoRelatorio(coluna->Title()->Alignment()),
                       AlinhamentoRelatorio(coluna->Alignment()));
    }
}
