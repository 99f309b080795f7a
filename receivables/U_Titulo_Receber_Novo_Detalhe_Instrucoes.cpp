// The "Instruções" tab of the receivable title detail: the title's collection instructions, added,
// modified and deleted one at a time through TF_Titulo_Receber_Novo_Detalhe_Instrucao under the
// rules of the user, the instruction type, the bank and the order of creation; after each the title
// is read back from the database, since an instruction may change it on the server.
#include "framework/C_EntryGrid2.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Instrucao.h"

using namespace U_NORIX;

namespace {

// Shows the refusal and then leaves through Abort, so control does not come back to the caller: in
// BeforePost and BeforeDelete the first rule that fails stops the operation and the later ones are
// not tested. Without a title the message goes through MessageDlg with the given type; with one it
// goes through MessageBox, whose icon is fixed, and tipo has no effect.
[[noreturn]] void RecusaInstrucao(const QString& mensagem, ui::TMsgDlgType tipo, const QString& titulo = {})
{
    if (titulo.isEmpty())
        ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    else
        ui::Application->MessageBox(mensagem, titulo, ui::MB_OK | ui::MB_ICONINFORMATION);
    core::Abort();
}

// Shared by BeforePost and BeforeDelete, which refuse in the same words an instruction whose
// ID_BOLETIM_OCORRENCIA_DEV is filled.
const QString DevolucaoFinanceira = QStringLiteral(
    "Esta instrução foi gerada através da uma devolução financeira, utilize este programa (Devolução Financeira) para "
    "efetuar a manutenção da instrução.");

} // namespace

