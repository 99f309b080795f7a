// The header references of the invoice: for each code, the search behind its button (and F3), and
// the check when its edit is left, which fills the descriptions of the record.
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// F3 in a code edit clicks its search button when `guarda` allows.
ui::TKeyEvent F3(ui::TSpeedButton* botao, std::function<bool()> guarda)
{
    // The guard is evaluated at each key press, not when the handler is attached, so a button
    // enabled or hidden later is still respected. Click then follows the same path as the mouse.
    return [botao, guarda = std::move(guarda)](core::TObject*, int& Key, ui::TShiftState) {
        if (Key == ui::VK_F3 && guarda())
            botao->Click();
    };
}

} // namespace

// Ties each code edit to its button, search and exit check through one table, so a new reference
// normally needs a new row and its two methods. A search ends in Escolhe, which writes the code
// and calls the exit method itself, so typing and choosing go through the same check.
void TF_Nota_Avulsa_Detalhe::LigaPesquisas()
{
    using Self = TF_Nota_Avulsa_Detalhe;
    const auto editando = [this] { return EmEdicao(); };
    // The inner lambda copies the button pointer, because the parameter b is gone by the time a
    // key is pressed.
    const auto habilitado = [](ui::TSpeedButton* b) { return [b] { return b->Enabled(); }; };
    // Customer, category and carrier need both conditions: a record being edited and an enabled
    // button.
    const auto editandoEHabilitado = [this](ui::TSpeedButton* b) { return [this, b] { return EmEdicao() && b->Enabled(); }; };
    // F3 on the order and weighing edits clicks whatever the state of the record; Escolhe calls
    // EditaNota only once something has been chosen.
    const auto sempre = [] { return true; };
    // One row of the wiring. The method in saida must be the same one that pesquisa hands to
    // Escolhe, otherwise a chosen code and a typed one would be checked differently.
    struct Membro {
        ui::TDBEdit* edit;
        ui::TSpeedButton* botao;
        void (Self::*pesquisa)(core::TObject*);
        void (Self::*saida)(core::TObject*);
        std::function<bool()> guarda;
    } membros[] = {
        {DBEdit1, b_cliente, &Self::b_clienteClick, &Self::DBEdit1Exit, editandoEHabilitado(b_cliente)},
        {DBEdit13, SpeedButton1, &Self::SpeedButton1Click, &Self::DBEdit13Exit, habilitado(SpeedButton1)},
        {DBEdit17, b_categoria, &Self::b_categoriaClick, &Self::DBEdit17Exit, editandoEHabilitado(b_categoria)},
        {DBEditPedido, b_pedido, &Self::b_pedidoClick, &Self::DBEditPedidoExit, sempre},
        {DBEdit16, b_condicao, &Self::b_condicaoClick, &Self::DBEdit16Exit, editando},
        {DBEdit20, b_especie, &Self::b_especieClick, &Self::DBEdit20Exit, editando},
        {DBEdit22, b_moeda, &Self::b_moedaClick, &Self::DBEdit22Exit, habilitado(b_moeda)},
        {DBEdit11, b_transportadora, &Self::b_transportadoraClick, &Self::DBEdit11Exit, editandoEHabilitado(b_transportadora)},
        {edtPesagem, btnPesagem, &Self::btnPesagemClick, &Self::edtPesagemExit, sempre},
        {DBEditporto, btnportoEmbarque, &Self::btnportoEmbarqueClick, &Self::DBEditportoExit, habilitado(btnportoEmbarque)},
        {DBCodigoAtividade, B_pesqCodigoAtividade, &Self::B_pesqCodigoAtividadeClick, &Self::DBCodigoAtividadeExit,
         habilitado(B_pesqCodigoAtividade)},
        {DBEdit26, b_ecf, &Self::b_ecfClick, &Self::DBEdit26Exit, [this] { return b_ecf->Visible(); }},
    };
    // F3 takes its guard by value, so the handlers keep their own copy and the local table may
    // disappear when this method ends.
    for (const Membro& m : membros) {
        m.botao->OnClick = ui::Method(this, m.pesquisa);
        m.edit->OnExit = ui::Method(this, m.saida);
        m.edit->OnKeyDown = F3(m.botao, m.guarda);
    }
    // Category and weighing also need an enter handler, because their exit methods compare the
    // code with the one present when the edit was entered.
    DBEdit17->OnEnter = ui::Method(this, &Self::DBEdit17Enter);
    edtPesagem->OnEnter = ui::Method(this, &Self::edtPesagemEnter);
    // These two edits have an exit check but no search, so they stay out of the table.
    DBEdit4->OnExit = ui::Method(this, &Self::DBEdit4Exit);
    DBEdit5->OnExit = ui::Method(this, &Self::DBEdit5Exit);
}

