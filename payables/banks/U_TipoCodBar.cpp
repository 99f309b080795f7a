/*
 * Edits one barcode type of a bank together with the layout rows that cut its code into fields.
 * The type is the current row of the bank detail's Q_TipoCodBar, while the rows sit in this
 * window's own Q_Config_Boleto, reopened by AbreCampos for the type's id. Rows are changed through
 * F_Config_Boleto, and the query's insert and post handlers supply the keys and refuse unknown
 * column names. A type being inserted or edited is stored before a row is added or changed. A
 * deletion that includes the rows hands the type's id to the OnCommit handler through
 * excluirCamposDe_.
 */
#include "payables/banks/U_TipoCodBar.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/banks/U_Banco_Detalhe.h"
#include "payables/banks/U_Config_Boleto.h"
#include "core/Exceptions.h"

// Asks Oracle's ALL_TAB_COLUMNS, so the answer covers what the connected user can see of the
// table. The dictionary keeps ordinary names in upper case and the comparison is exact: a name
// typed in lower case finds no row and gives false.
bool CampoModalidadeValido(const QString& nomeCampo)
{
    if (nomeCampo.isEmpty())
        return false;
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CampoModalidade"), QStringLiteral(
            R"(SELECT /*PRG#3467*/ COLUMN_NAME
  FROM ALL_TAB_COLUMNS
 WHERE OWNER = 'NORIX_FIN'
   AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE'
   AND COLUMN_NAME = :NOME_CAMPO)")));
        q->ParamByName(QStringLiteral("NOME_CAMPO"))->SetAsString(nomeCampo);
        q->Open();
        return !q->IsEmpty();
    } catch (const std::exception&) {
        return false;   // a lookup that fails proves no column: the name is refused
    }
}

