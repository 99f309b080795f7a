/*
 * Edits one invoice item directly on the detail window's Q_Item_Saida, so both windows share the
 * same current record and edit state. Leaving the quantity, price or discount field recomputes the
 * item's value in that record. Weighings live in a cached query of their own: posting or deleting
 * one applies it to the database and, in the same transaction, recomputes the invoice's net weight
 * in the table and in the list's Q_Nota_Fiscal. The check of weighings against the item reads the
 * database, so a weighing still being typed has to be posted before it runs.
 */
#include "invoices/load/U_Faturamento_Nota_Saida_Item.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "invoices/load/U_Faturamento_Nota_Saida.h"
#include "invoices/load/U_nota_faturada.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TDatabase.h"

using namespace U_NORIX;

// The controls bind to detalhe->DS_Item_Saida here, so the detail window must have created its
// item query and data source before it creates this one.
TF_Faturamento_Nota_Saida_Item::TF_Faturamento_Nota_Saida_Item(core::TComponent* owner, TF_Faturamento_Nota_Saida* detalhe,
                                                               TF_Nota_Faturada* lista)
    : TF_DetailGrid2(owner), detalhe_(detalhe), lista_(lista)
{
    using Self = TF_Faturamento_Nota_Saida_Item;
    SetName(QStringLiteral("F_Faturamento_Nota_Saida_Item"));
    SetCaption(QStringLiteral("Detalhes Item"));
    SetClientWidth(560);
    SetClientHeight(420);
    db::TDataSource* ds = detalhe->DS_Item_Saida;
    ui::TPanel* p = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 150);
    DBEdit1 = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit1"), QStringLiteral("Produto"), ds,
                                             QStringLiteral("CODIGO_PRODUTO"), 8, 22, 90);
    b_produto = CriaBotaoPesquisa(this, p, QStringLiteral("b_produto"), 100, 22);
    DBText2 = CriaComponente<ui::TDBText>(this, p, QStringLiteral("DBText2"));
    DBText2->SetBounds(128, 25, 400, 16);
    DBText2->SetDataSource(ds);
    DBText2->SetDataField(QStringLiteral("DESCRICAO_PRODUTO"));
    DBEdit3 = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit3"), QStringLiteral("Quantidade"), ds,
                                             QStringLiteral("QUANTIDADE"), 8, 66, 90);
    DBEdit4 = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit4"), QStringLiteral("Valor Unitário"), ds,
                                             QStringLiteral("VALOR_UNITARIO"), 106, 66, 90);
    Label5 = CriaLabel(this, p, QStringLiteral("Label5"), QStringLiteral("Desconto"), 204, 50);
    DBEdit5 = CriaDBEdit(this, p, QStringLiteral("DBEdit5"), ds, QStringLiteral("DESCONTO"), 204, 66, 60);
    Label7 = CriaLabel(this, p, QStringLiteral("Label7"), QStringLiteral("%"), 268, 69);
    DBEdit2 = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit2"), QStringLiteral("Peso"), ds,
                                             QStringLiteral("PESO"), 290, 66, 90);
    // The weight starts grey, disabled and out of the tab order; FormShow opens it when the
    // invoice's company is in the FRIG line of business.
    DBEdit2->SetColor(ui::clSilver);
    DBEdit2->SetTabStop(false);
    DBEdit2->SetEnabled(false);
    AdrockDBRadioGroup1 = CriaComponente<ui::TDBRadioGroup>(this, p, QStringLiteral("AdrockDBRadioGroup1"));
    AdrockDBRadioGroup1->SetBounds(390, 50, 160, 40);
    // Captions and stored values pair up by position: index 0 is "P" and index 1 is "U".
    // Valor_Total and Verifica_Pesagens test ItemIndex, so reordering these entries would change
    // what they compute and check.
    AdrockDBRadioGroup1->Items()->Add(QStringLiteral("Peso"));
    AdrockDBRadioGroup1->Items()->Add(QStringLiteral("Unidade"));
    AdrockDBRadioGroup1->Values()->Add(QStringLiteral("P"));
    AdrockDBRadioGroup1->Values()->Add(QStringLiteral("U"));
    AdrockDBRadioGroup1->SetColumns(2);
    AdrockDBRadioGroup1->SetDataSource(ds);
    AdrockDBRadioGroup1->SetDataField(QStringLiteral("TIPO_UNIDADE_MEDIDA"));
    CriaLabel(this, p, QStringLiteral("Label8"), QStringLiteral("Valor Unit. Pauta"), 8, 100);
    DBText3 = CriaComponente<ui::TDBText>(this, p, QStringLiteral("DBText3"));
    DBText3->SetBounds(8, 116, 100, 16);
    DBText3->SetDataSource(ds);
    DBText3->SetDataField(QStringLiteral("VALOR_UNITARIO_PAUTA"));
    CriaLabel(this, p, QStringLiteral("Label9"), QStringLiteral("Valor Total"), 160, 100);
    DBText1 = CriaComponente<ui::TDBText>(this, p, QStringLiteral("DBText1"));
    DBText1->SetBounds(160, 116, 100, 16);
    DBText1->SetDataSource(ds);
    DBText1->SetDataField(QStringLiteral("VALOR_TOTAL"));

    Q_Item_Lote = CriaQuery(this, QStringLiteral("Q_Item_Lote"), QStringLiteral(
        "SELECT /*PRG#4492*/ * FROM NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE WHERE ID_ITEM_SAIDA_PRODUTO = :id_item_saida_produto "
        "ORDER BY ID_ITEM_SAIDA_PRODUTO_LOTE"));
    // A post or delete stays in the client's cache until ApplyUpdates, which lets GravaLote and
    // B_ExcluiClick send it together with the net weight in one transaction.
    Q_Item_Lote->CachedUpdates = true;
    Upd_Item_Lote = CriaComponente<db::TUpdateSQL>(this, nullptr, QStringLiteral("Upd_Item_Lote"));
    Upd_Item_Lote->InsertSQL.SetText(QStringLiteral(
        "INSERT /*PRG#4492*/ INTO NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, ID_ITEM_SAIDA_PRODUTO, "
        "ID_LOTE, PESO, NUMERO_CAIXA, DATA_PRODUCAO) VALUES (:ID_ITEM_SAIDA_PRODUTO_LOTE, :ID_ITEM_SAIDA_PRODUTO, :ID_LOTE, "
        ":PESO, :NUMERO_CAIXA, :DATA_PRODUCAO)"));
    // The OLD_ parameter carries the key as it was read, so the row is found even though the
    // statement also assigns the key column.
    Upd_Item_Lote->ModifySQL.SetText(QStringLiteral(
        "UPDATE /*PRG#4492*/ NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE SET ID_ITEM_SAIDA_PRODUTO_LOTE = :ID_ITEM_SAIDA_PRODUTO_LOTE, "
        "ID_ITEM_SAIDA_PRODUTO = :ID_ITEM_SAIDA_PRODUTO, ID_LOTE = :ID_LOTE, PESO = :PESO, NUMERO_CAIXA = :NUMERO_CAIXA, "
        "DATA_PRODUCAO = :DATA_PRODUCAO WHERE ID_ITEM_SAIDA_PRODUTO_LOTE = :OLD_ID_ITEM_SAIDA_PRODUTO_LOTE"));
    Upd_Item_Lote->DeleteSQL.SetText(QStringLiteral(
        "DELETE /*PRG#4492*/ FROM NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE WHERE ID_ITEM_SAIDA_PRODUTO_LOTE = :OLD_ID_ITEM_SAIDA_PRODUTO_LOTE"));
    Q_Item_Lote->SetUpdateObject(Upd_Item_Lote);
    Q_Item_Lote->AfterOpen = [](db::TDataSet& d) { d.FieldByName(QStringLiteral("PESO"))->DisplayFormat = QStringLiteral(",0.000"); };
    // The key is drawn from the sequence as soon as the row is inserted, and the item's key is
    // copied from the current item. That item must therefore be the one whose weighings are open,
    // which B_AdicionaClick ensures before it appends.
    Q_Item_Lote->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("ID_ITEM_SAIDA_PRODUTO_LOTE"))
            ->SetValue(ProximaSequencia(QStringLiteral("norix_ven.sq_item_saida_produto_lote")));
        d.FieldByName(QStringLiteral("ID_ITEM_SAIDA_PRODUTO"))->SetValue(Item()->FieldByName(QStringLiteral("ID_ITEM_SAIDA_PRODUTO"))->Value());
    };
    // A posted weighing, new or changed, is written at once. Deleting does not pass through here,
    // so B_ExcluiClick applies its own change.
    Q_Item_Lote->AfterPost = [this](db::TDataSet&) { GravaLote(); };
    // Rethrowing with the database's message takes the error out of ApplyUpdates, so the
    // transaction body stops before the net weight is recomputed.
    Q_Item_Lote->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    DS_Item_Lote = CriaFonte(this, QStringLiteral("DS_Item_Lote"), Q_Item_Lote);
    // Typing in the grid does not start an edit by itself; the weighing buttons put the query into
    // insert or edit.
    DS_Item_Lote->AutoEdit = false;

    ui::TPanel* botoes = CriaPainel(this, this, QStringLiteral("Panel2"), ui::alBottom, 34);
    B_Adiciona = CriaSpeedButton(this, botoes, QStringLiteral("B_Adiciona"), QStringLiteral("Adiciona"), 4, 4, 84);
    B_Modifica = CriaSpeedButton(this, botoes, QStringLiteral("B_Modifica"), QStringLiteral("Modifica"), 92, 4, 84);
    B_Exclui = CriaSpeedButton(this, botoes, QStringLiteral("B_Exclui"), QStringLiteral("Exclui"), 180, 4, 84);
    CriaLabel(this, this, QStringLiteral("Label10"), QStringLiteral("Pesagens"), 8, 196);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(8, 214, 300, 160);
    DBGrid1->SetDataSource(DS_Item_Lote);
    CriaColuna(DBGrid1, QStringLiteral("ID_LOTE"), QStringLiteral("Lote"), 90);
    CriaColuna(DBGrid1, QStringLiteral("PESO"), QStringLiteral("Peso"), 100);

    DBEdit1->OnExit = ui::Method(this, &Self::DBEdit1Exit);
    DBEdit1->OnKeyDown = [this](core::TObject*, int& Key, ui::TShiftState) {
        // The shortcut follows the button's state, so it cannot change the product while FormShow
        // has it locked.
        if (Key == 114 && b_produto->Enabled())
            b_produto->Click();
    };
    b_produto->OnClick = ui::Method(this, &Self::b_produtoClick);
    for (ui::TDBEdit* e : {DBEdit3, DBEdit4, DBEdit5})
        e->OnExit = [this](core::TObject*) { Valor_Total(); };
    AdrockDBRadioGroup1->OnClick = [this](core::TObject*) { Valor_Total(); };
    B_Adiciona->OnClick = ui::Method(this, &Self::B_AdicionaClick);
    B_Modifica->OnClick = ui::Method(this, &Self::B_ModificaClick);
    B_Exclui->OnClick = ui::Method(this, &Self::B_ExcluiClick);
}