// Common end of the searches: stores the choice in the field bound to the edit, then runs that
// edit's exit check at once so the descriptions follow without waiting for the focus to move. The
// check runs again when the user really leaves the edit, so exit methods must bear being repeated.
void TF_Nota_Avulsa_Detalhe::Escolhe(ui::TDBEdit* edit, const QVariant& escolhido,
                                    void (TF_Nota_Avulsa_Detalhe::*saida)(core::TObject*))
{
    // A search that returns no value ends here, before EditaNota, and leaves the record as it was.
    if (!escolhido.isValid() || escolhido.isNull())
        return;
    // This must come before the write: a dataset field accepts a value only while its record is
    // being edited, and the exit methods that test EmEdicao would otherwise fill nothing.
    EditaNota();
    // The target field comes from the edit's own binding, so the search has to return the code
    // that this field stores, not the text shown beside it.
    Nota()->FieldByName(edit->DataField())->SetValue(escolhido);
    (this->*saida)(edit);
}

// --- customer and rural property

void TF_Nota_Avulsa_Detalhe::b_clienteClick(core::TObject*)
{
    // The focus goes to the code edit first, so the user is back on it when the search closes and
    // the check reports on the edit in use.
    Foca(DBEdit1);
    // The customer code is the second selected column, in line with the 2 passed after the query;
    // reordering the columns means changing both. The join leaves out customers whose entity is
    // not in v_entidade.
    Escolhe(DBEdit1,
            F_PesquisaGlobal2->Open(QStringLiteral("SELECT C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\", "
                                                   "C.CGC \"CNPJ\" FROM NORIX_FIN.Cliente C "
                                                   "JOIN norix_ven.v_entidade E ON E.ID_ENTIDADE = C.ID_ENTIDADE "
                                                   "ORDER BY C.RAZAO_SOCIAL"),
                                    2, 1, 1, pgWordSearch),
            &TF_Nota_Avulsa_Detalhe::DBEdit1Exit);
}