TF_TipoCodBar::TF_TipoCodBar(core::TComponent* owner, TF_Banco_Detalhe* banco) : TF_DetailGrid2(owner), banco_(banco)
{
    SetName(QStringLiteral("F_TipoCodBar"));
    SetCaption(QStringLiteral("Tipo de CodBar"));
    SetClientWidth(600);
    SetClientHeight(420);
    // The description and the default flag are bound to the bank detail's source, so typing here
    // edits that query's current row directly and no copy is kept.
    db::TDataSource* fonte = banco->DS_TipoCodBar;

    CriaLabel(this, this, QStringLiteral("Lb_dbCodigoTipo"), QStringLiteral("Código"), 8, 40);
    dbCodigoTipo = CriaComponente<ui::TDBText>(this, this, QStringLiteral("dbCodigoTipo"));
    dbCodigoTipo->SetBounds(8, 58, 60, 17);
    dbCodigoTipo->SetDataSource(fonte);
    dbCodigoTipo->SetDataField(QStringLiteral("ID_TIPO_CODBAR"));
    dbDescricaoTipo = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("dbDescricaoTipo"),
                                                     QStringLiteral("Descrição"), fonte, QStringLiteral("DESCRICAO"),
                                                     76, 56, 380);
    Chk_Padrao = CriaComponente<ui::TDBCheckBox>(this, this, QStringLiteral("Chk_Padrao"));
    Chk_Padrao->SetCaption(QStringLiteral("Padrão"));
    Chk_Padrao->SetBounds(470, 58, 100, 17);
    Chk_Padrao->SetDataSource(fonte);
    Chk_Padrao->SetDataField(QStringLiteral("CODIGO_BARRA_PADRAO"));
    Chk_Padrao->SetValueChecked(QStringLiteral("1"));
    Chk_Padrao->SetValueUnchecked(QStringLiteral("0"));

    // Read from a view, since the grid shows DESCRICAO_TIPO, which the table statements below do
    // not write. Changes go to CONFIG_BOLETO through the update object.
    Q_Config_Boleto = CriaQuery(this, QStringLiteral("Q_Config_Boleto"), QStringLiteral(
        R"(SELECT /*PRG#3467*/ V.SEQUENCIAL_CONFIG_BOLETO, V.ID_TIPO_CODBAR, V.CODIGO_BANCO, V.ORDEM, V.DESCRICAO,
       V.NOME_CAMPO, V.POSICAO, V.TAMANHO, V.TIPO, V.DESCRICAO_TIPO
  FROM norix_fin.V_Config_Boleto V
 WHERE V.ID_TIPO_CODBAR = :ID_TIPO_CODBAR
 ORDER BY V.TIPO, V.ORDEM)"));
    Q_Config_Boleto->CachedUpdates = true;
    Q_Config_Boleto->AfterInsert = [this](db::TDataSet& d) { Q_Config_BoletoAfterInsert(d); };
    Q_Config_Boleto->BeforePost = [this](db::TDataSet& d) { Q_Config_BoletoBeforePost(d); };
    Upd_Config_Boleto = CriaComponente<db::TUpdateSQL>(this, nullptr, QStringLiteral("Upd_Config_Boleto"));
    Upd_Config_Boleto->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_FIN.CONFIG_BOLETO /*PRG#3467*/ (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, ORDEM, DESCRICAO,
       NOME_CAMPO, POSICAO, TAMANHO, TIPO)
VALUES (:SEQUENCIAL_CONFIG_BOLETO, :ID_TIPO_CODBAR, :ORDEM, :DESCRICAO, :NOME_CAMPO, :POSICAO, :TAMANHO, :TIPO))"));
    // The OLD_ parameter carries the key as it was read, so the row is still found although the
    // statement also sets the key column.
    Upd_Config_Boleto->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_FIN.CONFIG_BOLETO /*PRG#3467*/
   SET SEQUENCIAL_CONFIG_BOLETO = :SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR = :ID_TIPO_CODBAR, ORDEM = :ORDEM,
       DESCRICAO = :DESCRICAO, NOME_CAMPO = :NOME_CAMPO, POSICAO = :POSICAO, TAMANHO = :TAMANHO, TIPO = :TIPO
 WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO)"));
    Upd_Config_Boleto->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE FROM NORIX_FIN.CONFIG_BOLETO /*PRG#3467*/ WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO)"));
    Q_Config_Boleto->SetUpdateObject(Upd_Config_Boleto);
    DS_Config_Boleto = CriaFonte(this, QStringLiteral("DS_Config_Boleto"), Q_Config_Boleto);

    cxGridCfgBoleto = CriaComponente<ui::TcxGrid>(this, this, QStringLiteral("cxGridCfgBoleto"));
    cxGridCfgBoleto->SetBounds(8, 90, 476, 320);
    DBTVCfgBoleto = CriaComponente<ui::TcxGridDBTableView>(this, nullptr, QStringLiteral("DBTVCfgBoleto"));
    cxGridCfgBoleto->AddLevel()->SetGridView(DBTVCfgBoleto);
    DBTVCfgBoleto->DataController()->SetDataSource(DS_Config_Boleto);
    DBTVCfgBoleto->SetEditing(false);
    for (auto [campo, titulo, largura] :
         {std::tuple{"ORDEM", "Ordem", 50}, {"NOME_CAMPO", "Campo", 150}, {"DESCRICAO", "Descrição Campo", 160},
          {"POSICAO", "Posição", 55}, {"TAMANHO", "Tamanho", 55}, {"DESCRICAO_TIPO", "Tipo", 100}}) {
        ui::TcxGridDBColumn* c = DBTVCfgBoleto->CreateColumn();
        c->SetName(QStringLiteral("DBTVCfgBoleto") + QLatin1String(campo));
        c->DataBinding()->SetFieldName(QLatin1String(campo));
        c->SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
        c->Editing = false;
        // The type's description becomes the group heading and its own column is hidden. The query
        // orders by TIPO and then ORDEM, so the rows of a group come in layout order.
        if (QLatin1String(campo) == QLatin1String("DESCRICAO_TIPO")) {
            c->SetGroupIndex(0);
            c->SetVisible(false);
        }
    }

    bt_Adiciona = CriaSpeedButton(this, this, QStringLiteral("bt_Adiciona"), QStringLiteral("Adiciona"), 492, 90, 100);
    bt_Modifica = CriaSpeedButton(this, this, QStringLiteral("bt_Modifica"), QStringLiteral("Modifica"), 492, 120, 100);
    bt_Excluir = CriaSpeedButton(this, this, QStringLiteral("bt_Excluir"), QStringLiteral("Exclui"), 492, 150, 100);
    for (ui::TSpeedButton* b : {bt_Adiciona, bt_Modifica, bt_Excluir})
        b->OnClick = ui::Method(this, &TF_TipoCodBar::ChamaCadastroConfigBoleto);

    OnDestroy = ui::Method(this, &TF_TipoCodBar::FormDestroy);
}

void TF_TipoCodBar::FormCreate(core::TObject* Sender)
{
    FirstTabField = dbDescricaoTipo;
    TF_DetailGrid2::FormCreate(Sender);
    // Two conditions must hold before layout rows are removed: the commit is a deletion, and
    // ExcluiComCampos has left an id in excluirCamposDe_. Taking the id from that field keeps the
    // handler independent of which type is the current row at that moment.
    OnCommit = [this](bool Exclusao) {
        if (!Exclusao || excluirCamposDe_ == 0)
            return;
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ExcluiCampos"), QStringLiteral(
            R"(DELETE FROM NORIX_FIN.CONFIG_BOLETO /*PRG#3467*/ WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR)")));
        q->ParamByName(QStringLiteral("ID_TIPO_CODBAR"))->SetAsFloat(excluirCamposDe_);
        q->ExecSQL();
    };
    F_Config_Boleto = core::Create<TF_Config_Boleto>(this, this);
}

