/*
 * Lists the banks in a read-only grid and hands the same dataset, Q_Banco, to the detail window
 * for adding, changing and deleting. The dataset caches its changes, and UpdateSQL1 holds the
 * statements that write them, with insert and update both built from ColunasGravadas. Dataset
 * events fill in a new bank's defaults and correct the first remittance number before a post.
 * FormCreate has to run before any of the buttons, because it creates the detail window they use.
 */
#include "payables/banks/U_Banco.h"

#include "framework/Componentes.h"
#include "payables/banks/U_Banco_Detalhe.h"

// Set in FormCreate and cleared in FormDestroy, so it is null while no such window exists.
TF_Banco* F_Banco = nullptr;

namespace {

// What the window writes of a bank: the columns it edits and those it writes back as read. The
// first remittance number is never below 1, an empty one included.
const QStringList ColunasGravadas = {
    QStringLiteral("CODIGO_BANCO"), QStringLiteral("NOME"), QStringLiteral("HOME_PAGE"),
    QStringLiteral("BANCO_CORRESPONDENTE"), QStringLiteral("REMESSA_PAGAMENTO_ELETRONICO"),
    QStringLiteral("RETORNO_PAGAMENTO_ELETRONICO"), QStringLiteral("LEIAUTE_PAGFOR"), QStringLiteral("CODIGO_ISPB"),
    QStringLiteral("VERSAO_LEIAUTE_ARQUIVO_PAGFOR"), QStringLiteral("DENSIDADE_GRAVACAO_PAGFOR"),
    QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"), QStringLiteral("QUANTIDADE_CHEQUES"),
    QStringLiteral("QUANTIDADE_LINHAS"), QStringLiteral("LARGURA"), QStringLiteral("DIGITO_IMPRESSORA_CHEQUE"),
    QStringLiteral("LINHA_VALOR"), QStringLiteral("COLUNA_VALOR"), QStringLiteral("LINHA_EXTENSO1"),
    QStringLiteral("COLUNA_EXTENSO1"), QStringLiteral("LINHA_EXTENSO2"), QStringLiteral("COLUNA_EXTENSO2"),
    QStringLiteral("LINHA_NOMINAL"), QStringLiteral("COLUNA_NOMINAL"), QStringLiteral("LINHA_DATA"),
    QStringLiteral("COLUNA_DATA"), QStringLiteral("LINHA_ANO"), QStringLiteral("COLUNA_ANO"),
    QStringLiteral("LINHA_VENCIMENTO"), QStringLiteral("COLUNA_VENCIMENTO"), QStringLiteral("ANO_QUANTIDADE_CASAS"),
    QStringLiteral("DESCRICAO_VENCIMENTO"),
    QStringLiteral("COLUNA_VALOR_CHEQUE2"), QStringLiteral("COLUNA_EXTENSO1_CHEQUE2"),
    QStringLiteral("COLUNA_EXTENSO2_CHEQUE2"), QStringLiteral("COLUNA_NOMINAL_CHEQUE2"),
    QStringLiteral("COLUNA_DATA_CHEQUE2"), QStringLiteral("COLUNA_ANO_CHEQUE2"),
    QStringLiteral("COLUNA_VALOR_CHEQUE3"), QStringLiteral("COLUNA_EXTENSO1_CHEQUE3"),
    QStringLiteral("COLUNA_EXTENSO2_CHEQUE3"), QStringLiteral("COLUNA_NOMINAL_CHEQUE3"),
    QStringLiteral("COLUNA_DATA_CHEQUE3"), QStringLiteral("COLUNA_ANO_CHEQUE3"),
    QStringLiteral("IMPRESSAO_OITAVOS"), QStringLiteral("TIPO_NUMERACAO_BOLETO"),
    QStringLiteral("NUMERO_DOCUMENTO_BOLETO"), QStringLiteral("TAXA"), QStringLiteral("ENDERECO"),
    QStringLiteral("CIDADE"), QStringLiteral("CEP"), QStringLiteral("SEQUENCIAL_CONTA_GARANTIDA"),
    QStringLiteral("INCIDE_FLUXO"), QStringLiteral("SEQUENCIAL_CONTA_COBRANCA"),
};

// Gives the value side of a column in the insert and update statements. NOME becomes :NOME, so a
// parameter carries the name of the field that feeds it. The first remittance number is wrapped in
// NVL, which turns an empty one into 1; Q_BancoBeforePost lets empty values through and relies on
// this.
QString Valor(const QString& coluna)
{
    return coluna == QLatin1String("NUMERO_INICIAL_REMESSA_PAGFOR")
               ? QStringLiteral("NVL(:NUMERO_INICIAL_REMESSA_PAGFOR, 1)")
               : QLatin1Char(':') + coluna;
}

// Columns and values are joined from the same list in the same order, which keeps each value under
// its column: (CODIGO_BANCO, NOME, ...) against (:CODIGO_BANCO, :NOME, ...). A column added to the
// list must also be a field of Q_Banco to get a value.
QString InsereBanco()
{
    QStringList valores;
    for (const QString& c : ColunasGravadas)
        valores << Valor(c);
    return QStringLiteral("INSERT INTO NORIX_FIN.BANCO /*PRG#3466*/ (%1)\nVALUES (%2)")
        .arg(ColunasGravadas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

// Assigns every listed column, changed or not. The code itself is among them, so the row is found
// by its value before the edit: recoding bank 1 as 2 sets CODIGO_BANCO = 2 where CODIGO_BANCO = 1.
QString AlteraBanco()
{
    QStringList atribuicoes;
    for (const QString& c : ColunasGravadas)
        atribuicoes << c + QStringLiteral(" = ") + Valor(c);
    return QStringLiteral("UPDATE NORIX_FIN.BANCO /*PRG#3466*/ SET %1\n WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO")
        .arg(atribuicoes.join(QStringLiteral(", ")));
}

} // namespace

TF_Banco::TF_Banco(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Banco"));
    SetCaption(QStringLiteral("Banco"));
    SetClientWidth(640);
    SetClientHeight(400);

    // The outer join (+) keeps banks that have no account; their account number and name are null.
    // B.* supplies the fields that the write statements take as parameters.
    Q_Banco = CriaQuery(this, QStringLiteral("Q_Banco"), QStringLiteral(
        R"(SELECT /*PRG#3466*/ B.*, CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE
  FROM NORIX_FIN.BANCO B, NORIX_FIN.CONTA_CORRENTE CC
 WHERE CC.SEQUENCIAL_CONTA_CORRENTE(+) = B.SEQUENCIAL_CONTA_CORRENTE
 ORDER BY B.CODIGO_BANCO)"));
    // A post stays in the dataset until the cached updates are applied; only then do the
    // statements of UpdateSQL1 reach the database.
    Q_Banco->CachedUpdates = true;
    Q_Banco->AfterInsert = [this](db::TDataSet& d) { Q_BancoAfterInsert(d); };
    Q_Banco->BeforePost = [this](db::TDataSet& d) { Q_BancoBeforePost(d); };
    UpdateSQL1 = CriaComponente<db::TUpdateSQL>(this, nullptr, QStringLiteral("UpdateSQL1"));
    UpdateSQL1->InsertSQL.SetText(InsereBanco());
    UpdateSQL1->ModifySQL.SetText(AlteraBanco());
    // Uses the old code as the update does, so an edited but unapplied code still finds the stored
    // row.
    UpdateSQL1->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE FROM NORIX_FIN.BANCO /*PRG#3466*/ WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO)"));
    Q_Banco->SetUpdateObject(UpdateSQL1);
    DS_Banco = CriaFonte(this, QStringLiteral("DS_Banco"), Q_Banco);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Banco);
    DBGrid1->SetPopupMenu(PopupMenu1);
    DBGrid1->OnDblClick = ui::Method(this, &TF_Banco::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OnCliqueTitulo(c); };
    CriaColuna(DBGrid1, QStringLiteral("CODIGO_BANCO"), QStringLiteral("Código"), 60);
    CriaColuna(DBGrid1, QStringLiteral("NOME"), QStringLiteral("Nome"), 300);
    CriaColuna(DBGrid1, QStringLiteral("HOME_PAGE"), QStringLiteral("Home Page"), 240);

    // The handler for new records is attached here, whereas those for changing and deleting are
    // overrides of the base class.
    B_Novo->OnClick = ui::Method(this, &TF_Banco::B_NovoClick);
    B_Print->SetEnabled(true);
}

// The detail window is created once and reused for every bank. It is owned by this window and also
// receives it as an argument.
void TF_Banco::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_Banco;
    F_Banco = this;
    Detalhe = core::Create<TF_Banco_Detalhe>(this, this);
}