// Fills the customer's name and state, refuses an inactive or blocked customer, and last decides
// whether a rural property can be given. The refusals come first, so a refused customer never
// reaches the property rules.
void TF_Nota_Avulsa_Detalhe::DBEdit1Exit(core::TObject*)
{
    if (!EmEdicao())
        return;
    db::TDataSet* n = Nota();
    const QVariant cliente = n->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value();
    if (Vazio(cliente)) {
        // The property controls are disabled before Abort, since Abort throws and nothing after it
        // runs. A property can only be looked up through a customer.
        DBEdit13->SetEnabled(false);
        SpeedButton1->SetEnabled(false);
        core::Abort();
    }
    auto q = Comando(QStringLiteral("SELECT /*PRG #4486*/ RAZAO_SOCIAL, UF, ID_ENTIDADE FROM NORIX_FIN.CLIENTE\n"
                                     " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE"));
    q->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(cliente);
    q->Open();
    // A code without a row clears the name and the state instead of keeping those of the previous
    // customer. The columns are read by position, so their order in the SELECT matters.
    n->FieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE"))->SetValue(q->IsEmpty() ? QVariant() : q->Fields(0)->Value());
    n->FieldByName(QStringLiteral("ESTADO_CLIENTE"))->SetValue(q->IsEmpty() ? QVariant() : q->Fields(1)->Value());
    const QVariant entidade = q->IsEmpty() ? QVariant() : q->Fields(2)->Value();
    // Without a customer row the empty variant converts to 0, and that is the entity asked about.
    if (EntidadeAtiva(entidade.toDouble()) == 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de "
                                      "Entidades! "),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // A blocked customer is told where he is chosen, not only when the invoice is saved.
    if (n->FieldByName(QStringLiteral("OPERACAO"))->AsString() == QLatin1String("V"))
        Lista()->RecusaClienteBloqueado(cliente);
    // Type of relationship the customer's entity must have for the property edit to open: 9 under
    // METODO_A whatever the company, 5 for a company whose activity is FRIG or SOAP. The remaining
    // activities return before the count below.
    int tipoRelacionamento = 0;
    if (LeConfiguracao(QStringLiteral("Calculo_Faturamento")).toString() == QLatin1String("METODO_A")) {
        tipoRelacionamento = 9;
    } else {
        // The activity is that of the invoice's company, not of the customer, and is only asked
        // for when the configuration is not METODO_A.
        const QString ramo = RamoAtividadeEmpresa(n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
        if (ramo == QLatin1String("FRIG") || ramo == QLatin1String("SOAP")) {
            tipoRelacionamento = 5;
        } else if (ramo == QLatin1String("AGRI")) {
            // An AGRI company may always give a property, so the method returns without counting
            // relationships.
            DBEdit13->SetEnabled(true);
            SpeedButton1->SetEnabled(true);
            return;
        } else {
            // For other activities the property does not apply at all, so its label, edit, button
            // and description are hidden rather than disabled.
            for (ui::TControl* c : std::initializer_list<ui::TControl*>{Label14, DBEdit13, SpeedButton1, DBText2})
                c->SetVisible(false);
            return;
        }
    }
    // The customer code leads to the entity, and the entity to its relationships. COUNT gives one
    // row even when nothing matches, so the result is read without an IsEmpty test.
    auto r = Comando(QStringLiteral(R"(SELECT /*PRG #4486*/ COUNT(1)
  FROM NORIX_VEN.RELACIONAMENTO_ENTIDADE R
  JOIN NORIX_FIN.CLIENTE C ON C.ID_ENTIDADE = R.ID_ENTIDADE
  JOIN NORIX_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE
 WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE AND T.CODIGO_TIPO_ENTIDADE = :TIPO)"));
    r->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(cliente);
    r->ParamByName(QStringLiteral("TIPO"))->SetValue(tipoRelacionamento);
    r->Open();
    // A count of 0 disables the edit and its button; 1 or more enables both.
    const bool temPropriedade = r->Fields(0)->AsInteger() > 0;
    DBEdit13->SetEnabled(temPropriedade);
    SpeedButton1->SetEnabled(temPropriedade);
}

// Offers only the properties of the invoice's customer, matched through the entity they share.
void TF_Nota_Avulsa_Detalhe::SpeedButton1Click(core::TObject*)
{
    Foca(DBEdit13);
    // With no customer the parameter is null, and since a comparison with null matches no row in
    // SQL, the list comes up empty.
    const QVariant cliente = Nota()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value();
    // The true before the lambda goes with queries that contain :WordSearch, here and in the other
    // PesquisaGlobal calls; those without it pass false. The lambda holds cliente by reference, so
    // it must run before this method ends.
    Escolhe(DBEdit13,
            PesquisaGlobal(QStringLiteral("SELECT P.ID_PROPRIEDADE_RURAL \"Código\", P.INSCRICAO_ESTADUAL \"Inscrição\", "
                                          "P.DESCRICAO \"Nome\", P.ENDERECO \"Endereço\" "
                                          "FROM NORIX_VEN.V_PROPRIEDADE_RURAL P "
                                          "JOIN NORIX_FIN.CLIENTE C ON C.ID_ENTIDADE = P.ID_ENTIDADE "
                                          "WHERE C.CODIGO_CLIENTE = :codigo_cliente AND UPPER(P.DESCRICAO) LIKE :WordSearch "
                                          "ORDER BY P.DESCRICAO"),
                           1, true, [&](db::TQuery& q) { q.ParamByName(QStringLiteral("codigo_cliente"))->SetValue(cliente); }),
            &TF_Nota_Avulsa_Detalhe::DBEdit13Exit);
}

// Names the rural property typed or chosen. It needs the customer already in the record, because
// the query checks both codes together.
void TF_Nota_Avulsa_Detalhe::DBEdit13Exit(core::TObject*)
{
    db::TDataSet* n = Nota();
    if (!EmEdicao() || Vazio(n->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value()))
        return;
    // Only a property of the invoice's customer is named; another's leaves the description empty.
    auto q = Comando(QStringLiteral(R"(SELECT /*PRG #4486*/ P.DESCRICAO FROM NORIX_VEN.V_PROPRIEDADE_RURAL P
 WHERE P.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL
   AND P.ID_ENTIDADE = (SELECT C.ID_ENTIDADE FROM NORIX_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE))"));
    q->ParamByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->SetValue(n->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->Value());
    q->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(n->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
    q->Open();
    // The code itself stays in the record when no property matches; no message is shown, and the
    // empty description is what tells the user.
    n->FieldByName(QStringLiteral("DESCRICAO"))->SetValue(q->IsEmpty() ? QVariant() : q->Fields(0)->Value());
}

// --- sales order

void TF_Nota_Avulsa_Detalhe::b_pedidoClick(core::TObject*)
{
    // Focus first, then the search, as in the other button methods.
    Foca(DBEditPedido);
    const QVariant empresa = Nota()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    // Offers the company's orders that have a SEQUENCIAL_ROMANEIO, newest first. NOT IN also drops
    // an order whose SITUACAO is null, because that comparison is not true in SQL.
    Escolhe(DBEditPedido,
            PesquisaGlobal(QStringLiteral("SELECT P.DATA_EMISSAO \"Data Emissão\", P.NUMERO_PEDIDO \"Número\", "
                                          "P.SEQUENCIAL_ROMANEIO \"Romaneio\" FROM NORIX_VEN.Pedido P "
                                          "WHERE P.SEQUENCIAL_ROMANEIO IS NOT NULL AND P.CODIGO_EMPRESA = :codigo_empresa "
                                          "AND P.SITUACAO NOT IN ('F', 'C', 'R') "
                                          "ORDER BY P.DATA_EMISSAO DESC, P.SEQUENCIAL_PEDIDO DESC"),
                           2, false, [&](db::TQuery& q) { q.ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresa); }),
            &TF_Nota_Avulsa_Detalhe::DBEditPedidoExit);
}

// Turns the order number into the keys the record stores. The number is looked up within the
// invoice's company, with the same SITUACAO values excluded as in the search, so a typed order
// obeys the same status rule.
void TF_Nota_Avulsa_Detalhe::DBEditPedidoExit(core::TObject*)
{
    db::TDataSet* n = Nota();
    // The number is handled as trimmed text, so a value made only of spaces counts as empty and
    // starts no query.
    const QString numero = n->FieldByName(QStringLiteral("NUMERO_PEDIDO"))->AsString().trimmed();
    if (!EmEdicao() || numero.isEmpty())
        return;
    auto q = Comando(QStringLiteral("SELECT /*PRG #4486*/ SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, DATA_EMISSAO\n"
                                     "  FROM NORIX_VEN.PEDIDO WHERE NUMERO_PEDIDO = :NUMERO_PEDIDO\n"
                                     "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA AND SITUACAO NOT IN ('F', 'C', 'R')"));
    q->ParamByName(QStringLiteral("NUMERO_PEDIDO"))->SetValue(numero);
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q->Open();
    // Unlike the customer check, this one does not abort: it shows the message, puts the focus
    // back and returns normally, before any order field is written.
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Pedido inexistente!"), ui::mtError, {ui::mbOK});
        Foca(DBEditPedido);
        return;
    }
    // These fields are read by name, so the order of the columns in the query is free.
    n->FieldByName(QStringLiteral("EMISSAO_PEDIDO"))->SetValue(q->FieldByName(QStringLiteral("DATA_EMISSAO"))->Value());
    n->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetValue(q->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value());
    n->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetValue(q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->Value());
}

// --- payment condition, collection species, currency: plain descriptions

void TF_Nota_Avulsa_Detalhe::b_condicaoClick(core::TObject*)
{
    Foca(DBEdit16);
    // ORDER BY 1 sorts by the first selected column, the description; the code to be stored is the
    // second one, hence the 2.
    Escolhe(DBEdit16,
            PesquisaGlobal(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_CONDICAO_PAGAMENTO \"Código\" "
                                          "FROM NORIX_VEN.Condicao_Pagamento ORDER BY 1"),
                           2, false),
            &TF_Nota_Avulsa_Detalhe::DBEdit16Exit);
}

// Looks the description up again from the code in the record. The arguments of BuscaValorCampo are
// table, wanted column, key column, extra condition and key value; the species, currency, carrier
// and port checks use the same form.
void TF_Nota_Avulsa_Detalhe::DBEdit16Exit(core::TObject*)
{
    // Passing through the edit while only viewing must not write to the record.
    if (!EmEdicao())
        return;
    db::TDataSet* n = Nota();
    n->FieldByName(QStringLiteral("DESCRICAO_CONDICAO_PAGAMENTO"))
        ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_VEN.CONDICAO_PAGAMENTO"), QStringLiteral("DESCRICAO"),
                                   QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"), QString(),
                                   n->FieldByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"))->AsString()));
}

void TF_Nota_Avulsa_Detalhe::b_especieClick(core::TObject*)
{
    Foca(DBEdit20);
    // DECODE only turns TIPO into a readable word for the list: CO shows as Cobrança, and a type
    // it does not know shows blank. What is stored is ID_ESPECIE_COBRANCA.
    Escolhe(DBEdit20,
            PesquisaGlobal(QStringLiteral("SELECT DESCRICAO \"Descrição\", ID_ESPECIE_COBRANCA \"Código\", "
                                          "DECODE(TIPO, 'CO', 'Cobrança', 'CA', 'Carteira', 'CH', 'Cheque-Pré', "
                                          "'AV', 'À Vista', '') \"Tipo\" FROM NORIX_FIN.Especie_Cobranca "
                                          "WHERE UPPER(DESCRICAO) LIKE :WordSearch ORDER BY 1"),
                           2, true),
            &TF_Nota_Avulsa_Detalhe::DBEdit20Exit);
}

// Same lookup as for the payment condition, keyed by ID_ESPECIE_COBRANCA.
void TF_Nota_Avulsa_Detalhe::DBEdit20Exit(core::TObject*)
{
    if (!EmEdicao())
        return;
    db::TDataSet* n = Nota();
    n->FieldByName(QStringLiteral("DESCRICAO_ESPECIE_COBRANCA"))
        ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"), QStringLiteral("DESCRICAO"),
                                   QStringLiteral("ID_ESPECIE_COBRANCA"), QString(),
                                   n->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->Value()));
}

