// The action buttons as the CT-e ticked in the trip or stand-alone CT-e grid allow: an electronic
// CT-e takes every operation, a paper one ("CT") only printing, any other none; a CT-e issued
// outside the system may always be cancelled.
#include "edoc/U_eDoc.h"

#include "globals/U_NORIX.h"

void TF_eDoc::ligaSelecaoCTe()
{
    cxGridDBTViagem->GetColumnByFieldName(QStringLiteral("SEL"))->CheckBoxProperties()->OnEditValueChanged =
        [this](ui::TcxGridColumn*) { cxGridDBTViagemSelPropertiesEditValueChanged(cxGridDBTViagem); };
    cxGridDBTCTeAvulso->GetColumnByFieldName(QStringLiteral("SEL"))->CheckBoxProperties()->OnEditValueChanged =
        [this](ui::TcxGridColumn*) { cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(cxGridDBTCTeAvulso); };
}

void TF_eDoc::cxGridDBTViagemSelPropertiesEditValueChanged(core::TObject*)
{
    habilitaOperacoesEspecieCTe(cxGridDBTViagem);
}

void TF_eDoc::cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(core::TObject*)
{
    habilitaOperacoesEspecieCTe(cxGridDBTCTeAvulso);
}

void TF_eDoc::habilitaOperacoesEspecieCTe(ui::TcxGridDBTableView* visao)
{
    U_NORIX::LimpaClausulaIn(1);
    marcaSelecionados(visao, QStringLiteral("ID_CTE"));
    db::TQuery* selecao = abrirCTeSelecionado();
    selecao->Last();
    const QString especie = selecao->IsEmpty() ? QString() : selecao->FieldByName(QStringLiteral("ESPECIE"))->AsString().trimmed().toUpper();
    if (especie == u"CTE") {
        habilitarOperacoes(true, true);
    } else if (especie == u"CT") {
        for (ui::TButton* b : {btnEnvia, btnResolve, btnCancela, btnEncerra, btnReenvia, btnExporta, btnInutiliza,
                               btnDocumentos, BtnCertificados})
            b->SetEnabled(false);
        for (ui::TButton* b : {btnImprime, btnPreview})
            b->SetEnabled(b->OnClick != nullptr);
        btnTermoCompromisso->SetVisible(false);
    } else {
        habilitarOperacoes(false);
    }
    if (!selecao->IsEmpty() && selecao->FieldByName(QStringLiteral("DOCUMENTO_EMITIDO_FORA_SISTEMA"))->AsInteger() == 1)
        btnCancela->SetEnabled(btnCancela->OnClick != nullptr);
}
