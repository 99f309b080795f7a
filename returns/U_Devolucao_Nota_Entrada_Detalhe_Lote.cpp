/*
 * Lets the user pick validity lots for the return editor's current item and type a quantity for
 * each. Rows live in Q_Lote with cached updates, but its AfterPost and AfterDelete handlers send
 * each change to the database at once and reopen Q_Total, so the total shown is computed from
 * stored rows. A row can be inserted only while podeInserir_ is set, which the add button does for
 * a single insert. Closing compares that total with the item's typed quantity, and either keeps
 * the window open or copies the total into the editor's item.
 */
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Lote.h"

#include <cmath>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Componentes.h"

TF_Devolucao_Nota_Entrada_Detalhe_Lote* F_Devolucao_Nota_Entrada_Detalhe_Lote = nullptr;

namespace {

// Both operands of the closing comparison, and its test against zero, go through this same call,
// so they are compared after identical treatment.
double Quatro(double v)
{
    return TF_Devolucao_Nota_Entrada_Detalhe::Redonda(4, v);
}

} // namespace

TF_Devolucao_Nota_Entrada_Detalhe_Lote::TF_Devolucao_Nota_Entrada_Detalhe_Lote(core::TComponent* owner,
                                                                               TF_Devolucao_Nota_Entrada_Detalhe* editor)
    : TF_Single_Form(owner), editor_(editor)
{
    using Self = TF_Devolucao_Nota_Entrada_Detalhe_Lote;
    SetName(QStringLiteral("F_Devolucao_Nota_Entrada_Detalhe_Lote"));
    SetCaption(QStringLiteral("Detalhes Lote Devolução Nota Entrada"));
    SetClientWidth(560);
    SetClientHeight(340);

    Q_Lote = CriaQuery(this, QStringLiteral("Q_Lote"), QStringLiteral(R"(SELECT dl.*, lv.numero_lote_fabrica, p.descricao Produto, u.descricao Und
  FROM norix_mat.item_nota_devolucao_lote dl
  JOIN norix_mat.lote_validade lv ON lv.id_lote_validade = dl.id_lote_validade
  LEFT JOIN norix_ven.produto p ON p.sequencial_produto = lv.sequencial_produto
  LEFT JOIN norix_mat.unidade_medida u ON u.codigo_unidade_medida = p.codigo_unidade_medida
 WHERE dl.id_item_nota_devolucao = :id_item_nota_devolucao
 ORDER BY dl.id_item_nota_devolucao_lote)"));
    // Post changes only the local cache; nothing reaches the table until GravaLotes calls
    // ApplyUpdates.
    Q_Lote->CachedUpdates = true;
    // Only columns of the lot table itself are listed. The factory lot number, product and unit in
    // Q_Lote come from joined tables and are for display.
    UPD_Lote = devolucao_detalhe::CriaAtualizacao(this, Q_Lote, QStringLiteral("UPD_Lote"),
        QStringLiteral("NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE"), QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO_LOTE"),
        {{"ID_ITEM_NOTA_DEVOLUCAO_LOTE"}, {"ID_LOTE_VALIDADE"}, {"ID_ITEM_NOTA_DEVOLUCAO"}, {"QUANTIDADE"}},
        {{"QUANTIDADE"}}, QString());
    Q_Lote->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("QUANTIDADE"))->DisplayFormat = QStringLiteral(",0.000");
    };
    // Refuses inserts that do not come from the add button, such as the empty row a data grid can
    // append by itself.
    Q_Lote->BeforeInsert = [this](db::TDataSet&) {
        if (!podeInserir_)
            core::Abort();
    };
    // The key is drawn from the sequence as soon as the row is created. Clearing the flag here
    // makes one click on the add button worth exactly one row.
    Q_Lote->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO_LOTE"))
            ->SetValue(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_MAT.SQ_ITEM_NOTA_DEVOLUCAO_LOTE")));
        d.FieldByName(QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"))->SetValue(Item("ID_ITEM_NOTA_DEVOLUCAO"));
        podeInserir_ = false;
    };
    // A row without a lot is dropped from the cache instead of being stored.
    Q_Lote->AfterPost = [this](db::TDataSet& d) {
        if (d.FieldByName(QStringLiteral("ID_LOTE_VALIDADE"))->IsNull()) {
            d.CancelUpdates();
            return;
        }
        GravaLotes();
    };
    Q_Lote->AfterDelete = [this](db::TDataSet&) { GravaLotes(); };
    DS_Lote = CriaFonte(this, QStringLiteral("DS_Lote"), Q_Lote);

    // Each quantity is converted by the database for its product before being summed, so the total
    // can differ from a plain sum of the grid column. With no lots, SUM still returns one row,
    // holding null.
    Q_Total = CriaQuery(this, QStringLiteral("Q_Total"), QStringLiteral(R"(SELECT SUM(norix_ven.pkg_conta_corrente_produto.quantidade_convertida(l.sequencial_produto, d.quantidade)) quantidade_total
  FROM norix_mat.item_nota_devolucao_lote d, norix_mat.lote_validade l
 WHERE d.id_item_nota_devolucao = :id_item_nota_devolucao
   AND l.id_lote_validade = d.id_lote_validade)"));
    Q_Total->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("QUANTIDADE_TOTAL"))->DisplayFormat = QStringLiteral(",0.000");
    };
    DS_Total = CriaFonte(this, QStringLiteral("DS_Total"), Q_Total);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 34);
    b_Adiciona = devolucao_detalhe::CriaBotaoBarra(this, Panel1, QStringLiteral("b_Adiciona"), QStringLiteral("&Adiciona"), 4);
    b_exclui = devolucao_detalhe::CriaBotaoBarra(this, Panel1, QStringLiteral("b_exclui"), QStringLiteral("&Exclui"), 88);
    b_Adiciona->OnClick = ui::Method(this, &Self::b_AdicionaClick);
    b_exclui->OnClick = ui::Method(this, &Self::b_excluiClick);
    PnlTotal = CriaPainel(this, this, QStringLiteral("PnlTotal"), ui::alBottom, 40);
    CriaLabel(this, PnlTotal, QStringLiteral("lblTotal"), QStringLiteral("Total do Lote"), 8, 12);
    DBTextTotal = new ui::TDBText(this);
    DBTextTotal->SetName(QStringLiteral("DBTextTotal"));
    DBTextTotal->SetParent(PnlTotal);
    DBTextTotal->SetBounds(100, 12, 100, 17);
    DBTextTotal->SetDataSource(DS_Total);
    DBTextTotal->SetDataField(QStringLiteral("QUANTIDADE_TOTAL"));
    DBTextUnidade = new ui::TDBText(this);
    DBTextUnidade->SetName(QStringLiteral("DBTextUnidade"));
    DBTextUnidade->SetParent(PnlTotal);
    DBTextUnidade->SetBounds(210, 12, 60, 17);
    if (Editor()) {
        DBTextUnidade->SetDataSource(Editor()->DS_Item);
        DBTextUnidade->SetDataField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    }
    DBGrid1 = devolucao_detalhe::CriaGrade(this, this, QStringLiteral("DBGrid1"), DS_Lote,
                                           {{"NUMERO_LOTE_FABRICA", "Nº Lote Fabrica"}, {"PRODUTO", "Produto"},
                                            {"UND", "Und"}, {"QUANTIDADE", "Quantidade"}});
    const int larguras[] = {120, 240, 70, 100};
    // The widths follow the order of the column list given to the grid above.
    for (int i = 0; i < 4; ++i)
        DBGrid1->Columns()->Items(i)->SetWidth(larguras[i]);
    // Only the quantity, column 3, can be typed; the lot itself is chosen through the search.
    for (int i = 0; i < 3; ++i)
        DBGrid1->Columns()->Items(i)->SetReadOnly(true);
    DBGrid1->Columns()->Items(3)->SetColor(ui::TColor(16705511));
    OnClose = ui::Method(this, &Self::FormClose);
    // Leaving the grid posts an open row, and AfterPost then stores it, so a typed quantity is not
    // left pending.
    DBGrid1->OnExit = [this](core::TObject*) {
        if (Q_Lote->State() == db::dsEdit || Q_Lote->State() == db::dsInsert)
            Q_Lote->Post();
    };
}