void TF_Nota_Avulsa_Detalhe::b_moedaClick(core::TObject*)
{
    Foca(DBEdit22);
    // The currencies are rows of the table indice, so the code stored for the invoice is a
    // CODIGO_INDICE.
    Escolhe(DBEdit22,
            PesquisaGlobal(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_INDICE \"Código\" FROM NORIX_FIN.indice "
                                          "ORDER BY 1"),
                           2, false),
            &TF_Nota_Avulsa_Detalhe::DBEdit22Exit);
}

// Refreshes DESCRICAO_INDICE from the code in the record, whether it was typed or came from the
// search.
void TF_Nota_Avulsa_Detalhe::DBEdit22Exit(core::TObject*)
{
    if (!EmEdicao())
        return;
    db::TDataSet* n = Nota();
    n->FieldByName(QStringLiteral("DESCRICAO_INDICE"))
        ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIN.INDICE"), QStringLiteral("Descricao"),
                                   QStringLiteral("CODIGO_INDICE"), QString(),
                                   n->FieldByName(QStringLiteral("CODIGO_INDICE"))->Value()));
}

// --- carrier and weighing

void TF_Nota_Avulsa_Detalhe::b_transportadoraClick(core::TObject*)
{
    Foca(DBEdit11);
    // The inner join limits the list to carriers whose entity is in v_entidade; a typed code does
    // not pass through this join and is checked in DBEdit11Exit instead.
    Escolhe(DBEdit11,
            PesquisaGlobal(QStringLiteral("SELECT T.RAZAO_SOCIAL \"Razão Social\", T.SEQUENCIAL_TRANSPORTADORA \"Código\" "
                                          "FROM NORIX_VEN.TRANSPORTADORA T "
                                          "JOIN norix_ven.v_entidade E ON E.ID_ENTIDADE = T.ID_ENTIDADE "
                                          "WHERE UPPER(T.RAZAO_SOCIAL) LIKE :WordSearch ORDER BY 1"),
                           2, true),
            &TF_Nota_Avulsa_Detalhe::DBEdit11Exit);
}