// Builds the query with its update statements, then the buttons, the grid and its menu, and last
// the entry window, which needs DS_Instrucao. The query is left closed; AbreInstrucoes gives it
// the title's key and opens it.
void TF_Titulo_Receber_Novo_Detalhe::CriaAbaInstrucoes()
{
    // NUMERO_REMESSA comes through a left join, so it stays null for an instruction in no
    // remittance, which is what AfterScroll tests before allowing deletion. The approval
    // subqueries separate the 'V' rows (visto) from the 'A' rows (approval) and give null when
    // there are none. Rows come in order of creation, the order the deletion rule follows
    // backwards.
    Q_Instrucao = CriaQuery(this, QStringLiteral("Q_Instrucao"), QStringLiteral(R"(SELECT /*PRG #4050*/ IT.DATA, IT.DATA_CRIACAO, IT.CODIGO_INSTRUCAO_COBRANCA, IT.USUARIO, IT.COMPLEMENTO,
       IT.SEQUENCIAL_INSTRUCAO_RECEBER, IT.SEQUENCIAL_TITULO_RECEBER, IT.SITUACAO_APROVACAO,
       IT.ID_BOLETIM_OCORRENCIA_DEV, IT.OBSERVACAO, IT.USUARIO_CRIACAO USERNAME, IC.DESCRICAO,
       IC.NECESSITA_APROVACAO, IC.CAMPO_MODIFICACAO, R.NUMERO_REMESSA, R.DATA_REMESSA, RT.DATA_RETORNO,
       IT.SEQUENCIAL_RETORNO, SUBSTR(IT.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR,
       (SELECT MAX(A.USUARIO) FROM NORIX_FIN.TITULO_PAGAR_APROVACAO A
         WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'V') USUARIO_VISTO,
       (SELECT TO_CHAR(MAX(A.DATA), 'DD/MM/YYYY HH24:MI:SS') FROM NORIX_FIN.TITULO_PAGAR_APROVACAO A
         WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'V') DATA_VISTO,
       (SELECT MAX(A.USUARIO) FROM NORIX_FIN.TITULO_PAGAR_APROVACAO A
         WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'A') USUARIO_APROVACAO,
       (SELECT TO_CHAR(MAX(A.DATA), 'DD/MM/YYYY HH24:MI:SS') FROM NORIX_FIN.TITULO_PAGAR_APROVACAO A
         WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'A') DATA_APROVACAO
  FROM NORIX_FIN.INSTRUCAO_TITULO IT
  JOIN NORIX_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
  LEFT JOIN ALL_USERS U ON U.USERNAME = IT.USUARIO_CRIACAO
  LEFT JOIN NORIX_FIN.REMESSA R ON R.SEQUENCIAL_REMESSA = IT.SEQUENCIAL_REMESSA
  LEFT JOIN NORIX_FIN.RETORNO RT ON RT.SEQUENCIAL_RETORNO = IT.SEQUENCIAL_RETORNO
 WHERE IT.SEQUENCIAL_TITULO_RECEBER = :sequencial
 ORDER BY IT.DATA_CRIACAO, IT.SEQUENCIAL_INSTRUCAO_RECEBER)"));
    // Posted changes wait in memory until they are applied, and are then written with the
    // statements of Upd_Instrucao, since a row joined from several tables has no single table to
    // be written back to.
    Q_Instrucao->CachedUpdates = true;
    Upd_Instrucao = new db::TUpdateSQL(this);
    Upd_Instrucao->SetName(QStringLiteral("Upd_Instrucao"));
    // The server applies an instruction that updates the title as it is kept.
    Upd_Instrucao->InsertSQL.SetText(QStringLiteral(R"(begin
  INSERT /*PRG #4050*/ INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,
    SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO, USUARIO_CRIACAO)
  VALUES (:SEQUENCIAL_INSTRUCAO_RECEBER, :CODIGO_INSTRUCAO_COBRANCA, :SEQUENCIAL_TITULO_RECEBER, :DATA, :USUARIO,
    :COMPLEMENTO, :OBSERVACAO, :DATA_CRIACAO, :USERNAME);
  NORIX_FIN.PKG_INSTRUCAO_COBRANCA.APLICA_INSTRUCAO(:SEQUENCIAL_INSTRUCAO_RECEBER);
end;)"));
    // Of a kept instruction just the observation is written back; a change to another field of the
    // row would not reach the database. The OLD_ parameter finds the row by the key it had when
    // read.
    Upd_Instrucao->ModifySQL.SetText(QStringLiteral(R"(UPDATE /*PRG #4050*/ NORIX_FIN.INSTRUCAO_TITULO SET OBSERVACAO = :OBSERVACAO
 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :OLD_SEQUENCIAL_INSTRUCAO_RECEBER)"));
    Upd_Instrucao->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE /*PRG #4050*/ FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :OLD_SEQUENCIAL_INSTRUCAO_RECEBER)"));
    Q_Instrucao->SetUpdateObject(Upd_Instrucao);
    // A statement the server refuses raises an exception with the server's message, so the failure
    // reaches whoever applies the updates instead of being settled here through the update action.
    Q_Instrucao->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    // The display format belongs to the field, so it is set once the query is open; NN is the
    // minutes, as MM is already the month. The direct call to the scroll handler sets the buttons
    // for the first row, and also for a title with no instructions.
    Q_Instrucao->AfterOpen = [this](db::TDataSet& d) {
        if (db::TField* f = d.FindField(QStringLiteral("DATA")))
            f->DisplayFormat = QStringLiteral("DD/MM/YYYY HH:NN");
        Q_InstrucaoAfterScroll(d);
    };
    // The handler uses the buttons and the menu item created further down, so the query must not
    // be opened before this method ends.
    Q_Instrucao->AfterScroll = [this](db::TDataSet& d) { Q_InstrucaoAfterScroll(d); };
    Q_Instrucao->AfterInsert = [this](db::TDataSet& d) { Q_InstrucaoAfterInsert(d); };
    Q_Instrucao->BeforePost = [this](db::TDataSet& d) { Q_InstrucaoBeforePost(d); };
    Q_Instrucao->BeforeDelete = [this](db::TDataSet& d) { Q_InstrucaoBeforeDelete(d); };
    DS_Instrucao = CriaFonte(this, QStringLiteral("DS_Instrucao"), Q_Instrucao);

    pnlBotoesInstrucao = CriaPainel(this, TabSheet5, QStringLiteral("pnlBotoesInstrucao"), ui::alTop, 34);
    b_add_instrucao = CriaSpeedButton(this, pnlBotoesInstrucao, QStringLiteral("b_add_instrucao"), QStringLiteral("Adiciona"),
                                      4, 4, 90, 26);
    b_add_instrucao->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_add_instrucaoClick);
    b_mod_Instrucao = CriaSpeedButton(this, pnlBotoesInstrucao, QStringLiteral("b_mod_Instrucao"), QStringLiteral("Modifica"),
                                      98, 4, 90, 26);
    b_mod_Instrucao->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_mod_InstrucaoClick);
    b_del_instrucao = CriaSpeedButton(this, pnlBotoesInstrucao, QStringLiteral("b_del_instrucao"), QStringLiteral("Exclui"),
                                      192, 4, 90, 26);
    b_del_instrucao->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_del_instrucaoClick);
    grdInstrucao = CriaComponente<ui::TDBGrid>(this, TabSheet5, QStringLiteral("grdInstrucao"));
    grdInstrucao->SetAlign(ui::alClient);
    // The grid is for viewing; changes go through the buttons and the entry window, where the
    // rules are applied.
    grdInstrucao->SetReadOnly(true);
    grdInstrucao->SetHint(QStringLiteral("Duplo clique para mostrar a observação"));
    grdInstrucao->SetShowHint(true);
    grdInstrucao->SetDataSource(DS_Instrucao);
    // The observation column shows OBSERVACAO_MOSTRAR, cut at 250 characters; a double click shows
    // the whole text. Captions are read as UTF-8 because of their accents, while the field names
    // are plain ASCII.
    for (const auto& [campo, titulo, largura] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"SEQUENCIAL_INSTRUCAO_RECEBER", "Chave", 60}, {"DATA", "Data", 110}, {"USERNAME", "Usuário", 90},
             {"CODIGO_INSTRUCAO_COBRANCA", "Instrução", 60}, {"DESCRICAO", "Descrição", 180},
             {"COMPLEMENTO", "Complemento", 90}, {"OBSERVACAO_MOSTRAR", "Observação", 200},
             {"NUMERO_REMESSA", "Remessa", 60}, {"SEQUENCIAL_RETORNO", "Retorno", 60},
             {"DATA_REMESSA", "Data Remessa", 80}, {"DATA_RETORNO", "Data Retorno", 80},
             {"USUARIO_VISTO", "Usuário Visto", 90}, {"DATA_VISTO", "Data Visto", 120},
             {"USUARIO_APROVACAO", "Usuário Aprovação", 100}, {"DATA_APROVACAO", "Data Aprovação", 120},
             {"DATA_CRIACAO", "Data Criação", 120}})
        CriaColuna(grdInstrucao, QLatin1String(campo), QString::fromUtf8(titulo), largura);
    grdInstrucao->OnTitleClick = [this](ui::TColumn* c) { OrdenaColuna(grdInstrucao, c); };
    grdInstrucao->OnDblClick = [this](core::TObject*) { grdInstrucaoDblClick(); };
    PopupInstrucao = new ui::TPopupMenu(this);
    PopupInstrucao->SetName(QStringLiteral("PopupInstrucao"));
    AdicionaInstrucao1 = CriaItemMenu(this, PopupInstrucao, QStringLiteral("AdicionaInstrucao1"), QStringLiteral("Adiciona"),
                                      QStringLiteral("Ins"));
    // Going through the button keeps one path for mouse and shortcut, and the Enabled test stops
    // Ins from adding while the button is locked.
    AdicionaInstrucao1->OnClick = [this](core::TObject*) {
        if (b_add_instrucao->Enabled())
            b_add_instrucao->Click();
    };
    ExcluiInstrucao1 = CriaItemMenu(this, PopupInstrucao, QStringLiteral("ExcluiInstrucao1"), QStringLiteral("Exclui"),
                                    QStringLiteral("Ctrl+Del"));
    ExcluiInstrucao1->OnClick = [this](core::TObject*) {
        if (b_del_instrucao->Enabled())
            b_del_instrucao->Click();
    };
    grdInstrucao->SetPopupMenu(PopupInstrucao);
    // One window serves adding, modifying and deleting; it is created with the form as owner and
    // works on the same data source as the grid, so it shows the grid's current row.
    F_Titulo_Receber_Novo_Detalhe_Instrucao = core::Create<TF_Titulo_Receber_Novo_Detalhe_Instrucao>(this, DS_Instrucao);
}