// Reads the editor's row as it stands at the moment of the call, so the result follows the
// editor's cursor.
QVariant TF_Devolucao_Nota_Entrada_Detalhe_Lote::Item(const char* campo) const
{
    return Editor()->Q_Item->FieldByName(QLatin1String(campo))->Value();
}

// Works for both queries because they use the same parameter name. Closing first makes the query
// run again for the current item.
void TF_Devolucao_Nota_Entrada_Detalhe_Lote::Reabre(db::TQuery* q)
{
    q->Close();
    q->ParamByName(QStringLiteral("id_item_nota_devolucao"))->SetValue(Item("ID_ITEM_NOTA_DEVOLUCAO"));
    devolucao_detalhe::AbreFormatada(q);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Lote::GravaLotes()
{
    // The cache is marked as committed only after the transaction. The total comes last because
    // the server sums stored rows, not cached ones.
    Q_Lote->Database()->RunInTransaction([&] { Q_Lote->ApplyUpdates(); });
    Q_Lote->CommitUpdates();
    Reabre(Q_Total);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Lote::FormShow(core::TObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    // Loading happens here and not in the constructor, because the item may differ each time the
    // window is shown.
    Reabre(Q_Lote);
    Reabre(Q_Total);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Lote::b_AdicionaClick(core::TObject*)
{
    // Must be set before Insert, or BeforeInsert aborts; it is withdrawn below when the search
    // ends without a choice.
    podeInserir_ = true;
    if (DBGrid1->CanFocus())
        DBGrid1->SetFocus();
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    // Offers lots of the item's material that have a positive balance in the current company,
    // earliest expiry first.
    q->SQL.SetText(QStringLiteral(
        "SELECT l.Id_lote_validade \"Lote Interno\", l.Numero_Lote_Fabrica \"Lote Fábrica\", l.Data_Validade \"Validade\","
        " u.descricao \"Unidade\", norix_mat.pkg_lote_validade.saldo_lote(l.Id_lote_validade, :codigo_empresa) \"Saldo\""
        "  FROM norix_mat.material m, norix_ven.produto p, norix_mat.unidade_medida u, norix_mat.lote_validade l"
        " WHERE m.codigo_material = :codigo_material"
        "   AND p.codigo_material = m.codigo_material"
        "   AND u.codigo_unidade_medida = p.codigo_unidade_medida"
        "   AND l.sequencial_produto = p.sequencial_produto"
        "   AND norix_mat.pkg_lote_validade.saldo_lote(l.Id_lote_validade, :codigo_empresa2) > 0"
        "   AND l.Numero_Lote_Fabrica LIKE :WordSearch"
        " ORDER BY l.Data_Validade"));
    q->ParamByName(QStringLiteral("codigo_material"))->SetValue(Item("CODIGO_MATERIAL"));
    q->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(U_NORIX::EmpresaAtual());
    q->ParamByName(QStringLiteral("codigo_empresa2"))->SetValue(U_NORIX::EmpresaAtual());
    // Column 1 is the internal lot id, the value written to ID_LOTE_VALIDADE.
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant lote = F_PesquisaGlobal->Open();
    if (!lote.isValid() || lote.isNull() || lote.toString().isEmpty()) {
        podeInserir_ = false;
        return;
    }
    Q_Lote->Insert();
    Q_Lote->FieldByName(QStringLiteral("ID_LOTE_VALIDADE"))->SetValue(lote);
    // The row is stored with quantity 0 straight away; the user then types the real quantity in
    // the grid.
    Q_Lote->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(0);
    Q_Lote->Post();
    // Reopening fetches the joined lot, product and unit texts for the new row. The query orders
    // by key, so Last lands on the row with the highest one, normally the row just added.
    Reabre(Q_Lote);
    Q_Lote->Last();
    if (DBGrid1->CanFocus())
        DBGrid1->SetFocus();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Lote::b_excluiClick(core::TObject*)
{
    if (Q_Lote->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // AfterDelete writes the removal to the database and refreshes the total.
    Q_Lote->Delete();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Lote::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    // A quantity still being edited must be posted first, or the total read next would miss it.
    if (Q_Lote->State() == db::dsEdit)
        Q_Lote->Post();
    Reabre(Q_Total);
    // No row and a null sum both count as zero.
    const QVariant total = Q_Total->IsEmpty() ? QVariant() : Q_Total->FieldByName(QStringLiteral("QUANTIDADE_TOTAL"))->Value();
    const double soma = total.isValid() && !total.isNull() ? total.toDouble() : 0.0;
    if (Quatro(soma) > 0) {
        // With 10 typed on the item and lots converting to 6 and 3.5, the sum is 9.5, so the user
        // is warned and caNone keeps the window open.
        if (Quatro(Item("QUANTIDADE_DIGITADA").toDouble()) != Quatro(soma)) {
            ui::MessageDlg(QStringLiteral("Quantidade do Lote divergente da Quantidade da Nota !"), ui::mtWarning, {ui::mbOK});
            Action = ui::caNone;
            return;
        }
    } else {
        // Having no lot quantity is allowed: the user is warned, closing goes on and the item
        // receives the sum all the same.
        ui::MessageDlg(QStringLiteral("Devolução sem Lote Validade Informado. O Estoque não será Atualizado !"),
                       ui::mtWarning, {ui::mbOK});
    }
    db::TQuery* item = Editor()->Q_Item;
    item->Edit();
    // The sum goes in as the query returned it, without passing through Quatro.
    item->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(soma);
    item->Post();
    TF_Single_Form::FormClose(Sender, Action);
}