// Fills the carrier's name, then refuses a carrier whose entity is inactive. The name is written
// first, so it is already in the record when the message appears.
void TF_Nota_Avulsa_Detalhe::DBEdit11Exit(core::TObject*)
{
    if (!EmEdicao())
        return;
    db::TDataSet* n = Nota();
    const QVariant transportadora = n->FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))->Value();
    n->FieldByName(QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA"))
        ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_VEN.TRANSPORTADORA"), QStringLiteral("RAZAO_SOCIAL"),
                                   QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(), transportadora));
    // An empty code or 0 means no carrier, so there is no entity to check. The name lookup above
    // has already run in that case too.
    if (Vazio(transportadora) || transportadora.toDouble() == 0)
        return;
    // The active flag belongs to the entity, not to the carrier, so a second lookup takes the
    // carrier code to its entity.
    const QVariant entidade = BuscaValorCampo(QStringLiteral("NORIX_VEN.TRANSPORTADORA"), QStringLiteral("ID_ENTIDADE"),
                                              QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(), transportadora);
    if (EntidadeAtiva(entidade.toDouble()) == 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro "
                                      "de Entidades! "),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
}

void TF_Nota_Avulsa_Detalhe::btnPesagemClick(core::TObject*)
{
    // The focus must move before the choice is written: entering the edit runs edtPesagemEnter,
    // which keeps the old number that edtPesagemExit compares with the chosen one.
    Foca(edtPesagem);
    const QVariant empresa = Nota()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    // NVL decides the null cases: a weighing without gross weight counts as 0 and is left out,
    // while one with null in CANCELADO counts as not cancelled and is offered. The code is the
    // third column, hence the 3.
    Escolhe(edtPesagem,
            PesquisaGlobal(QStringLiteral("SELECT PLACA \"Placa\", UF_PLACA \"UF\", ID_PESAGEM \"Pesagem\", DATA \"Data\", "
                                          "OBSERVACAO \"Observação\" FROM NORIX_PEC.PESAGEM "
                                          "WHERE CODIGO_EMPRESA = :codigo_empresa AND NVL(PESO_BRUTO, 0) > 0 "
                                          "AND NVL(CANCELADO, 0) = 0 ORDER BY DATA_CRIACAO DESC, ID_PESAGEM"),
                           3, false, [&](db::TQuery& q) { q.ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresa); }),
            &TF_Nota_Avulsa_Detalhe::edtPesagemExit);
}