// Loads the instructions of the current title. The query is closed first so that the new key takes
// effect on opening, and opening also refreshes the buttons through AfterOpen.
void TF_Titulo_Receber_Novo_Detalhe::AbreInstrucoes()
{
    Q_Instrucao->Close();
    Q_Instrucao->ParamByName(QStringLiteral("sequencial"))->SetAsFloat(Campo("CHAVE")->AsFloat());
    Q_Instrucao->Open();
}

// Decides, for the current row, which buttons are open. Deletion depends on whether the
// instruction has gone to or come from the bank, modification on its approval.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoAfterScroll(db::TDataSet& d)
{
    const bool vazia = d.IsEmpty();
    // Either number is enough: an instruction in remittance 15 with no return yet can no longer be
    // deleted. The test for an empty set comes first so that no field is read without a row.
    const bool enviada = !vazia && (!d.FieldByName(QStringLiteral("SEQUENCIAL_RETORNO"))->IsNull()
                                    || !d.FieldByName(QStringLiteral("NUMERO_REMESSA"))->IsNull());
    // The menu item copies the state of the button, so both also stay locked when the list was
    // opened for consultation.
    b_del_instrucao->SetEnabled(!vazia && !enviada && !lista_->consulta);
    ExcluiInstrucao1->SetEnabled(b_del_instrucao->Enabled());
    if (vazia) {
        b_mod_Instrucao->SetEnabled(false);
        return;
    }
    // With approval switched on, modification is closed just for an instruction that needs
    // approval (1) and already has it ('A'). One that needs it and is still pending stays open, as
    // does one with NECESSITA_APROVACAO 0. A setting that is not a number counts as 0, approval
    // off.
    if (LeConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() != 0)
        b_mod_Instrucao->SetEnabled(d.FieldByName(QStringLiteral("NECESSITA_APROVACAO"))->AsInteger() != 1
                                    || d.FieldByName(QStringLiteral("SITUACAO_APROVACAO"))->AsString() != QLatin1String("A"));
    else
        b_mod_Instrucao->SetEnabled(true);
}