db::TDataSet* TF_Faturamento_Nota_Saida_Item::Item() const
{
    return detalhe_->Q_Item_Saida;
}

// Tells whether the company of the list's current invoice has the business line "FRIG". Those
// companies may type an item's weight and have items sold by weight valued on it.
bool TF_Faturamento_Nota_Saida_Item::Frigorifico() const
{
    return RamoAtividadeEmpresa(lista_->Q_Nota_Fiscal->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat())
           == QLatin1String("FRIG");
}

// Adapts the window to the record the caller left in Q_Item_Saida. In edit state the product is
// locked and the quantity comes first in the tab order; in another state, such as insert, the
// product can be chosen and comes first.
void TF_Faturamento_Nota_Saida_Item::FormShow(core::TObject* Sender)
{
    if (Frigorifico()) {
        SetClientHeight(std::max(ClientHeight(), 218));
        DBEdit2->SetEnabled(true);
        DBEdit2->SetColor(ui::clWindow);
    }
    const bool alterando = Item()->State() == db::dsEdit;
    DBEdit1->SetEnabled(!alterando);
    DBEdit1->SetColor(alterando ? ui::clMenu : ui::clWindow);
    b_produto->SetEnabled(!alterando);
    FirstTabField = alterando ? static_cast<ui::TWinControl*>(DBEdit3) : static_cast<ui::TWinControl*>(DBEdit1);
    TF_DetailGrid2::FormShow(Sender);
    // The item may differ from the one shown last time, so its weighings are read again at each
    // showing.
    ReabreLotes();
    // The discount is hidden from the user, but a DESCONTO value stored in the item still reduces
    // the total in Valor_Total.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{Label5, Label7, DBEdit5})
        c->SetVisible(false);
}

