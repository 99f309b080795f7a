/*
 * Builds the dialog that edits one statement-history mapping directly on the bank detail's record.
 * A history code gets there by typing or by search, and both routes end in ValidaHistorico, which
 * also fills the description shown beside the code. The credit and debit sides share the same two
 * helpers and differ in the kind, 'C' or 'D', and in the fields they write. Search and check touch
 * the record only while the mapping query of banco_ is in insert or edit state, so the bank detail
 * must outlive this dialog.
 */
#include "payables/banks/U_Banco_Detalhe_Extrato_Bancario.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "payables/banks/U_Banco_Detalhe.h"
#include "core/Exceptions.h"

TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario(core::TComponent* owner, TF_Banco_Detalhe* banco)
    : TF_DetailGrid2(owner), banco_(banco)
{
    SetName(QStringLiteral("F_Banco_Detalhe_Extrato_Bancario"));
    SetCaption(QStringLiteral("Banco Extrato Bancário"));
    SetClientWidth(520);
    SetClientHeight(250);
    db::TDataSource* fonte = banco->DS_HistConcBanco;

    rgFormaBusca = CriaComponente<ui::TDBRadioGroup>(this, this, QStringLiteral("rgFormaBusca"));
    rgFormaBusca->SetCaption(QStringLiteral("Forma Busca"));
    rgFormaBusca->SetBounds(8, 40, 320, 40);   // below the toolbar
    rgFormaBusca->SetColumns(2);
    // Items and Values pair up by position: "Texto Exato" stores "0" and "Texto Iniciado Por"
    // stores "1". An entry added to one list needs its partner at the same index in the other.
    rgFormaBusca->Items()->Add(QStringLiteral("Texto Exato"));
    rgFormaBusca->Items()->Add(QStringLiteral("Texto Iniciado Por"));
    rgFormaBusca->Values()->Add(QStringLiteral("0"));
    rgFormaBusca->Values()->Add(QStringLiteral("1"));
    rgFormaBusca->SetDataSource(fonte);
    rgFormaBusca->SetDataField(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"));
    DBEdit1 = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("DBEdit1"), QStringLiteral("Descrição"), fonte,
                                             QStringLiteral("HISTORICO_CORRESPONDENTE"), 8, 100, 500);
    DBEdit1->SetCharCase(ui::ecUpperCase);
    // Builds one history row: code edit, search button and description text. With top 144 the edit
    // and the button sit at 144 and the text at 147. Button and text are handed back through
    // reference parameters into the members, so both rows must exist before the click and exit
    // handlers are attached.
    const auto historico = [&](const QString& nome, const QString& legenda, const QString& campo, int top,
                               ui::TSpeedButton*& botao, const QString& nomeBotao, ui::TDBText*& texto,
                               const QString& nomeTexto, const QString& campoTexto) {
        auto* e = CriaCampoRotulado<ui::TDBEdit>(this, this, nome, legenda, fonte, campo, 8, top, 70);
        botao = CriaBotaoPesquisa(this, this, nomeBotao, 80, top);
        texto = CriaComponente<ui::TDBText>(this, this, nomeTexto);
        texto->SetBounds(108, top + 3, 400, 17);
        texto->SetDataSource(fonte);
        texto->SetDataField(campoTexto);
        // The button's pointer is captured by value because the reference parameter ends with this
        // call, while the handler lives on with the edit. That is also why the button is created
        // first.
        e->OnKeyDown = [b = botao](core::TObject*, int& key, ui::TShiftState) {
            if (key == ui::VK_F3)
                b->Click();
        };
        return e;
    };
    DBEdit2 = historico(QStringLiteral("DBEdit2"), QStringLiteral("Histórico Bancário Crédito"),
                        QStringLiteral("CODIGO_HISTORICO_BANCARIO"), 144, b_banco, QStringLiteral("b_banco"), DBTextCredito,
                        QStringLiteral("DBTextCredito"), QStringLiteral("DESC_HIST_CRE"));
    DBEdit3 = historico(QStringLiteral("DBEdit3"), QStringLiteral("Histórico Bancário Débito"),
                        QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"), 188, b_bancoDeb, QStringLiteral("b_bancoDeb"),
                        DBTextDebito, QStringLiteral("DBTextDebito"), QStringLiteral("DESC_HIST_DEB"));
    b_banco->OnClick = ui::Method(this, &TF_Banco_Detalhe_Extrato_Bancario::b_bancoClick);
    b_bancoDeb->OnClick = ui::Method(this, &TF_Banco_Detalhe_Extrato_Bancario::b_bancoDebClick);
    DBEdit2->OnExit = ui::Method(this, &TF_Banco_Detalhe_Extrato_Bancario::DBEdit2Exit);
    DBEdit3->OnExit = ui::Method(this, &TF_Banco_Detalhe_Extrato_Bancario::DBEdit3Exit);
    DBCheckBox1 = CriaComponente<ui::TDBCheckBox>(this, this, QStringLiteral("DBCheckBox1"));
    DBCheckBox1->SetCaption(QStringLiteral("Atualiza Extrato"));
    DBCheckBox1->SetBounds(8, 220, 200, 17);
    DBCheckBox1->SetDataSource(fonte);
    DBCheckBox1->SetDataField(QStringLiteral("ATUALIZA_EXTRATO"));
    DBCheckBox1->SetValueChecked(QStringLiteral("1"));
    DBCheckBox1->SetValueUnchecked(QStringLiteral("0"));
}

void TF_Banco_Detalhe_Extrato_Bancario::FormCreate(core::TObject* Sender)
{
    // Set before the base handler runs, so that DBEdit1 is already in place during the base's own
    // creation work.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormCreate(Sender);
}