// Fills what the user does not type: the key, the title, the author and the dates.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoAfterInsert(db::TDataSet& d)
{
    // The clock is read once so that both dates start equal; DATA_CRIACAO is what the deletion
    // rule later compares.
    const core::TDateTime agora = DataHoraServidor();
    d.FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"))
        ->SetAsFloat(ProximaSequencia(QStringLiteral("norix_fin.sq_instrucao_titulo")));
    d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetValue(Campo("CHAVE")->Value());
    d.FieldByName(QStringLiteral("USUARIO"))->SetAsInteger(CodigoUsuarioBanco());
    // USERNAME is the query's alias of USUARIO_CRIACAO, and the insert statement takes the creator
    // from this field.
    d.FieldByName(QStringLiteral("USERNAME"))->SetAsString(UsuarioBanco());
    d.FieldByName(QStringLiteral("DATA"))->SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("DATA_CRIACAO"))->SetAsDateTime(agora);
}

// Runs for new and for modified instructions alike, so the permission and type rules hold in both
// cases. Each refusal aborts the post and leaves the row in the window to be corrected.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoBeforePost(db::TDataSet& d)
{
    TF_Titulo_Receber_Novo_Detalhe_Instrucao* janela = F_Titulo_Receber_Novo_Detalhe_Instrucao;
    // Tested first because the queries below need the code. The message is written out here, not
    // through RecusaInstrucao, since the focus has to move to the instruction field between the
    // message and the abort.
    if (d.FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))->IsNull()) {
        ui::MessageDlg(QStringLiteral("É necessário informar uma instrução de cobrança! Por Favor verifique! ."), ui::mtError,
                       {ui::mbOK});
        if (janela->DBEdit_Instrucao->CanFocus())
            janela->DBEdit_Instrucao->SetFocus();
        core::Abort();
    }
    // The type is read again at the moment of posting; PERMISSAO is the answer of the database
    // package for this instruction code, and 0 means refused.
    core::Owned<db::TQuery> tipo(CriaQuery(nullptr, QStringLiteral("Q_TipoInstrucao"), QStringLiteral(R"(SELECT CAMPO_MODIFICACAO, DESCRICAO,
       norix_fin.pkg_instrucao_cobranca.permissao_usuario(codigo_instrucao_cobranca) PERMISSAO
  FROM norix_fin.instrucao_cobranca
 WHERE codigo_instrucao_cobranca = :codigo_instrucao_cobranca)")));
    tipo->ParamByName(QStringLiteral("codigo_instrucao_cobranca"))
        ->SetAsFloat(d.FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))->AsFloat());
    tipo->Open();
    if (tipo->FieldByName(QStringLiteral("PERMISSAO"))->AsInteger() == 0)
        RecusaInstrucao(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco()
                            + QStringLiteral("\", não tem permissão na instrução de cobrança: \"")
                            + tipo->FieldByName(QStringLiteral("DESCRICAO"))->AsString() + QStringLiteral("\".  Por favor, verifique"),
                        ui::mtInformation);
    // Types with CAMPO_MODIFICACAO 'I' change the kind of collection of the title and are kept in
    // another program, whatever the permission of the user.
    if (tipo->FieldByName(QStringLiteral("CAMPO_MODIFICACAO"))->AsString() == QLatin1String("I"))
        RecusaInstrucao(QStringLiteral("ATENÇÃO: Instrução que altera a espécie de cobrança do titulo deverá ser cadastrada a "
                                       "partir do programa específico para inclusão de instruções -> \"Cadastro de Instruções\""),
                        ui::mtInformation, QStringLiteral(".:: Atenção ::."));
    // Repeats on the client the SUBSTR of the query, so the grid shows the new text without
    // reopening: an observation of 300 characters appears with its first 250.
    d.FieldByName(QStringLiteral("OBSERVACAO_MOSTRAR"))->SetValue(d.FieldByName(QStringLiteral("OBSERVACAO"))->AsString().left(250));
    if (!d.FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->IsNull())
        RecusaInstrucao(DevolucaoFinanceira, ui::mtError);
    // The window's state is the rule here: the complement is required when its edit can take the
    // focus, and may stay empty when it cannot.
    if (janela->DBEdit_Complemento->CanFocus() && d.FieldByName(QStringLiteral("COMPLEMENTO"))->IsNull())
        RecusaInstrucao(QStringLiteral("É necessário preencher o complemento para esta instrução! Por Favor verifique! ."),
                        ui::mtError);
}