// The pointer is cleared after Release so that nothing here can reach the detail window again.
// F_Banco is reset only if it still points here: when a second window has taken it over,
// destroying the first leaves the second's entry alone.
void TF_Banco::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    if (Detalhe)
        Detalhe->Release();
    Detalhe = nullptr;
    if (F_Banco == this)
        F_Banco = nullptr;
}

// Goes through the button rather than straight to the detail window, so a double click does the
// same as the button and nothing while that is disabled.
void TF_Banco::DBGrid1DblClick(core::TObject* Sender)
{
    if (B_Altera->Enabled())
        B_Altera->Click();
}

// Needs no check for an empty list, since a new record does not depend on a current row.
void TF_Banco::B_NovoClick(core::TObject* Sender)
{
    Detalhe->NovoRegistro(Q_Banco);
}

void TF_Banco::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    // With no rows there is no current bank to edit. The inherited step has already run by then,
    // on an empty list too.
    if (Q_Banco->IsEmpty())
        return;
    Detalhe->AlteraRegistro(Q_Banco);
}

void TF_Banco::B_ExcluiClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    // The same guard as for changing: an empty list has no current bank to delete.
    if (Q_Banco->IsEmpty())
        return;
    Detalhe->ExcluiRegistro(Q_Banco);
}