// The pointer is cleared after the release, so a repeated call finds nothing to release.
void TF_TipoCodBar::FormDestroy(core::TObject* Sender)
{
    if (F_Config_Boleto)
        F_Config_Boleto->Release();
    F_Config_Boleto = nullptr;
}

double TF_TipoCodBar::IdTipoCodBar() const
{
    return banco_->Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->AsFloat();
}

// A new parameter value counts only from the next opening, hence the close first. Reopening also
// rereads the view and loses the cursor position, which ChamaCadastroConfigBoleto restores.
void TF_TipoCodBar::AbreCampos()
{
    Q_Config_Boleto->Close();
    Q_Config_Boleto->ParamByName(QStringLiteral("ID_TIPO_CODBAR"))->SetAsFloat(IdTipoCodBar());
    Q_Config_Boleto->Open();
}

void TF_TipoCodBar::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    AbreCampos();
    if (!Q_Config_Boleto->IsEmpty())
        DBTVCfgBoleto->ViewData()->Expand(true);
}

// Leaves the id in excluirCamposDe_ just for the length of ExcluiRegistro. Both ways out set it
// back to 0, also an abort or a database error, so a later deletion without `campos` cannot take
// rows along. For type 12 with `campos` the field holds 12 during the call; without it the field
// holds 0 and the commit handler returns.
void TF_TipoCodBar::ExcluiComCampos(db::TQuery* tipos, bool campos)
{
    excluirCamposDe_ = campos ? tipos->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->AsFloat() : 0;
    try {
        ExcluiRegistro(tipos);
    } catch (...) {
        excluirCamposDe_ = 0;
        throw;
    }
    excluirCamposDe_ = 0;
}

// Serves the three buttons, told apart by Sender. Exclui works on the current row and does nothing
// on an empty list; the other two store the type, return it to edit, open the row window and
// reload the grid.
void TF_TipoCodBar::ChamaCadastroConfigBoleto(core::TObject* Sender)
{
    db::TQuery* tipo = banco_->Q_TipoCodBar;
    if (Sender == bt_Excluir) {
        if (Q_Config_Boleto->IsEmpty())
            return;
        F_Config_Boleto->ExcluiRegistro(Q_Config_Boleto);
        // A type in browse state goes back into edit, as in the other branch, so the window
        // carries on with an editable type.
        if (tipo->State() == db::dsBrowse)
            tipo->Edit();
        return;
    }
    // The type must be stored before its rows name it.
    if (tipo->State() == db::dsInsert || tipo->State() == db::dsEdit)
        Grava();
    if (tipo->State() == db::dsBrowse)
        tipo->Edit();
    // Taken before the reopening, which loses the position. It is the row selected before the row
    // window opened, so the selection returns there after an addition too. An empty list gives an
    // invalid value and no search.
    const QVariant atual = Q_Config_Boleto->IsEmpty()
                               ? QVariant()
                               : Q_Config_Boleto->FieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"))->Value();
    if (Sender == bt_Adiciona)
        F_Config_Boleto->NovoRegistro(Q_Config_Boleto);
    else if (!Q_Config_Boleto->IsEmpty())
        F_Config_Boleto->AlteraRegistro(Q_Config_Boleto);
    AbreCampos();
    DBTVCfgBoleto->ViewData()->Expand(true);
    if (atual.isValid() && !atual.isNull())
        Q_Config_Boleto->Locate(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"), atual);
}

// Fills in what the user does not type: key, type id, TIPO 0 and the next ORDEM. The order counts
// only stored rows of TIPO 0, matching the default just set: with 1, 2 and 5 stored the new row
// gets 6, and with none NVL makes it 1.
void TF_TipoCodBar::Q_Config_BoletoAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"))
        ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_CONFIG_BOLETO")));
    DataSet.FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->SetAsFloat(IdTipoCodBar());
    DataSet.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(0);
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ProximaOrdem"), QStringLiteral(
        R"(SELECT /*PRG#3467*/ NVL(MAX(ORDEM), 0) + 1 ORDEM
  FROM NORIX_FIN.CONFIG_BOLETO
 WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR
   AND TIPO = 0)")));
    q->ParamByName(QStringLiteral("ID_TIPO_CODBAR"))->SetAsFloat(IdTipoCodBar());
    q->Open();
    DataSet.FieldByName(QStringLiteral("ORDEM"))->SetAsInteger(q->Fields(0)->AsInteger());
}

// The abort comes before the row is posted, so a name that is not a column does not get into the
// cached updates. A lookup that fails is refused the same way.
void TF_TipoCodBar::Q_Config_BoletoBeforePost(db::TDataSet& DataSet)
{
    if (!CampoModalidadeValido(DataSet.FieldByName(QStringLiteral("NOME_CAMPO"))->AsString())) {
        ui::MessageDlg(QStringLiteral("Nome de Campo Inválido!"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
}