void TF_Nota_Avulsa_Detalhe::edtPesagemEnter(core::TObject*)
{
    // An empty number reads as 0, so the first weighing given to an invoice counts as a change.
    pesagemAnterior = Nota()->FieldByName(QStringLiteral("ID_PESAGEM"))->AsFloat();
}

// Copies weights and plate from the weighing, but only when its number has changed since the edit
// was entered.
void TF_Nota_Avulsa_Detalhe::edtPesagemExit(core::TObject*)
{
    db::TDataSet* n = Nota();
    const QVariant pesagem = n->FieldByName(QStringLiteral("ID_PESAGEM"))->Value();
    // An unchanged number stops here, so weights or a plate altered by hand are not overwritten by
    // merely passing through. Entering with 120 and leaving with 120 does nothing; leaving with
    // 121 goes on to the query.
    if (Vazio(pesagem) || edtPesagem->ReadOnly() || pesagem.toDouble() == pesagemAnterior || !EmEdicao())
        return;
    // The query brings cancelled weighings as well, with null read as 0, so that a cancelled one
    // gets its own message instead of being reported as not registered.
    auto q = Comando(QStringLiteral("SELECT /*PRG #4486*/ ID_PESAGEM, PESO_LIQUIDO, PESO_BRUTO, PLACA, UF_PLACA,\n"
                                     "       NVL(CANCELADO, 0) CANCELADO\n"
                                     "  FROM NORIX_PEC.PESAGEM WHERE ID_PESAGEM = :ID_PESAGEM"));
    q->ParamByName(QStringLiteral("ID_PESAGEM"))->SetValue(pesagem);
    q->Open();
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Pesagem inválida ou não cadastrada no sistema!"), ui::mtError, {ui::mbOK});
        Foca(edtPesagem);
        return;
    }
    if (q->FieldByName(QStringLiteral("CANCELADO"))->AsInteger() == 1) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO! Pesagem Balanção informada foi Cancelada."), ui::mtError, {ui::mbOK});
        // The number is cleared together with the plate, so a cancelled weighing does not stay on
        // the invoice and the next exit ends at the empty test.
        for (const char* c : {"ID_PESAGEM", "PLACA_VEICULO", "UF_PLACA"})
            n->FieldByName(QLatin1String(c))->Clear();
        Foca(edtPesagem);
        return;
    }
    n->FieldByName(QStringLiteral("PESO_LIQUIDO"))->SetValue(q->FieldByName(QStringLiteral("PESO_LIQUIDO"))->Value());
    n->FieldByName(QStringLiteral("PESO_BRUTO"))->SetValue(q->FieldByName(QStringLiteral("PESO_BRUTO"))->Value());
    n->FieldByName(QStringLiteral("PLACA_VEICULO"))->SetValue(q->FieldByName(QStringLiteral("PLACA"))->Value());
    n->FieldByName(QStringLiteral("UF_PLACA"))->SetValue(q->FieldByName(QStringLiteral("UF_PLACA"))->Value());
    // After a choice through the search the edit is still to be left; remembering the number now
    // makes that later exit find no change and skip the copy.
    pesagemAnterior = pesagem.toDouble();
}

