/*
 * Edits one observation text and writes it to each selected document. The text comes from the
 * current record of one query, while the keys to update come from a second one. The document type
 * of the first query picks both the update statement and the key field read from the second, so
 * the two queries must describe the same kind of document. All updates share one transaction.
 */
#include "edoc/dialogs/U_eDocObservacao.h"

#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

// Both queries belong to the caller and must remain valid while the dialog is open. `observacoes`
// also supplies the database on which the transaction runs.
TF_eDocObservacao::TF_eDocObservacao(core::TComponent* owner, db::TQuery* observacoes, db::TQuery* selecao,
                                     bool somenteLeitura)
    : TF_Single_Form5(owner), observacoes_(observacoes), selecao_(selecao), somenteLeitura_(somenteLeitura)
{
    SetName(QStringLiteral("F_eDocObservacao"));
    SetCaption(QStringLiteral("Observações"));
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(320);
    B_Grava = CriaBotao(this, ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                        QStringLiteral("Grava as observações"), 65, 26);
    B_Grava->OnClick = ui::Method(this, &TF_eDocObservacao::B_GravaClick);
    auto* grupo = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("GroupBoxObservacoes"));
    grupo->SetCaption(QStringLiteral("Observações"));
    grupo->SetAlign(ui::alClient);
    MemoObservacoes = CriaComponente<ui::TMemo>(this, grupo, QStringLiteral("MemoObservacoes"));
    MemoObservacoes->SetAlign(ui::alClient);
}

// The text is loaded at each showing, so the query must already be positioned on the document. The
// caret goes to the end, so that typing adds to the existing text.
void TF_eDocObservacao::FormShow(core::TObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    MemoObservacoes->SetText(observacoes_->FieldByName(QStringLiteral("OBSERVACOES"))->AsString());
    MemoObservacoes->SetReadOnly(somenteLeitura_);
    MemoObservacoes->SetSelStart(MemoObservacoes->GetText().size());
}

void TF_eDocObservacao::B_GravaClick(core::TObject*)
{
    grava();
    SetModalResult(ui::mrOk);
}

void TF_eDocObservacao::grava()
{
    // The type selects one of four updates: "ne" incoming notes, "ct" CT-e, "mdf" MDF-e and any
    // other value outgoing notes. All four use the parameters :observacoes and :chave, which lets
    // one loop serve them.
    const QString tipo = observacoes_->FieldByName(QStringLiteral("TIPO"))->AsString();
    const bool cte = tipo == u"ct";
    const bool mdfe = tipo == u"mdf";
    QString sql;
    if (tipo == u"ne")
        sql = QStringLiteral("begin update norix_mat.nota_entrada set observacoes_adicionais = :observacoes "
                             "where id_nota_fiscal = :chave; end;");
    else if (cte)
        sql = QStringLiteral("begin update norix_fis.cte set observacoes_gerais = :observacoes where id_cte = :chave; end;");
    else if (mdfe)
        sql = QStringLiteral("begin update norix_fis.mdfe set informacao_complementar = :observacoes "
                             "where id_mdfe = :chave; end;");
    else
        sql = QStringLiteral("begin update norix_mat.nota_saida set observacoes_corpo = :observacoes "
                             "where id_nota_fiscal = :chave; end;");
    // The key field must match the table chosen above; "ne" and the default case share
    // ID_NOTA_FISCAL.
    const QString chave = cte ? QStringLiteral("ID_CTE") : mdfe ? QStringLiteral("ID_MDFE") : QStringLiteral("ID_NOTA_FISCAL");
    selecao_->First();
    // One text is about to replace those of several documents, so the user must confirm, with No
    // as the default button. Both %1 marks are filled by the single arg call.
    if (selecao_->RecordCount() > 1) {
        const QString doc = cte ? QStringLiteral("CTe") : mdfe ? QStringLiteral("MDFe") : QStringLiteral("NFe");
        if (ui::Application->MessageBox(QStringLiteral("Atenção! Existe mais de uma %1 selecionada. Esta observação será "
                                                       "aplicada em todas %1´s selecionadas.\rCofirma a operação?")
                                            .arg(doc),
                                        QStringLiteral("Atenção"), ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2)
            != ui::IDYES)
            return;
    }
    db::TDatabase* banco = observacoes_->Database();
    const bool propria = !banco->InTransaction();
    if (propria)
        banco->StartTransaction();
    // If the third of five updates fails, the first two are rolled back as well, so the selection
    // is never left half written.
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GravaObservacoes"), sql));
        // The parameters are bound again for each document; only the key changes between rounds.
        for (selecao_->First(); !selecao_->Eof(); selecao_->Next()) {
            q->ParamByName(QStringLiteral("observacoes"))->SetValue(MemoObservacoes->GetText());
            q->ParamByName(QStringLiteral("chave"))->SetValue(selecao_->FieldByName(chave)->Value());
            q->ExecSQL();
        }
        banco->Commit();
    } catch (const std::exception& e) {
        if (banco->InTransaction())
            banco->Rollback();
        ui::MessageDlg(QStringLiteral("Problemas ao gravar Observações!\r") + QString::fromUtf8(e.what()), ui::mtError,
                       {ui::mbOK});
    }
}