void TF_Banco::B_PrintClick(core::TObject* Sender)
{
    // Set before the inherited call, so that the base class already has this grid when it prints.
    Grid = DBGrid1;
    TF_EntryGrid2::B_PrintClick(Sender);
}

// Fills the defaults of a new row as soon as it is inserted, before anything is typed. Fields not
// named here, NOME for example, are left as the insert made them.
void TF_Banco::Q_BancoAfterInsert(db::TDataSet& DataSet)
{
    const auto inteiro = [&](const char* campo, int valor) { DataSet.FieldByName(QLatin1String(campo))->SetAsInteger(valor); };
    const auto texto = [&](const char* campo, const QString& valor) { DataSet.FieldByName(QLatin1String(campo))->SetAsString(valor); };
    inteiro("BANCO_CORRESPONDENTE", 0);
    texto("LEIAUTE_PAGFOR", QStringLiteral("CNAB 240"));
    inteiro("NUMERO_INICIAL_REMESSA_PAGFOR", 1);
    // These numeric settings start at 0 instead of null.
    for (const char* campo : {"QUANTIDADE_CHEQUES", "QUANTIDADE_LINHAS", "LARGURA", "LINHA_VALOR", "COLUNA_VALOR",
                              "LINHA_EXTENSO1", "COLUNA_EXTENSO1", "LINHA_EXTENSO2", "COLUNA_EXTENSO2", "LINHA_NOMINAL",
                              "COLUNA_NOMINAL", "LINHA_DATA", "COLUNA_DATA", "LINHA_ANO", "COLUNA_ANO",
                              "COLUNA_VALOR_CHEQUE2", "COLUNA_EXTENSO1_CHEQUE2", "COLUNA_EXTENSO2_CHEQUE2",
                              "COLUNA_NOMINAL_CHEQUE2", "COLUNA_DATA_CHEQUE2", "COLUNA_ANO_CHEQUE2",
                              "COLUNA_VALOR_CHEQUE3", "COLUNA_EXTENSO1_CHEQUE3", "COLUNA_EXTENSO2_CHEQUE3",
                              "COLUNA_NOMINAL_CHEQUE3", "COLUNA_DATA_CHEQUE3", "COLUNA_ANO_CHEQUE3",
                              "IMPRESSAO_OITAVOS"})
        inteiro(campo, 0);
    inteiro("ANO_QUANTIDADE_CASAS", 4);
    texto("DESCRICAO_VENCIMENTO", QStringLiteral("BOM PARA "));
    texto("TIPO_NUMERACAO_BOLETO", QStringLiteral("B"));
    texto("NUMERO_DOCUMENTO_BOLETO", QStringLiteral("T"));
}

// Raises a first remittance number below 1 to 1 before the row is posted: 0 and -3 become 1, 5
// stays. A null is not touched here, as Valor replaces it when the row is written.
void TF_Banco::Q_BancoBeforePost(db::TDataSet& DataSet)
{
    db::TField* f = DataSet.FieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"));
    if (!f->IsNull() && f->AsFloat() < 1)
        f->SetAsInteger(1);
}
