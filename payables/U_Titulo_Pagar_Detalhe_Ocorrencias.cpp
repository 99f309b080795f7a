// The occurrences of a payable title: the page "Ocorrências" adds them one at a time through
// TF_Titulo_Pagar_Detalhe_Ocorrencia and deletes them under the user's rights; the title is read
// back from the database after each, since a title-updating occurrence changes it on the server.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "core/Exceptions.h"

using namespace U_NORIX;

namespace {

// Shows the message first and then raises the silent abort, so nothing after the call runs and
// [[noreturn]] lets callers go on as if the check had passed. Called from a BeforePost or
// BeforeDelete handler, it leaves the row unposted or undeleted.
[[noreturn]] void RecusaOcorrencia(const QString& mensagem, ui::TMsgDlgType tipo)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    core::Abort();
}

// Puts the cursor on the occurrence type before a refusal is shown, so the user is back on it once
// the message closes. The window is a global that may be null, and a hidden or disabled edit
// cannot take the focus, so both are tested first.
void FocaTipoOcorrencia()
{
    TF_Titulo_Pagar_Detalhe_Ocorrencia* janela = F_Titulo_Pagar_Detalhe_Ocorrencia;
    if (janela && janela->DBEdit1->CanFocus())
        janela->DBEdit1->SetFocus();
}

} // namespace

QString TF_Titulo_Pagar_Detalhe::MensagemSemPermissaoOcorrencia(const QString& descricao) const
{
    return QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco()
           + QStringLiteral("\", não tem permissão na oocorrencia a pagar: \"") + descricao
           + QStringLiteral("\".  Por favor, verifique!");
}

// The order matters: the title is saved, the occurrence is typed and stored, the title is read
// back and put in edit again, and the list is reopened last. A title with DATA_BAIXA filled skips
// the first step.
void TF_Titulo_Pagar_Detalhe::b_add_ocorrenciaClick(core::TObject*)
{
    // The occurrence belongs to a stored title: an open title being typed is saved first.
    if (Campo("DATA_BAIXA")->IsNull() && Editando())
        GravaTituloCom(nullptr);
    // The window works on this same query, so its insert runs Q_HistoricoOcorrenciaAfterInsert and
    // its post Q_HistoricoOcorrenciaBeforePost.
    F_Titulo_Pagar_Detalhe_Ocorrencia->NovoRegistro(Q_HistoricoOcorrencia);
    RecarregaTitulo();
    if (!Editando())
        Titulo()->Edit();
    // The reopening brings the joined columns, such as DESCRICAO_OCORRENCIA, which the insert does
    // not fill.
    Reabre(Q_HistoricoOcorrencia, "sequencial_titulo_pagar", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
}

// Fills what the user does not type. One server time gives both dates: at 14:35 on the 10th, DATA
// gets the 10th without a time and DATA_CRIACAO the 10th at 14:35. DATA_CRIACAO orders the list
// and decides later which occurrence may be deleted first.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaAfterInsert(db::TDataSet& DataSet)
{
    const core::TDateTime agora = DataHoraServidor();
    DataSet.FieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA"))
        ->SetAsFloat(ProximaSequencia(QStringLiteral("norix_fin.sq_historico_ocorrencia")));
    DataSet.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    DataSet.FieldByName(QStringLiteral("USUARIO"))->SetAsString(UsuarioBanco());
    DataSet.FieldByName(QStringLiteral("DATA"))->SetAsDateTime(agora.dateOnly());
    DataSet.FieldByName(QStringLiteral("DATA_CRIACAO"))->SetAsDateTime(agora);
}

// Existence is checked before permission because an unknown type comes back with permissao 0 and
// an empty description, and would otherwise be refused with the wrong message.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforePost(db::TDataSet& DataSet)
{
    const TTipoOcorrencia tipo = LeTipoOcorrencia(DataSet.FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->Value());
    if (!tipo.existe) {
        FocaTipoOcorrencia();
        RecusaOcorrencia(QStringLiteral("Ocorrência não cadastrada! Por favor, verifique!"), ui::mtError);
    }
    if (tipo.permissao == 0) {
        FocaTipoOcorrencia();
        RecusaOcorrencia(MensagemSemPermissaoOcorrencia(tipo.descricao), ui::mtError);
    }
    // A complement is required whatever the type; a type that takes none still has to carry the
    // "." placeholder to pass.
    if (DataSet.FieldByName(QStringLiteral("COMPLEMENTO"))->AsString().isEmpty()) {
        FocaTipoOcorrencia();
        RecusaOcorrencia(QStringLiteral("Por Favor informe o Complemento!"), ui::mtWarning);
    }
}

void TF_Titulo_Pagar_Detalhe::b_del_ocorrenciaClick(core::TObject*)
{
    db::TQuery* h = Q_HistoricoOcorrencia;
    if (!h->Active() || h->IsEmpty())
        return;
    // MAX without GROUP BY gives one row even when the user has no employee record, and the outer
    // NVL turns that null into 0, which refuses. With two records holding 0 and 1, the result is
    // 1.
    core::Owned<db::TQuery> permissao(CriaQuery(nullptr, QStringLiteral("Q_PermissaoOcorrencia"), QStringLiteral(R"(SELECT /*PRG #4044*/ NVL((SELECT MAX(NVL(F.PERMITE_EXCLUIR_OCORRENCIA, 0)) FROM NORIX_RH.FUNCIONARIO F
             WHERE F.USERNAME = TRIM(USER)), 0) PERMITE_EXCLUIR_OCORRENCIA,
       NORIX_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:ID_OCORRENCIA_PAGAR) PERMISSAO_USUARIO
  FROM DUAL)")));
    permissao->ParamByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->SetValue(h->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->Value());
    permissao->Open();
    if (permissao->FieldByName(QStringLiteral("PERMITE_EXCLUIR_OCORRENCIA"))->AsFloat() == 0)
        RecusaOcorrencia(QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"), ui::mtInformation);
    if (permissao->FieldByName(QStringLiteral("PERMISSAO_USUARIO"))->AsFloat() == 0)
        RecusaOcorrencia(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco()
                   + QStringLiteral("\", não tem permissão na Ocorrência à pagar.  Por favor, verifique!"),
               ui::mtError);

    if (Campo("DATA_BAIXA")->IsNull() && Editando()) {
        // Saving the title may move or reopen the list, so the key of the chosen row is kept and
        // located again; otherwise the deletion could fall on another row.
        const QVariant linha = h->FieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA"))->Value();
        GravaTituloCom(nullptr);
        h->Locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), linha);
    }
    // The number comes from a left join, so it is filled only for an occurrence that a logistics
    // occurrence points to; that one has to be deleted from its own window.
    if (const double logistica = h->FieldByName(QStringLiteral("ID_OCORRENCIA_LOGISTICA"))->AsFloat(); logistica > 0)
        RecusaOcorrencia(QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (")
                   + h->FieldByName(QStringLiteral("ID_OCORRENCIA_LOGISTICA"))->AsString()
                   + QStringLiteral("). Por favor, efetue a exclusão pela tela de Ocorrência de Logística."),
               ui::mtInformation);

    if (Devolucao()) {
        // The assistant's transaction keeps or undoes it: the deletion is applied at once rather
        // than left in the cache, where the next reopening would drop it.
        h->Delete();
        // ApplyUpdates sends the cached DELETE to the database and CommitUpdates then clears the
        // cache, so the same deletion is not sent twice. Neither ends the transaction.
        h->ApplyUpdates();
        h->CommitUpdates();
    } else {
        F_Titulo_Pagar_Detalhe_Ocorrencia->ExcluiRegistro(h);
    }
    RecarregaTitulo();
    if (!Editando())
        Titulo()->Edit();
}

