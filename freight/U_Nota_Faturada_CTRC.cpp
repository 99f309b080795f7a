/*
 * Offers two ways on from the invoices selected in a load: the second option passes the selection
 * and the load's context to TF_GerarFrete, while the first opens the bill list narrowed to the
 * load. The list's company and period are preset from a query on the load's bills, so the user
 * does not have to set them.
 */
#include "freight/U_Nota_Faturada_CTRC.h"

#include "framework/Componentes.h"
#include "freight/U_Fretes_CTRC.h"
#include "freight/U_GerarFrete.h"
#include "globals/U_NORIX.h"

// The query and the context are kept by pointer and reference, so both must outlive this form; the
// bookmarks are its own copy.
TF_Nota_Faturada_CTRC::TF_Nota_Faturada_CTRC(core::TComponent* owner, db::TQuery* Q_Nota_Fiscal,
                                             std::vector<db::TBookmark> selecionadas, const TContextoRomaneio& contexto)
    : TFilter5(owner), notas_(Q_Nota_Fiscal), selecionadas_(std::move(selecionadas)), contexto_(contexto)
{
    SetName(QStringLiteral("F_Nota_Faturada_CTRC"));
    SetCaption(QStringLiteral("Opções"));
    SetClientWidth(260);
    SetClientHeight(130);
    RadioGroup1 = CriaComponente<ui::TRadioGroup>(this, this, QStringLiteral("RadioGroup1"));
    RadioGroup1->SetBounds(8, 44, 244, 76);
    RadioGroup1->Items()->Add(QStringLiteral("Editar CTRC"));
    RadioGroup1->Items()->Add(QStringLiteral("Gerar CTRC"));
    RadioGroup1->SetItemIndex(0);
}

void TF_Nota_Faturada_CTRC::SpeedButton2Click(core::TObject* Sender)
{
    TFilter5::SpeedButton2Click(Sender);
    if (RadioGroup1->ItemIndex() == 1) {
        core::Owned<TF_GerarFrete> gerar(core::Create<TF_GerarFrete>(nullptr, notas_, selecionadas_, contexto_));
        gerar->ShowModal();
    } else {
        EditarFretes();
    }
}

void TF_Nota_Faturada_CTRC::EditarFretes()
{
    // A bill belongs to the load either directly or through one of the load's invoices. The sort
    // puts the oldest bill first, and only that row is used, for the company and the start of the
    // period.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Fretes_Romaneio"), QStringLiteral(
        R"(SELECT F.ID_FRETE_CTRC, F.SITUACAO, F.NUMERO_CTRC, F.CODIGO_EMPRESA, F.DATA_EMISSAO, F.DATA_FECHAMENTO_FRETE
  FROM NORIX_PEC.FRETE_CTRC F
  LEFT JOIN NORIX_VEN.VIAGEM_TRANSPORTADORA V ON V.ID_VIAGEM_TRANSPORTADORA = F.ID_VIAGEM_TRANSPORTADORA
 WHERE F.SEQUENCIAL_NOTA_SAIDA IN (SELECT N.SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA N
                                    WHERE N.SEQUENCIAL_ROMANEIO = :romaneio)
    OR F.SEQUENCIAL_ROMANEIO = :romaneio
 ORDER BY F.DATA_EMISSAO, F.NUMERO_CTRC)")));
    q->ParamByName(QStringLiteral("romaneio"))->SetValue(contexto_.SequencialRomaneio());
    q->Open();
    core::Owned<TF_Fretes_CTRC> lista(core::Create<TF_Fretes_CTRC>(this));
    lista->editar_frete = true;
    lista->RestringeRomaneio(contexto_.SequencialRomaneio());
    lista->Q_Empresa->Open();
    // With no bill found, the company key is 0 and the period is today alone.
    lista->DBLookupComboBox1->SetKeyValue(q->IsEmpty() ? QVariant(0) : q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    lista->AdrockDateTimeEdit1->SetDate(q->IsEmpty() ? U_NORIX::DataHoraServidor().dateOnly()
                                                     : q->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime());
    lista->AdrockDateTimeEdit2->SetDate(U_NORIX::DataHoraServidor().dateOnly());
    for (ui::TCheckBox* c : {lista->cbPendentes, lista->cbImpressos, lista->cbCancelados})
        c->SetChecked(true);
    lista->ShowModal();
}
