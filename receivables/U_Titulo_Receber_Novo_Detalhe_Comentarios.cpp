// The "Comentários" tab of the receivable title detail: the collection follow-up comments of the
// title, newest first, kept through TF_Acompanhamento_Titulo_Receber; only a comment's author
// changes it, and deleting follows the credit-and-collection parameters of sales.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Acompanhamento_Titulo_Receber.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

using namespace U_NORIX;

// Builds the tab in code and answers its buttons, with Q_Comentario as the state shared by all the
// methods. CriaAbaComentarios has to run first, since the others use the query without testing
// that it exists. AbreComentarios then loads the rows of the title whose CHAVE is current. Each
// click handler checks the state of the query, and where needed the user's rights, before it
// creates a TF_Acompanhamento_Titulo_Receber on DS_Comentario and hands it the query to add,
// change or delete the row.
void TF_Titulo_Receber_Novo_Detalhe::CriaAbaComentarios()
{
    // The key in the ORDER BY settles the order of comments with the same date. Columns the grid
    // doesn't show are selected too, because the update statements below take their parameters
    // from the fields of the same name.
    Q_Comentario = CriaQuery(this, QStringLiteral("Q_Comentario"), QStringLiteral(R"(SELECT /*PRG #4050*/ C.DATA_OCORRENCIA, C.DATA_PROX_OCORRENCIA, C.COMENTARIO,
       SUBSTR(C.COMENTARIO, 1, 200) COMENTARIO_MOSTRAR, C.USUARIO, C.ID_COMENTARIO_TITULO_RECEBER,
       C.SEQUENCIAL_TITULO_RECEBER, C.ID_OCORRENCIA_TITULO_RECEBER, C.SEQUENCIAL_CHEQUE_PRE
  FROM NORIX_FIN.COMENTARIO_TITULO_RECEBER C
 WHERE C.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
 ORDER BY C.DATA_OCORRENCIA DESC, C.ID_COMENTARIO_TITULO_RECEBER DESC)"));
    // With cached updates a Post changes the row only in memory; the database is reached when the
    // updates are applied, through the three statements of the update object.
    Q_Comentario->CachedUpdates = true;
    auto* atualiza = new db::TUpdateSQL(this);
    atualiza->SetName(QStringLiteral("Upd_Comentario"));
    // COMENTARIO_MOSTRAR is left out because it is an expression of the SELECT, not a column of
    // the table.
    atualiza->InsertSQL.SetText(QStringLiteral(R"(INSERT /*PRG #4050*/ INTO NORIX_FIN.COMENTARIO_TITULO_RECEBER (ID_COMENTARIO_TITULO_RECEBER,
  SEQUENCIAL_TITULO_RECEBER, DATA_OCORRENCIA, DATA_PROX_OCORRENCIA, COMENTARIO, USUARIO, ID_OCORRENCIA_TITULO_RECEBER,
  SEQUENCIAL_CHEQUE_PRE)
VALUES (:ID_COMENTARIO_TITULO_RECEBER, :SEQUENCIAL_TITULO_RECEBER, :DATA_OCORRENCIA, :DATA_PROX_OCORRENCIA, :COMENTARIO,
  :USUARIO, :ID_OCORRENCIA_TITULO_RECEBER, :SEQUENCIAL_CHEQUE_PRE))"));
    // The OLD_ prefix binds the key as it was read, before any edit. SEQUENCIAL_TITULO_RECEBER is
    // not in the SET list, so a change can't move a comment to another title.
    atualiza->ModifySQL.SetText(QStringLiteral(R"(UPDATE /*PRG #4050*/ NORIX_FIN.COMENTARIO_TITULO_RECEBER SET DATA_OCORRENCIA = :DATA_OCORRENCIA,
  DATA_PROX_OCORRENCIA = :DATA_PROX_OCORRENCIA, COMENTARIO = :COMENTARIO, USUARIO = :USUARIO,
  ID_OCORRENCIA_TITULO_RECEBER = :ID_OCORRENCIA_TITULO_RECEBER, SEQUENCIAL_CHEQUE_PRE = :SEQUENCIAL_CHEQUE_PRE
 WHERE ID_COMENTARIO_TITULO_RECEBER = :OLD_ID_COMENTARIO_TITULO_RECEBER)"));
    atualiza->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE /*PRG #4050*/ FROM NORIX_FIN.COMENTARIO_TITULO_RECEBER WHERE ID_COMENTARIO_TITULO_RECEBER = :OLD_ID_COMENTARIO_TITULO_RECEBER)"));
    Q_Comentario->SetUpdateObject(atualiza);
    // Throwing here ends the update with the database's message instead of leaving the outcome to
    // the action parameter.
    Q_Comentario->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    // Runs as soon as a row is inserted, so key, date, author and title are already filled when
    // the user starts typing.
    Q_Comentario->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("ID_COMENTARIO_TITULO_RECEBER"))
            ->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_COMENTARIO_TITULO_RECEBER")));
        d.FieldByName(QStringLiteral("DATA_OCORRENCIA"))->SetAsDateTime(core::Now());
        // This is the value that the change and delete handlers later compare with the current
        // user to recognise the author.
        d.FieldByName(QStringLiteral("USUARIO"))->SetAsString(UsuarioBanco());
        // The query filters on this column; without it the new comment would not come back at the
        // next opening.
        d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetValue(Campo("CHAVE")->Value());
    };
    // The grid shows the excerpt: a kept comment shows it at once, not after the next reading.
    Q_Comentario->BeforePost = [](db::TDataSet& d) {
        // The 200 must match the SUBSTR in the query: a comment of 350 characters shows its first
        // 200 either way, and one of 80 shows whole.
        d.FieldByName(QStringLiteral("COMENTARIO_MOSTRAR"))->SetValue(d.FieldByName(QStringLiteral("COMENTARIO"))->AsString().left(200));
    };
    DS_Comentario = CriaFonte(this, QStringLiteral("DS_Comentario"), Q_Comentario);
    pnlBotoesComentario = CriaPainel(this, TabSheet6, QStringLiteral("pnlBotoesComentario"), ui::alTop, 34);
    b_add_comentario = CriaSpeedButton(this, pnlBotoesComentario, QStringLiteral("b_add_comentario"), QStringLiteral("Adiciona"),
                                       4, 4, 90, 26);
    b_add_comentario->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_add_comentarioClick);
    // Each button starts 4 pixels after the one before: 4 + 90 + 4 = 98, then 98 + 90 + 4 = 192.
    b_mod_comentario = CriaSpeedButton(this, pnlBotoesComentario, QStringLiteral("b_mod_comentario"), QStringLiteral("Modifica"),
                                       98, 4, 90, 26);
    b_mod_comentario->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_mod_comentarioClick);
    b_del_comentario = CriaSpeedButton(this, pnlBotoesComentario, QStringLiteral("b_del_comentario"), QStringLiteral("Exclui"),
                                       192, 4, 90, 26);
    b_del_comentario->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_del_comentarioClick);
    grdComentario = CriaComponente<ui::TDBGrid>(this, TabSheet6, QStringLiteral("grdComentario"));
    grdComentario->SetAlign(ui::alClient);
    // Typing in the grid would bypass the author check of b_mod_comentarioClick.
    grdComentario->SetReadOnly(true);
    grdComentario->SetHint(QStringLiteral("Duplo clique para visualizar o comentário"));
    grdComentario->SetShowHint(true);
    grdComentario->SetDataSource(DS_Comentario);
    CriaColuna(grdComentario, QStringLiteral("DATA_OCORRENCIA"), QStringLiteral("Data"), 120);
    CriaColuna(grdComentario, QStringLiteral("COMENTARIO_MOSTRAR"), QStringLiteral("Comentário"), 360);
    CriaColuna(grdComentario, QStringLiteral("DATA_PROX_OCORRENCIA"), QStringLiteral("Próx. Acompanhamento"), 120);
    CriaColuna(grdComentario, QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 100);
    // Goes through the same handler as the Modifica button, so the author check applies to a
    // double click too.
    grdComentario->OnDblClick = [this](core::TObject* s) {
        if (Q_Comentario->Active() && !Q_Comentario->IsEmpty())
            b_mod_comentarioClick(s);
    };
}