// Keeps the order of deletion: among the instructions that update the title, the last one created
// goes first. Types that do not update the title skip this rule.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoBeforeDelete(db::TDataSet& d)
{
    core::Owned<db::TQuery> ultima(CriaQuery(nullptr, QStringLiteral("Q_UltimaInstrucao"), QStringLiteral(R"(SELECT IC.ATUALIZA_TITULO,
       (SELECT MAX(I.DATA_CRIACAO) FROM NORIX_FIN.INSTRUCAO_TITULO I
          JOIN NORIX_FIN.INSTRUCAO_COBRANCA C ON C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA
         WHERE I.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER AND C.ATUALIZA_TITULO = 1) ULTIMA
  FROM NORIX_FIN.INSTRUCAO_COBRANCA IC
 WHERE IC.CODIGO_INSTRUCAO_COBRANCA = :CODIGO_INSTRUCAO_COBRANCA)")));
    ultima->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))
        ->SetAsFloat(d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat());
    ultima->ParamByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))
        ->SetAsFloat(d.FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))->AsFloat());
    ultima->Open();
    if (ultima->FieldByName(QStringLiteral("ATUALIZA_TITULO"))->AsInteger() == 1) {
        db::TField* maior = ultima->FieldByName(QStringLiteral("ULTIMA"));
        // With updating instructions created at 10:00 and 11:00, deleting the first is refused
        // because ULTIMA is 11:00; once the second is gone ULTIMA becomes 10:00 and the first may
        // go. A plain instruction created at 12:00 does not enter the MAX. No date found also
        // refuses.
        if (maior->IsNull() || maior->AsDateTime().value != d.FieldByName(QStringLiteral("DATA_CRIACAO"))->AsDateTime().value)
            RecusaInstrucao(QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados "
                                           "do titulo devem ser excluídas de acordo com a ordem de criação das mesmas, a última "
                                           "criada deverá ser a primeira a ser excluída."),
                            ui::mtError);
    }
    if (!d.FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->IsNull())
        RecusaInstrucao(DevolucaoFinanceira, ui::mtError);
}