// Runs for both ways of deleting, since it hangs on the query. It refuses rows generated by the
// fixed due-date rule, recognised by an entry invoice, ORIGEM "A" and an observation starting with
// "(CVF)", and then enforces last in, first out among the title-updating types.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforeDelete(db::TDataSet& DataSet)
{
    const auto campo = [&](const char* nome) { return DataSet.FieldByName(QLatin1String(nome)); };
    if (!campo("SEQUENCIAL_NOTA_ENTRADA")->IsNull() && campo("ORIGEM")->AsString() == QLatin1String("A")
        && campo("OBSERVACAO")->AsString().left(5) == QLatin1String("(CVF)"))
        RecusaOcorrencia(QStringLiteral("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de "
                              "Vencimento em dias Fixo. Por favor verifique."),
               ui::mtError);
    if (LeTipoOcorrencia(campo("ID_OCORRENCIA_PAGAR")->Value()).atualizaTitulo != 1)
        return;
    // Finds the creation time of the newest title-updating occurrence. With two of them made at
    // 10:00 and 11:00, the maximum is 11:00: deleting the 10:00 one is refused until the 11:00 one
    // is gone. Occurrences of other types in between do not count.
    core::Owned<db::TQuery> ultima(CriaQuery(nullptr, QStringLiteral("Q_UltimaOcorrencia"), QStringLiteral(R"(SELECT /*PRG #4044*/ MAX(H.DATA_CRIACAO) DATA_CRIACAO
  FROM NORIX_FIN.HISTORICO_OCORRENCIA H
  JOIN NORIX_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR
 WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND O.ATUALIZA_TITULO = 1)")));
    ultima->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    ultima->Open();
    db::TField* maior = ultima->FieldByName(QStringLiteral("DATA_CRIACAO"));
    if (!maior->IsNull() && maior->AsDateTime().value != campo("DATA_CRIACAO")->AsDateTime().value)
        RecusaOcorrencia(QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do "
                              "titulo devem ser excluídas de acordo com a ordem de criação das mesmas, a última criada "
                              "deverá ser a primeira a ser excluída."),
               ui::mtError);
}

void TF_Titulo_Pagar_Detalhe::DBGrid4CellClick(ui::TColumn* Column)
{
    if (!Column || Column->Index() != 4 || !Q_HistoricoOcorrencia->Active() || Q_HistoricoOcorrencia->IsEmpty())
        return;
    const QString observacao = Q_HistoricoOcorrencia->FieldByName(QStringLiteral("OBSERVACAO_MOSTRAR"))->AsString();
    if (observacao.isEmpty())
        return;
    // Created without an owner, so the Owned holder is what frees the window when the function
    // returns after the modal loop.
    core::Owned<TF_Titulo_Pagar_Ocorrencia> janela(core::Create<TF_Titulo_Pagar_Ocorrencia>(nullptr));
    janela->mObservacao->Lines()->Add(observacao);
    janela->ShowModal();
}
