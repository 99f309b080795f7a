/*
 * Builds the list window for return reasons and keeps a single cached query at its centre. The
 * buttons hand Q_MotivoDevolucao to the detail window in Detalhe, which works on that same
 * dataset, and UpdateSQL1 supplies the statements that write the cached changes to the table.
 * Handlers on the query fill in a new row and keep the Sim/Não display columns in step with their
 * 0/1 columns. The ATIVO parameter must have a value before any open, so FormCreate sets it first
 * and AbreMotivos then follows the radio group.
 */
#include "customer_returns/U_MotivoDevolucao.h"

#include "customer_returns/U_MotivoDevolucaoDetalhe.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"

// Points to the list window created last, or is null; FormDestroy clears it only when it still
// points to the window being destroyed.
TF_MotivoDevolucao* F_MotivoDevolucao = nullptr;

TF_MotivoDevolucao::TF_MotivoDevolucao(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_MotivoDevolucao"));
    SetCaption(QStringLiteral("Motivo Devolução"));
    SetClientWidth(660);
    SetClientHeight(380);

    // In the two DECODE columns 0 becomes 'Não' and anything else, null included, becomes 'Sim'.
    // They are computed, so they exist for display only and have no place in the write statements
    // below.
    Q_MotivoDevolucao = CriaQuery(this, QStringLiteral("Q_MotivoDevolucao"), QStringLiteral(
        R"(SELECT * FROM ( /*PRG#5134*/
SELECT M.CODIGO_MOTIVO_DEVOLUCAO_VENDA, M.DESCRICAO, M.GERA_ENTRADA_ESTOQUE, M.EFETUA_ABATIMENTO_TITULO,
       M.CODIGO_BAIXA_DEVOLUCAO, M.DEDUZIR_COTA_VENDA, M.GERA_DEBITO_COMISSAO_AGENTE,
       M.INSTRUCAO_COBRANCA_COM_ENVIO, M.INSTRUCAO_COBRANCA_SEM_ENVIO, M.QUEBRA_PESO, M.CONFIRMAR_MOTIVO,
       M.ID_SETOR_OCORRENCIA_DEVOLUCAO, M.ATIVO,
       DECODE(M.QUEBRA_PESO, 0, 'Não', 'Sim') DESCRICAO_QUEBRA_PESO,
       DECODE(M.CONFIRMAR_MOTIVO, 0, 'Não', 'Sim') DESCRICAO_CONFIRMAR
  FROM NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA M
 WHERE M.ATIVO  = :ATIVO
 ORDER BY M.CODIGO_MOTIVO_DEVOLUCAO_VENDA ))"));
    Q_MotivoDevolucao->CachedUpdates = true;
    Q_MotivoDevolucao->AfterInsert = [this](db::TDataSet& d) { Q_MotivoDevolucaoAfterInsert(d); };
    Q_MotivoDevolucao->BeforePost = [this](db::TDataSet& d) { Q_MotivoDevolucaoBeforePost(d); };
    UpdateSQL1 = new db::TUpdateSQL(this);
    UpdateSQL1->SetName(QStringLiteral("UpdateSQL1"));
    // Only six columns are written. The accounting and collection columns that the query also
    // reads are left to the table's defaults on insert and stay untouched on update.
    UpdateSQL1->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA (CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO, QUEBRA_PESO,
       CONFIRMAR_MOTIVO, ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO)
VALUES (:CODIGO_MOTIVO_DEVOLUCAO_VENDA, :DESCRICAO, :QUEBRA_PESO, :CONFIRMAR_MOTIVO,
       :ID_SETOR_OCORRENCIA_DEVOLUCAO, :ATIVO))"));
    // The row is found by the OLD_ value of the key, that is, the code as it was read and not as
    // it may stand in the edited record.
    UpdateSQL1->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA SET DESCRICAO = :DESCRICAO, QUEBRA_PESO = :QUEBRA_PESO,
       CONFIRMAR_MOTIVO = :CONFIRMAR_MOTIVO, ID_SETOR_OCORRENCIA_DEVOLUCAO = :ID_SETOR_OCORRENCIA_DEVOLUCAO,
       ATIVO = :ATIVO
 WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = :OLD_CODIGO_MOTIVO_DEVOLUCAO_VENDA)"));
    UpdateSQL1->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE FROM NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA
 WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = :OLD_CODIGO_MOTIVO_DEVOLUCAO_VENDA)"));
    Q_MotivoDevolucao->SetUpdateObject(UpdateSQL1);
    DS_MotivoDevolucao = CriaFonte(this, QStringLiteral("DS_MotivoDevolucao"), Q_MotivoDevolucao);

    pnlAtivo = CriaPainel(this, this, QStringLiteral("pnlAtivo"), ui::alTop, 44);
    rdgAtivos = CriaComponente<ui::TRadioGroup>(this, pnlAtivo, QStringLiteral("rdgAtivos"));
    rdgAtivos->SetBounds(8, 2, 220, 38);
    rdgAtivos->SetColumns(2);
    rdgAtivos->Items()->Add(QStringLiteral("Ativo"));
    rdgAtivos->Items()->Add(QStringLiteral("Inativo"));
    rdgAtivos->SetItemIndex(0);
    rdgAtivos->OnClick = ui::Method(this, &TF_MotivoDevolucao::rdgAtivosClick);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_MotivoDevolucao);
    DBGrid1->SetPopupMenu(PopupMenu1);
    DBGrid1->OnDblClick = [this](core::TObject* s) { B_AlteraClick(s); };
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OnCliqueTitulo(c); };
    CriaColuna(DBGrid1, QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), QStringLiteral("Código"), 99);
    CriaColuna(DBGrid1, QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 342);
    CriaColuna(DBGrid1, QStringLiteral("DESCRICAO_QUEBRA_PESO"), QStringLiteral("Quebra de Peso"), 87)->SetAlignment(ui::taCenter);
    CriaColuna(DBGrid1, QStringLiteral("DESCRICAO_CONFIRMAR"), QStringLiteral("Confirmar Motivo"), 93)->SetAlignment(ui::taCenter);

    B_Novo->OnClick = ui::Method(this, &TF_MotivoDevolucao::B_NovoClick);
    B_Print->SetEnabled(true);
}