// After an instruction is kept or deleted: the locks that follow the instructions, the title in edit.
void TF_Titulo_Receber_Novo_Detalhe::DepoisDaInstrucao()
{
    // Both tests are negated: the local company and the discount are open while the title has no
    // instruction for 'L' and 'T' respectively. They are computed in both directions, so deleting
    // the instruction that locked a field opens it again.
    HabilitaEmpresaLocal(!PossuiInstrucaoCampo(QStringLiteral("L")));
    HabilitaDesconto(!PossuiInstrucaoCampo(QStringLiteral("T")));
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // A title already in edit or insert is left as it is.
    if (t->State() == db::dsBrowse)
        t->Edit();
}

// Saves the title if needed, has the window add the instruction, then brings the title's flags and
// locks up to date.
void TF_Titulo_Receber_Novo_Detalhe::b_add_instrucaoClick(core::TObject*)
{
    db::TQuery* t = lista_->Q_Titulo_Receber;
    if (t->State() == db::dsEdit || t->State() == db::dsInsert) {
        // The server applies the instruction to the stored title, so changes still on the screen
        // are saved first. A return title, or one without changes, is not saved.
        if (!titulo_devolucao && DataSetAlterado(t))
            Grava();
        if (t->State() == db::dsBrowse)
            t->Edit();
    }
    // The query may still be closed for this title, and the new row needs it open.
    if (!Q_Instrucao->Active())
        AbreInstrucoes();
    // Set before each use because the window is shared; whatever the flag received, the title is
    // read back.
    F_Titulo_Receber_Novo_Detalhe_Instrucao->OnCommit = [this](bool) { AtualizaTituloReceber(); };
    F_Titulo_Receber_Novo_Detalhe_Instrucao->NovoRegistro(Q_Instrucao);
    // Must come after the window has finished, so that it sees the value left by the instruction;
    // zero means nothing remains of the title. The flag is raised here and not lowered.
    if (Campo("VALOR_ATUALIZADO")->AsFloat() == 0)
        gerou_abatimento_integral = 1;
    DepoisDaInstrucao();
}

