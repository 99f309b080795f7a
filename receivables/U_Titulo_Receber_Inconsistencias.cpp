/*
 * Shows the inconsistency messages of one title in a read-only, single-column grid. The
 * constructor wires query to data source to grid but leaves the query closed; FormShow supplies
 * the title key and opens it.
 */
#include "receivables/U_Titulo_Receber_Inconsistencias.h"

#include "framework/Componentes.h"
#include "receivables/U_Titulo_Receber_Novo.h"

TF_Titulo_Receber_Inconsistencias::TF_Titulo_Receber_Inconsistencias(core::TComponent* owner) : TCF_DetailGrid7(owner)
{
    SetName(QStringLiteral("F_Titulo_Receber_Inconsistencias"));
    SetCaption(QStringLiteral("Detalhes Inconsistência"));
    SetClientWidth(640);
    SetClientHeight(300);
    // Nothing here is written: only "Sair" stays.
    B_Novo->SetVisible(false);
    B_Grava->SetVisible(false);
    OnShow = ui::Method(this, &TF_Titulo_Receber_Inconsistencias::FormShow);
    // The ID only sets the row order and is not fetched; a title without recorded rows gives an
    // empty grid.
    Q_Inconsistencia = CriaQuery(this, QStringLiteral("Q_Inconsistencia"), QStringLiteral(R"(SELECT I.MENSAGEM
  FROM NORIX_FIN.TITULO_RECEB_INCONSISTENCIA I
 WHERE I.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
 ORDER BY I.ID_TITULO_RECEB_INCONSISTENCIA)"));
    DS_Inconsistencia = CriaFonte(this, QStringLiteral("DS_Inconsistencia"), Q_Inconsistencia);
    grdInconsistencia = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("grdInconsistencia"));
    grdInconsistencia->SetAlign(ui::alClient);
    grdInconsistencia->SetReadOnly(true);
    grdInconsistencia->SetDataSource(DS_Inconsistencia);
    CriaColuna(grdInconsistencia, QStringLiteral("MENSAGEM"), QStringLiteral("Inconsistência"), 620);
}

void TF_Titulo_Receber_Inconsistencias::FormShow(core::TObject* Sender)
{
    TCF_DetailGrid7::FormShow(Sender);
    // Closed first so that a repeat show runs the query again with the new key instead of keeping
    // the previous title's rows.
    Q_Inconsistencia->Close();
    // The key comes from the current row of the other form's query, so that form must exist and be
    // positioned on the title before this one is shown.
    Q_Inconsistencia->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))
        ->SetAsFloat(F_Titulo_Receber_Novo->Q_Titulo_Receber->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat());
    Q_Inconsistencia->Open();
}