// The query is closed first because a new parameter value takes effect only when it is opened
// again.
void TF_Faturamento_Nota_Saida_Item::ReabreLotes()
{
    Q_Item_Lote->Close();
    Q_Item_Lote->ParamByName(QStringLiteral("id_item_saida_produto"))
        ->SetValue(Item()->FieldByName(QStringLiteral("ID_ITEM_SAIDA_PRODUTO"))->Value());
    Q_Item_Lote->Open();
}

// Brings the description of the typed product code into the item. Outside edit and insert it
// leaves quietly, since the fields cannot be assigned then.
void TF_Faturamento_Nota_Saida_Item::DBEdit1Exit(core::TObject* Sender)
{
    if (Item()->State() != db::dsEdit && Item()->State() != db::dsInsert)
        return;
    Item()->FieldByName(QStringLiteral("DESCRICAO_PRODUTO"))
        ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_VEN.PRODUTO"), QStringLiteral("DESCRICAO"),
                                   QStringLiteral("CODIGO_PRODUTO"), QString(),
                                   Item()->FieldByName(QStringLiteral("CODIGO_PRODUTO"))->AsString())
                       .toString());
}

// Searches products by description and puts the chosen code into the item. Unless the calculation
// method is METODO_C, an invoice that has an order offers only that order's products; a null or
// zero order number leaves the search open to all products.
void TF_Faturamento_Nota_Saida_Item::b_produtoClick(core::TObject* Sender)
{
    QString sql = QStringLiteral("SELECT P.DESCRICAO \"Descrição\", P.CODIGO_PRODUTO \"Código\" FROM NORIX_VEN.PRODUTO P "
                                 "WHERE UPPER(P.DESCRICAO) LIKE UPPER(:WordSearch)");
    const QVariant pedido = lista_->Q_Nota_Fiscal->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value();
    if (LeConfiguracao(QStringLiteral("calculo_faturamento")).toString() != QLatin1String("METODO_C") && !pedido.isNull()
        && pedido.toDouble() != 0)
        sql += QStringLiteral(" AND P.SEQUENCIAL_PRODUTO IN (SELECT I.SEQUENCIAL_PRODUTO FROM NORIX_VEN.ITEM_PEDIDO I "
                              "WHERE I.SEQUENCIAL_PEDIDO = %1)").arg(qint64(pedido.toDouble()));
    // The ordering is added last because the order filter, when present, still belongs to the
    // WHERE clause. Column 2 of the select, the code, is what the search returns.
    F_PesquisaGlobal->Query->SQL.SetText(sql + QStringLiteral(" ORDER BY P.DESCRICAO"));
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant codigo = F_PesquisaGlobal->Open();
    // An invalid or null result means nothing was chosen, and the item keeps its product.
    if (!codigo.isValid() || codigo.isNull())
        return;
    if (Item()->State() != db::dsEdit && Item()->State() != db::dsInsert)
        Item()->Edit();
    Item()->FieldByName(QStringLiteral("CODIGO_PRODUTO"))->SetValue(codigo.toString());
    // Assigning the code in the program does not fire the field's exit event, so the description
    // is looked up by a direct call.
    DBEdit1Exit(DBEdit1);
}