void TF_Titulo_Receber_Novo_Detalhe::b_mod_InstrucaoClick(core::TObject*)
{
    db::TQuery* t = lista_->Q_Titulo_Receber;
    if (t->State() == db::dsEdit || t->State() == db::dsInsert) {
        Grava();
        if (t->State() == db::dsBrowse)
            t->Edit();
    }
    // Without a current row there is nothing to modify; the title has already been saved by then.
    if (!Q_Instrucao->Active() || Q_Instrucao->IsEmpty())
        return;
    F_Titulo_Receber_Novo_Detalhe_Instrucao->OnCommit = [this](bool) { AtualizaTituloReceber(); };
    F_Titulo_Receber_Novo_Detalhe_Instrucao->AlteraRegistro(Q_Instrucao);
    // The locks are not computed again as after adding or deleting: the modify statement writes
    // just the observation, so which fields have instructions does not change.
    if (t->State() == db::dsBrowse)
        t->Edit();
}

// Checks two rights before the window is asked to delete; the rules of the instruction itself
// follow in BeforeDelete.
void TF_Titulo_Receber_Novo_Detalhe::b_del_instrucaoClick(core::TObject*)
{
    if (!Q_Instrucao->Active() || Q_Instrucao->IsEmpty())
        return;
    // The MAX gives one value even when the user has no employee row, and the outer NVL turns that
    // case into 0, so an unknown employee may not delete. The second column asks the package about
    // this instruction's type.
    core::Owned<db::TQuery> direitos(CriaQuery(nullptr, QStringLiteral("Q_PermissaoInstrucao"), QStringLiteral(R"(SELECT /*PRG #4050*/ NVL((SELECT MAX(NVL(F.PERMITE_EXCLUIR_INSTRUCOES, 0)) FROM NORIX_RH.FUNCIONARIO F
             WHERE F.USERNAME = TRIM(USER)), 0) PERMITE_EXCLUIR_INSTRUCOES,
       NORIX_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(:CODIGO_INSTRUCAO_COBRANCA) PERMISSAO_USUARIO
  FROM DUAL)")));
    direitos->ParamByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))
        ->SetAsFloat(Q_Instrucao->FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))->AsFloat());
    direitos->Open();
    // The general right to delete is tested before the right to the type; both must be other than
    // 0. A plain return is enough, as no operation has begun yet.
    if (direitos->FieldByName(QStringLiteral("PERMITE_EXCLUIR_INSTRUCOES"))->AsInteger() == 0) {
        ui::MessageDlg(QStringLiteral("Usuário não possui permissão para excluir a Instrução !"), ui::mtInformation, {ui::mbOK});
        return;
    }
    if (direitos->FieldByName(QStringLiteral("PERMISSAO_USUARIO"))->AsInteger() == 0) {
        ui::MessageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco()
                           + QStringLiteral("\", não tem permissão na instrução de cobrança.  Por favor, verifique!"),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    F_Titulo_Receber_Novo_Detalhe_Instrucao->OnCommit = [this](bool) { AtualizaTituloReceber(); };
    F_Titulo_Receber_Novo_Detalhe_Instrucao->ExcluiRegistro(Q_Instrucao);
    // Needed after deletion too, since the instruction removed may be the one that kept a field
    // locked.
    DepoisDaInstrucao();
}

// Shows the full observation of the current row, read-only, in a window freed on leaving; with no
// text there is no window.
void TF_Titulo_Receber_Novo_Detalhe::grdInstrucaoDblClick()
{
    if (!Q_Instrucao->Active() || Q_Instrucao->IsEmpty()
        || Q_Instrucao->FieldByName(QStringLiteral("OBSERVACAO"))->AsString().isEmpty())
        return;
    core::Owned<TF_Titulo_Receber_Novo_Observacao_Instrucao> janela(
        core::Create<TF_Titulo_Receber_Novo_Observacao_Instrucao>(this, DS_Instrucao));
    janela->DBMemo_Observacao->SetReadOnly(true);
    janela->ShowModal();
}