// The parameter takes effect only on opening, hence the close first; call this again whenever the
// title changes.
void TF_Titulo_Receber_Novo_Detalhe::AbreComentarios()
{
    Q_Comentario->Close();
    Q_Comentario->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(Campo("CHAVE")->AsFloat());
    Q_Comentario->Open();
}

void TF_Titulo_Receber_Novo_Detalhe::b_add_comentarioClick(core::TObject*)
{
    // An insert needs an open query, so this handler opens it, while the other two simply return
    // because they need a current row.
    if (!Q_Comentario->Active())
        AbreComentarios();
    core::Owned<TF_Acompanhamento_Titulo_Receber> janela(core::Create<TF_Acompanhamento_Titulo_Receber>(this, DS_Comentario));
    janela->NovoRegistro(Q_Comentario);
}

void TF_Titulo_Receber_Novo_Detalhe::b_mod_comentarioClick(core::TObject*)
{
    if (!Q_Comentario->Active() || Q_Comentario->IsEmpty())
        return;
    // Only the stored name is trimmed, and case counts: "ANA " matches "ANA", but "Ana" does not.
    if (Q_Comentario->FieldByName(QStringLiteral("USUARIO"))->AsString().trimmed() != UsuarioBanco()) {
        ui::Application->MessageBox(QStringLiteral("Não foi possível alterar o comentário. Apenas o usuário de criação poderá "
                                                   "altera-lo!"),
                                    QStringLiteral("Mensagem do Sistema"), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    core::Owned<TF_Acompanhamento_Titulo_Receber> janela(core::Create<TF_Acompanhamento_Titulo_Receber>(this, DS_Comentario));
    janela->AlteraRegistro(Q_Comentario);
}

void TF_Titulo_Receber_Novo_Detalhe::b_del_comentarioClick(core::TObject*)
{
    if (!Q_Comentario->Active() || Q_Comentario->IsEmpty())
        return;
    // The LEFT JOIN keeps the company's row when the user is not in PARAMETROS_USUARIO_COBRANCA,
    // leaving U.USUARIO null. An inner join would return nothing then, and even an author allowed
    // to delete would be refused.
    core::Owned<db::TQuery> parametro(CriaQuery(nullptr, QStringLiteral("QParametroVenda"), QStringLiteral(R"(SELECT P.BO_PERMITE_USUARIO_EXCLUIR, P.BO_PERMITE_OUTROS_EXCLUIR, U.USUARIO
  FROM NORIX_VEN.PARAMETROS P
  LEFT JOIN NORIX_VEN.PARAMETROS_USUARIO_COBRANCA U ON U.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND U.USUARIO = :USUARIO
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)")));
    parametro->ParamByName(QStringLiteral("USUARIO"))->SetAsString(UsuarioBanco());
    // The parameters are those of the title's own company.
    parametro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(Campo("CODIGO_EMPRESA")->AsFloat());
    parametro->Open();
    const bool autor = Q_Comentario->FieldByName(QStringLiteral("USUARIO"))->AsString().trimmed() == UsuarioBanco();
    // No parameter row means refusal. An author needs only the first flag and need not be listed;
    // a listed user needs only the second, whoever wrote the comment. With the flags at 0 and 1,
    // an author who is not listed is refused.
    const bool pode = !parametro->IsEmpty()
                      && ((parametro->FieldByName(QStringLiteral("BO_PERMITE_USUARIO_EXCLUIR"))->AsInteger() == 1 && autor)
                          || (parametro->FieldByName(QStringLiteral("BO_PERMITE_OUTROS_EXCLUIR"))->AsInteger() == 1
                              && !parametro->FieldByName(QStringLiteral("USUARIO"))->IsNull()));
    if (!pode) {
        ui::Application->MessageBox(QStringLiteral("Não foi possível excluir o comentário. Por favor, verifique os parametros de "
                                                   "\"Crédito e Cobrança\" nos Parâmetros de Vendas!"),
                                    QStringLiteral("Mensagem do Sistema"), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    core::Owned<TF_Acompanhamento_Titulo_Receber> janela(core::Create<TF_Acompanhamento_Titulo_Receber>(this, DS_Comentario));
    janela->ExcluiRegistro(Q_Comentario, true, ui::mrNo);
}