void TF_Banco_Detalhe_Extrato_Bancario::FormShow(core::TObject* Sender)
{
    // The base show runs first, so the focus set here is the one that remains.
    TF_DetailGrid2::FormShow(Sender);
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
}

void TF_Banco_Detalhe_Extrato_Bancario::B_NovoClick(core::TObject* Sender)
{
    TF_DetailGrid2::B_NovoClick(Sender);
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
}

// Puts the chosen code into `campo` and then runs the edit's own exit handler, so a picked code
// passes the same check as a typed one and gets its description at once.
void TF_Banco_Detalhe_Extrato_Bancario::PesquisaHistorico(const QString& tipo, ui::TDBEdit* edit, const QString& campo)
{
    if (edit->CanFocus())
        edit->SetFocus();
    // The inner join on the species limits the list to histories of the wanted kind; one without a
    // species is not offered. The result is stored as the code, which is the second column
    // selected, so keep the column order and the argument 2 in step.
    const QVariant codigo = PesquisaGlobal(QStringLiteral(
        R"(SELECT /*PRG#3467*/ H.DESCRICAO "Descrição", H.CODIGO_HISTORICO_BANCARIO "Código"
  FROM NORIX_FIN.HISTORICO_BANCARIO H, NORIX_FIN.ESPECIE_MOVIMENTO E
 WHERE E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO
   AND E.TIPO = :TIPO
   AND UPPER(H.DESCRICAO) LIKE :WordSearch
 ORDER BY H.DESCRICAO)"), 2, true, [&](db::TQuery& q) { q.ParamByName(QStringLiteral("TIPO"))->SetAsString(tipo); });
    db::TQuery* mapas = banco_->Q_HistConcBanco;
    // A search left without a choice changes nothing, and a choice is also dropped when the record
    // is not being edited, since its fields cannot be written then.
    if (codigo.isNull() || !codigo.isValid() || (mapas->State() != db::dsInsert && mapas->State() != db::dsEdit))
        return;
    mapas->FieldByName(campo)->SetValue(codigo);
    if (edit->OnExit)
        edit->OnExit(edit);
}

void TF_Banco_Detalhe_Extrato_Bancario::b_bancoClick(core::TObject* Sender)
{
    PesquisaHistorico(QStringLiteral("C"), DBEdit2, QStringLiteral("CODIGO_HISTORICO_BANCARIO"));
}

void TF_Banco_Detalhe_Extrato_Bancario::b_bancoDebClick(core::TObject* Sender)
{
    PesquisaHistorico(QStringLiteral("D"), DBEdit3, QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"));
}

// Outside insert and edit it does nothing, so moving through a record that is merely displayed
// raises no message. An empty code is accepted and clears the old description, which would
// otherwise stay beside a blank field.
void TF_Banco_Detalhe_Extrato_Bancario::ValidaHistorico(ui::TDBEdit* edit, const QString& tipo, const QString& descricao,
                                                       const QString& mensagemTipo)
{
    db::TQuery* mapas = banco_->Q_HistConcBanco;
    if (mapas->State() != db::dsInsert && mapas->State() != db::dsEdit)
        return;
    const QString texto = edit->Text().trimmed();
    if (texto.isEmpty()) {
        mapas->FieldByName(descricao)->Clear();
        return;
    }
    // Shows the message, returns the focus to the edit and leaves through core::Abort. The code
    // after each call relies on that exit: there is no return statement behind it.
    const auto recusa = [&](const QString& mensagem) {
        ui::MessageDlg(mensagem, ui::mtInformation, {ui::mbOK});
        if (edit->CanFocus())
            edit->SetFocus();
        core::Abort();
    };
    bool numero = false;
    // "12" gives 12 and goes on to the query, while "12A" leaves numero false and is refused
    // before any database access.
    const double codigo = texto.toDouble(&numero);
    if (!numero)
        recusa(QStringLiteral("Histórico Bancário Inexistente."));
    // The outer join keeps a history that has no species: its row comes back with an empty TIPO,
    // so it is refused for its kind and not reported as nonexistent.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Historico"), QStringLiteral(
        R"(SELECT /*PRG#3467*/ H.DESCRICAO, E.TIPO
  FROM NORIX_FIN.HISTORICO_BANCARIO H, NORIX_FIN.ESPECIE_MOVIMENTO E
 WHERE E.CODIGO_ESPECIE_MOVIMENTO(+) = H.CODIGO_ESPECIE_MOVIMENTO
   AND H.CODIGO_HISTORICO_BANCARIO = :CODIGO)")));
    q->ParamByName(QStringLiteral("CODIGO"))->SetAsFloat(codigo);
    q->Open();
    if (q->IsEmpty())
        recusa(QStringLiteral("Histórico Bancário Inexistente."));
    if (q->FieldByName(QStringLiteral("TIPO"))->AsString() != tipo)
        recusa(mensagemTipo);
    mapas->FieldByName(descricao)->SetAsString(q->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
}

void TF_Banco_Detalhe_Extrato_Bancario::DBEdit2Exit(core::TObject* Sender)
{
    ValidaHistorico(DBEdit2, QStringLiteral("C"), QStringLiteral("DESC_HIST_CRE"),
                    QStringLiteral("Histórico Bancário não é do tipo 'Crédito'."));
}

void TF_Banco_Detalhe_Extrato_Bancario::DBEdit3Exit(core::TObject* Sender)
{
    ValidaHistorico(DBEdit3, QStringLiteral("D"), QStringLiteral("DESC_HIST_DEB"),
                    QStringLiteral("Histórico Bancário não é do tipo 'Débito'."));
}