// Sets VALOR_TOTAL to measure × unit value × (1 − discount / 100), rounded to two decimals. The
// measure is the quantity, or the weight for a FRIG company selling by weight. With quantity 10,
// weight 125.5, unit value 8 and discount 5, that gives 953.80 by weight and 76.00 by quantity.
void TF_Faturamento_Nota_Saida_Item::Valor_Total()
{
    db::TDataSet* i = Item();
    if (i->State() != db::dsEdit && i->State() != db::dsInsert)
        return;
    double medida = i->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
    // Either the stored unit or the button selected on screen is enough to choose the weight.
    if (Frigorifico()
        && (i->FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA"))->AsString() == QLatin1String("P")
            || AdrockDBRadioGroup1->ItemIndex() == 0))
        medida = i->FieldByName(QStringLiteral("PESO"))->AsFloat();
    const double v = medida * i->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat()
                     * (1 - i->FieldByName(QStringLiteral("DESCONTO"))->AsFloat() / 100);
    i->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetValue(Rotinas::ArredondaDecimais(2, v));
}

// Compares the stored weighings with the item's quantity and, when they disagree, shows both
// figures, returns the item to edit and aborts the caller. An item without weighings passes.
void TF_Faturamento_Nota_Saida_Item::Verifica_Pesagens()
{
    // Moving the focus ends typing in another field, so its exit handler runs before the quantity
    // is read. A locked product field cannot take the focus.
    if (DBEdit1->Enabled() && DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    db::TDataSet* i = Item();
    const QVariant item = i->FieldByName(QStringLiteral("ID_ITEM_SAIDA_PRODUTO"))->Value();
    const int n = BuscaValorCampo(QStringLiteral("NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE"), QStringLiteral("COUNT(1)"),
                                  QStringLiteral("ID_ITEM_SAIDA_PRODUTO"), QString(), item)
                      .toInt();
    if (n == 0)
        return;
    const double quantidade = i->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
    const auto recusa = [&](const QString& pesagens, const QString& qtde) {
        ui::MessageDlg(QStringLiteral("O total de pesagens ( ") + pesagens + QStringLiteral(" ), não confere com a quantidade do item ( ")
                           + qtde + QStringLiteral(" ) !"),
                       ui::mtError, {ui::mbOK});
        if (i->State() != db::dsEdit && i->State() != db::dsInsert)
            i->Edit();
        core::Abort();
    };
    // By unit, the number of weighings must equal the rounded quantity: three weighings match a
    // quantity of 3.4, four do not. Any other selection, none included, goes on to the comparison
    // by weight.
    if (AdrockDBRadioGroup1->ItemIndex() == 1) {
        if (core::FormatFloat(QStringLiteral(",0"), n) != core::FormatFloat(QStringLiteral(",0"), std::round(quantidade)))
            recusa(QString::number(n), i->FieldByName(QStringLiteral("QUANTIDADE"))->AsString());
        return;
    }
    const double w = BuscaValorCampo(QStringLiteral("NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE"), QStringLiteral("SUM(Peso)"),
                                     QStringLiteral("ID_ITEM_SAIDA_PRODUTO"), QString(), item)
                         .toDouble();
    // Comparing the texts at three decimals ignores floating-point residue in the sum: 12.0004 and
    // 12 both become 12.000 and match.
    const QString pesagens = core::FormatFloat(QStringLiteral(",0.000"), w);
    const QString qtde = core::FormatFloat(QStringLiteral(",0.000"), quantidade);
    if (pesagens != qtde)
        recusa(pesagens, qtde);
}

// The open weighing is posted first so that the check, which reads the table, counts it. A refusal
// aborts here, before the base class starts the new item.
void TF_Faturamento_Nota_Saida_Item::B_NovoClick(core::TObject* Sender)
{
    if (Q_Item_Lote->State() == db::dsEdit || Q_Item_Lote->State() == db::dsInsert)
        Q_Item_Lote->Post();
    Verifica_Pesagens();
    TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_Faturamento_Nota_Saida_Item::B_AdicionaClick(core::TObject* Sender)
{
    if (DBGrid1->CanFocus())
        DBGrid1->SetFocus();
    // The item is saved before it receives weighings, so that they refer to a stored row, and then
    // goes back to edit so the user can carry on.
    if (Item()->State() == db::dsEdit || Item()->State() == db::dsInsert) {
        Grava();
        Item()->Edit();
    }
    // After a new item is started, the query may still hold the previous item's weighings; it is
    // reopened when the keys differ.
    if (Q_Item_Lote->ParamByName(QStringLiteral("id_item_saida_produto"))->Value()
        != Item()->FieldByName(QStringLiteral("ID_ITEM_SAIDA_PRODUTO"))->Value())
        ReabreLotes();
    Q_Item_Lote->Append();
}

// Only opens the current weighing for editing; posting it triggers GravaLote.
void TF_Faturamento_Nota_Saida_Item::B_ModificaClick(core::TObject* Sender)
{
    if (Q_Item_Lote->IsEmpty())
        return;
    if (DBGrid1->CanFocus())
        DBGrid1->SetFocus();
    Q_Item_Lote->Edit();
}

// Runs after each post of a weighing. The cache is marked as applied only once the transaction has
// ended without an error; until then the change remains pending.
void TF_Faturamento_Nota_Saida_Item::GravaLote()
{
    Q_Item_Lote->Database()->RunInTransaction([&] {
        Q_Item_Lote->ApplyUpdates();
        RecalculaPesoLiquido();
    });
    Q_Item_Lote->CommitUpdates();
}

void TF_Faturamento_Nota_Saida_Item::B_ExcluiClick(core::TObject* Sender)
{
    if (Q_Item_Lote->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    try {
        Q_Item_Lote->Database()->RunInTransaction([&] {
            // The deletion, its application and the new net weight succeed or fail together; on
            // failure the cached deletion is undone below and the error is passed on.
            Q_Item_Lote->Delete();
            Q_Item_Lote->ApplyUpdates();
            RecalculaPesoLiquido();
        });
        Q_Item_Lote->CommitUpdates();
    } catch (...) {
        // The weighing stays as stored, and the user learns why.
        Q_Item_Lote->CancelUpdates();
        throw;
    }
}

void TF_Faturamento_Nota_Saida_Item::RecalculaPesoLiquido()
{
    // Inside the weighing's transaction: the invoice row and the list's record agree with the
    // weighings stored, a changed or deleted weighing included.
    db::TQuery* nota = lista_->Q_Nota_Fiscal;
    const QVariant chave = nota->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    // These queries have no owner component; core::Owned holds them for the length of this method.
    // NVL turns the sum into 0 when the invoice's last weighing has been deleted.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_PesoLiquido"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ NVL(SUM(L.PESO), 0) FROM NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE L, NORIX_VEN.ITEM_SAIDA_PRODUTO I
 WHERE L.ID_ITEM_SAIDA_PRODUTO = I.ID_ITEM_SAIDA_PRODUTO AND I.SEQUENCIAL_NOTA_SAIDA = :nota)")));
    q->ParamByName(QStringLiteral("nota"))->SetValue(chave);
    q->Open();
    const double peso = q->Fields(0)->AsFloat();
    core::Owned<db::TQuery> u(CriaQuery(nullptr, QStringLiteral("Q_GravaPeso"), QStringLiteral(
        "UPDATE /*PRG#4492*/ NORIX_MAT.NOTA_SAIDA SET PESO_LIQUIDO = :peso WHERE SEQUENCIAL_NOTA_SAIDA = :nota")));
    u->ParamByName(QStringLiteral("peso"))->SetValue(peso);
    u->ParamByName(QStringLiteral("nota"))->SetValue(chave);
    u->ExecSQL();
    // The list's record needs edit or insert state to accept the new weight. It is left in that
    // state, as nothing here posts it.
    if (nota->State() != db::dsEdit && nota->State() != db::dsInsert)
        nota->Edit();
    nota->FieldByName(QStringLiteral("PESO_LIQUIDO"))->SetValue(peso);
}

// The base class runs first, and if it keeps the window open (caNone) nothing more is done.
// Otherwise the open weighing is posted, which also updates the net weight, and only then are the
// weighings checked; METODO_C skips this check on closing. A refusal aborts before the items are
// reread.
void TF_Faturamento_Nota_Saida_Item::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    TF_DetailGrid2::FormClose(Sender, Action);
    if (Action == ui::caNone)
        return;
    if (Q_Item_Lote->State() == db::dsEdit || Q_Item_Lote->State() == db::dsInsert)
        Q_Item_Lote->Post();
    if (LeConfiguracao(QStringLiteral("calculo_faturamento")).toString() != QLatin1String("METODO_C"))
        Verifica_Pesagens();
    // The key is taken before the query closes, so that the refreshed list can return to the same
    // item.
    const QVariant atual = Item()->FieldByName(QStringLiteral("ID_ITEM_SAIDA_PRODUTO"))->Value();
    detalhe_->Q_Item_Saida->Close();
    detalhe_->Q_Item_Saida->Open();
    detalhe_->Q_Item_Saida->Locate(QStringLiteral("ID_ITEM_SAIDA_PRODUTO"), atual);
}