// --- port of shipment and service activity

void TF_Nota_Avulsa_Detalhe::btnportoEmbarqueClick(core::TObject*)
{
    Foca(DBEditporto);
    // Here the code is the first selected column and the description the second, so the position
    // passed is 1, not 2.
    Escolhe(DBEditporto,
            PesquisaGlobal(QStringLiteral("SELECT SEQUENCIAL_PORTO \"Código\", DESCRICAO \"Descrição\" FROM NORIX_VEN.porto "
                                          "WHERE UPPER(DESCRICAO) LIKE :WordSearch ORDER BY DESCRICAO"),
                           1, true),
            &TF_Nota_Avulsa_Detalhe::DBEditportoExit);
}

// An empty edit, or a record not being edited, ends the check before the lookup.
void TF_Nota_Avulsa_Detalhe::DBEditportoExit(core::TObject*)
{
    if (DBEditporto->Text().trimmed().isEmpty() || !EmEdicao())
        return;
    db::TDataSet* n = Nota();
    // The conversion to text means that a lookup without a value stores an empty string in
    // DESC_PORTO.
    n->FieldByName(QStringLiteral("DESC_PORTO"))
        ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_VEN.PORTO"), QStringLiteral("DESCRICAO"),
                                   QStringLiteral("SEQUENCIAL_PORTO"), QString(),
                                   n->FieldByName(QStringLiteral("SEQUENCIAL_PORTO"))->Value())
                       .toString());
}

void TF_Nota_Avulsa_Detalhe::B_pesqCodigoAtividadeClick(core::TObject*)
{
    Foca(DBCodigoAtividade);
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM NORIX_MAT.CODIGO_ATIVIDADE ORDER BY CODIGO"),
        1, 1, 1, pgWordSearch);
    // An empty choice is turned back into an invalid variant, because its toString would be a
    // valid text that Escolhe accepts and writes over the current code.
    Escolhe(DBCodigoAtividade, Vazio(codigo) ? QVariant() : QVariant(codigo.toString()),
            &TF_Nota_Avulsa_Detalhe::DBCodigoAtividadeExit);
}