void TF_MotivoDevolucao::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_MotivoDevolucao;
    // The base show opens the list before ours reopens it on the radio group's value.
    Q_MotivoDevolucao->ParamByName(QStringLiteral("ATIVO"))->SetAsInteger(1);
    F_MotivoDevolucao = this;
    // The detail window binds its controls to DS_MotivoDevolucao in its own constructor, so it can
    // only be created once this window's constructor has built that source.
    Detalhe = core::Create<TF_MotivoDevolucaoDetalhe>(this, this);
    F_MotivoDevolucaoDetalhe = Detalhe;
}

// The second opening matters when the window is shown again with "Inativo" chosen: the list then
// matches the radio group.
void TF_MotivoDevolucao::FormShow(core::TObject* Sender)
{
    TF_EntryGrid2::FormShow(Sender);
    AbreMotivos();
}

// Releases the detail window, then clears the two global pointers only if they still refer to this
// pair, so that another instance's pointers survive.
void TF_MotivoDevolucao::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    if (Detalhe)
        Detalhe->Release();
    if (F_MotivoDevolucaoDetalhe == Detalhe)
        F_MotivoDevolucaoDetalhe = nullptr;
    Detalhe = nullptr;
    if (F_MotivoDevolucao == this)
        F_MotivoDevolucao = nullptr;
}

void TF_MotivoDevolucao::AbreMotivos()
{
    Q_MotivoDevolucao->Close();
    // Item 1 ("Inativo") gives ATIVO = 0; any other index, including -1 for no choice, gives 1.
    Q_MotivoDevolucao->ParamByName(QStringLiteral("ATIVO"))->SetAsInteger(rdgAtivos->ItemIndex() == 1 ? 0 : 1);
    Q_MotivoDevolucao->Open();
}

void TF_MotivoDevolucao::rdgAtivosClick(core::TObject* Sender)
{
    AbreMotivos();
    if (DBGrid1->CanFocus())
        DBGrid1->SetFocus();
}

void TF_MotivoDevolucao::B_NovoClick(core::TObject* Sender)
{
    Detalhe->NovoRegistro(Q_MotivoDevolucao);
}

// The base handler runs first and may stop the action by raising; after it, an empty list is left
// alone because there is no row to edit.
void TF_MotivoDevolucao::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (Q_MotivoDevolucao->IsEmpty())
        return;
    Detalhe->AlteraRegistro(Q_MotivoDevolucao);
}

void TF_MotivoDevolucao::B_ExcluiClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    if (Q_MotivoDevolucao->IsEmpty())
        return;
    Detalhe->ExcluiRegistro(Q_MotivoDevolucao);
}

void TF_MotivoDevolucao::B_PrintClick(core::TObject* Sender)
{
    // The inherited Grid has to point at this window's grid before the base print handler runs.
    Grid = DBGrid1;
    TF_EntryGrid2::B_PrintClick(Sender);
}

// Gives a new row its key and defaults as soon as it is inserted. The code is drawn from the
// sequence before the row is posted, so a cancelled insert can leave a gap in the numbering. The
// display columns are filled by hand, since DECODE works only on fetched rows.
void TF_MotivoDevolucao::Q_MotivoDevolucaoAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("codigo_motivo_devolucao_venda"))
        ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("Norix_Ven.Sq_Motivo_Devolucao_Venda")));
    DataSet.FieldByName(QStringLiteral("QUEBRA_PESO"))->SetAsInteger(0);
    DataSet.FieldByName(QStringLiteral("DESCRICAO_QUEBRA_PESO"))->SetAsString(QStringLiteral("Não"));
    DataSet.FieldByName(QStringLiteral("CONFIRMAR_MOTIVO"))->SetAsInteger(1);
    DataSet.FieldByName(QStringLiteral("DESCRICAO_CONFIRMAR"))->SetAsString(QStringLiteral("Sim"));
    DataSet.FieldByName(QStringLiteral("ATIVO"))->SetAsInteger(1);
}

// Recomputes the two display texts from the edited values. Without this, a row whose QUEBRA_PESO
// went from 0 to 1 would still read "Não" in the grid until the query was reopened.
void TF_MotivoDevolucao::Q_MotivoDevolucaoBeforePost(db::TDataSet& DataSet)
{
    const auto simNao = [](db::TField* f) { return f->AsInteger() != 0 ? QStringLiteral("Sim") : QStringLiteral("Não"); };
    DataSet.FieldByName(QStringLiteral("DESCRICAO_QUEBRA_PESO"))->SetAsString(simNao(DataSet.FieldByName(QStringLiteral("QUEBRA_PESO"))));
    DataSet.FieldByName(QStringLiteral("DESCRICAO_CONFIRMAR"))->SetAsString(simNao(DataSet.FieldByName(QStringLiteral("CONFIRMAR_MOTIVO"))));
}