// Refuses an unknown activity code even when the invoice is only being viewed; just the write at
// the end depends on EmEdicao. An empty edit is accepted without a lookup.
void TF_Nota_Avulsa_Detalhe::DBCodigoAtividadeExit(core::TObject*)
{
    if (DBCodigoAtividade->Text().trimmed().isEmpty())
        return;
    db::TDataSet* n = Nota();
    const QVariant descricao = BuscaValorCampo(QStringLiteral("NORIX_MAT.CODIGO_ATIVIDADE"), QStringLiteral("DESCRICAO"),
                                               QStringLiteral("CODIGO"), QString(),
                                               n->FieldByName(QStringLiteral("CODIGO_ATIVIDADE_SERVICO"))->AsString());
    // An invalid variant stands for a code with no description found. Abort throws, so the
    // description is not written.
    if (!descricao.isValid()) {
        ui::MessageDlg(QStringLiteral("Código Atividade não cadastrado!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    if (EmEdicao())
        n->FieldByName(QStringLiteral("DESCRICAO_COD_ATIVIDADE"))->SetValue(descricao);
}

// --- point-of-sale terminal of a referenced coupon

void TF_Nota_Avulsa_Detalhe::b_ecfClick(core::TObject*)
{
    Foca(DBEdit26);
    // The company goes into the query as text, not as a parameter; reading it as an integer
    // ensures that only a number is inserted there.
    const int empresa = Nota()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsInteger();
    Escolhe(DBEdit26,
            F_PesquisaGlobal2->Open(QStringLiteral("SELECT CODIGO_PDV \"Código\", NOME \"Nome\", MODELO \"Modelo\", "
                                                   "NUMERO_SERIE \"Numero de Série\" FROM NORIX_FIN.PDV "
                                                   "WHERE CODIGO_EMPRESA = %1 ORDER BY 1").arg(empresa),
                                    1, 2, 1, pgWordSearch),
            &TF_Nota_Avulsa_Detalhe::DBEdit26Exit);
}

// Translates the typed terminal code into SEQUENCIAL_PDV and the name. These two fields move
// together: both filled, or both cleared.
void TF_Nota_Avulsa_Detalhe::DBEdit26Exit(core::TObject*)
{
    db::TDataSet* n = Nota();
    if (!EmEdicao())
        return;
    const QString terminal = DBEdit26->Text().trimmed();
    // Emptying the edit is a valid way to remove the terminal, so its key and name go too, with no
    // message.
    if (terminal.isEmpty()) {
        n->FieldByName(QStringLiteral("SEQUENCIAL_PDV"))->Clear();
        n->FieldByName(QStringLiteral("NOME_PDV"))->Clear();
        return;
    }
    auto q = Comando(QStringLiteral("SELECT /*PRG #4486*/ SEQUENCIAL_PDV, NOME FROM NORIX_FIN.PDV\n"
                                     " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CODIGO_PDV = :CODIGO_PDV"));
    // The code is looked up within the invoice's company, the same limit as in the search, so a
    // terminal of another company is not found.
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsString());
    q->ParamByName(QStringLiteral("CODIGO_PDV"))->SetValue(terminal);
    q->Open();
    if (q->IsEmpty()) {
        // The fields are cleared before the message and Abort, so the key of a previously accepted
        // terminal does not remain under an unknown code.
        n->FieldByName(QStringLiteral("SEQUENCIAL_PDV"))->Clear();
        n->FieldByName(QStringLiteral("NOME_PDV"))->Clear();
        ui::MessageDlg(QStringLiteral("ATENÇÃO: Equipamento ECF não cadastro. Por favor verifique!"), ui::mtWarning,
                       {ui::mbOK});
        core::Abort();
    }
    n->FieldByName(QStringLiteral("SEQUENCIAL_PDV"))->SetValue(q->Fields(0)->Value());
    n->FieldByName(QStringLiteral("NOME_PDV"))->SetValue(q->Fields(1)->Value());
}
