// The "Títulos Liquidados" tab of TF_Recebimento_Titulo: the settlements of a period as movements
// (direct settlements, bank movements, pre-dated cheques and conversions), the titles of the
// chosen one, and their cancellation.
#include "receivables/U_Recebimento_Titulo.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_RRelatorioNotaPromissoria.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"

namespace {

// The movements of the period of the types the user may use, each kind distinct within itself,
// of the chosen company and local company and, unless 0, of the chosen type.
const QString Condicoes = QStringLiteral(R"(
   AND B.RECEBER = 1 AND NORIX_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(B.CODIGO_TIPO_BAIXA) = 1
   AND (:EMPRESA = 0 OR T.CODIGO_EMPRESA = :EMPRESA) AND (:LOCAL = 0 OR NVL(T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA) = :LOCAL)
   AND (:TIPO_BAIXA = 0 OR B.CODIGO_TIPO_BAIXA = :TIPO_BAIXA))");

// Joins four SELECTs with UNION ALL, one for each kind of settlement. They share ten columns by
// position, so a column added to one must be added to the rest at the same place. The keys that do
// not apply to a kind are given as 0, and MovimentoAtual tells the kinds apart by those zeros.
QString TextoMovimentos()
{
    // The column names come from this first SELECT, since a union takes them from there. B.TIPO <>
    // 'V' leaves out the settlements made by conversions, which lie in the same table: the last
    // SELECT lists them as one row per conversion, and without the test their amounts would be
    // counted twice.
    const QString movimentos = QStringLiteral(R"(SELECT DISTINCT TRUNC(F.DATA) DATA, 'T I T' ESPECIE, T.NUMERO_TITULO DOCUMENTO, F.VALOR_LIQUIDO VALOR,
       F.ID_RECEBIMENTO_FATURA SEQUENCIAL_RECEBIMENTO_FATURA, T.SEQUENCIAL_TITULO_RECEBER TITULO, 0 MOVIMENTO_BANCARIO,
       0 CHEQUE_PRE, B.DESCRICAO DESCRICAO_HISTORICO, B.CODIGO_TIPO_BAIXA
  FROM NORIX_FIN.RECEBIMENTO_FATURA F
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = F.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA
 WHERE TRUNC(F.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL AND B.TIPO <> 'V')") + Condicoes + QStringLiteral(R"(
UNION ALL
SELECT DISTINCT TRUNC(M.DATA), TO_CHAR(M.CODIGO_ESPECIE_MOVIMENTO), M.DOCUMENTO, M.VALOR, 0, 0, M.SEQUENCIAL_MOVIMENTO_BANCARIO, 0,
       H.DESCRICAO, B.CODIGO_TIPO_BAIXA
  FROM NORIX_FIN.MOVIMENTO_BANCARIO M
  JOIN NORIX_FIN.RECEBIMENTO_TITULO R ON R.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA
  LEFT JOIN NORIX_FIN.HISTORICO_BANCARIO H ON H.CODIGO_HISTORICO_BANCARIO = M.CODIGO_HISTORICO
 WHERE TRUNC(R.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL AND T.VALOR_RECEBIDO IS NOT NULL)") + Condicoes + QStringLiteral(R"(
UNION ALL
SELECT DISTINCT TRUNC(C.DATA), 'P R E', TO_CHAR(C.NUMERO_CHEQUE), C.VALOR, 0, 0, 0, C.SEQUENCIAL_CHEQUE_PRE, B.DESCRICAO,
       B.CODIGO_TIPO_BAIXA
  FROM NORIX_FIN.CHEQUE_PRE C
  JOIN NORIX_FIN.LINK_RECEBIMENTO_CHEQUE L ON L.SEQUENCIAL_CHEQUE_PRE = C.SEQUENCIAL_CHEQUE_PRE
  JOIN NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE RC ON RC.ID_RECEBIMENTO_TITULO_CHEQUE = L.ID_RECEBIMENTO_TITULO_CHEQUE
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RC.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = RC.CODIGO_TIPO_BAIXA
 WHERE TRUNC(RC.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL AND T.VALOR_RECEBIDO IS NOT NULL)") + Condicoes + QStringLiteral(R"(
UNION ALL
SELECT DISTINCT CV.DATA, 'CONV.', TO_CHAR(CV.SEQUENCIAL_CONVERSAO),
       (SELECT SUM(D.VALOR) FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER ID
          JOIN NORIX_FIN.TITULO_RECEBER D ON D.SEQUENCIAL_TITULO_RECEBER = ID.SEQUENCIAL_TITULO_DESTINO
         WHERE ID.SEQUENCIAL_CONVERSAO = CV.SEQUENCIAL_CONVERSAO),
       CV.SEQUENCIAL_CONVERSAO, 0, 0, 0, 'CONVERSÃO DE TÍTULOS', B.CODIGO_TIPO_BAIXA
  FROM NORIX_FIN.CONVERSAO_TITULO_RECEBER CV
  JOIN NORIX_FIN.ITEM_CONVERSAO_RECEBER I ON I.SEQUENCIAL_CONVERSAO = CV.SEQUENCIAL_CONVERSAO
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_ORIGEM
  JOIN NORIX_FIN.RECEBIMENTO_FATURA F ON F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA
 WHERE TRUNC(CV.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL AND B.TIPO = 'V')") + Condicoes;
    // The movement text goes in twice, once for the rows and once for a one-row sum joined to all
    // of them. With movements of 100, 250 and 50, each of the three rows also carries VALOR_TOTAL
    // 400 and QUANTIDADE_TOTAL 3, so the totals can be read from whichever row is current.
    return QStringLiteral("SELECT U.*, S.VALOR_TOTAL, S.QUANTIDADE_TOTAL\n  FROM (") + movimentos
           + QStringLiteral(") U,\n       (SELECT SUM(VALOR) VALOR_TOTAL, COUNT(*) QUANTIDADE_TOTAL FROM (") + movimentos
           + QStringLiteral(")) S\n ORDER BY U.DATA");
}

// The titles of a movement, from its settlement table `tabela` (alias S) chosen by `condicao`.
QString TextoDetalhe(const QString& tabela, const QString& chave, const QString& condicao)
{
    // The four callers get the same columns for the grid and differ in the last one, `chave`,
    // which identifies the settlement row. NVL is needed because a null surcharge or discount
    // would make the whole sum null: 5 plus null is null, not 5. The LEFT JOIN keeps titles
    // without a species in the list.
    return QStringLiteral(R"(SELECT E.CODIGO_ESPECIE, T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_CLIENTE,
       SUBSTR(NORIX_FIN.DESCRICAO_TITULO_RECEBER(T.SEQUENCIAL_TITULO_RECEBER), 1, 40) DESCRICAO, S.VALOR_BRUTO,
       NVL(S.ACRESCIMO1, 0) + NVL(S.ACRESCIMO2, 0) ACRESCIMOS, NVL(S.DESCONTO1, 0) + NVL(S.DESCONTO2, 0) DESCONTOS,
       S.VALOR_LIQUIDO, )") + chave + QStringLiteral(R"(
  FROM )") + tabela + QStringLiteral(R"( S
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = S.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN NORIX_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE )") + condicao + QStringLiteral("\n ORDER BY E.CODIGO_ESPECIE, T.NUMERO_TITULO");
}

// Runs a statement that returns no rows. The values are bound by position, so their order must be
// that of the parameters in the text. It opens no transaction of its own; callers that need
// several statements to stand or fall together wrap them in one.
void ExecutaLiquidados(const QString& sql, const QVariantList& valores)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Executa"), sql));
    for (int i = 0; i < valores.size(); ++i)
        q->Params().Items(i)->SetValue(valores[i]);
    q->ExecSQL();
}

// Reads the first column of a query with one parameter into a list, which is empty when no row
// matches. The list no longer depends on the query, so it can be taken before the rows are deleted
// and used afterwards.
QVariantList ColunaLiquidados(const QString& sql, const QVariant& valor)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Coluna"), sql));
    q->Params().Items(0)->SetValue(valor);
    q->Open();
    QVariantList valores;
    for (; !q->Eof(); q->Next())
        valores << q->Fields(0)->Value();
    return valores;
}

// The settlements about to be cancelled, rows of `tabela` (alias S) chosen by `condicao`, kept in
// the cancellation history of their titles with the day and amount they had received.
void RegistraCancelamento(const QString& tabela, const QString& condicao, const QVariantList& valores)
{
    // The history is copied from the settlement rows themselves, so this must run before they are
    // deleted; afterwards the SELECT would find nothing and write nothing, without an error. A
    // bank movement that settled three titles leaves three history rows, one per title. `condicao`
    // has to use the alias S.
    ExecutaLiquidados(QStringLiteral(R"(INSERT INTO NORIX_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO_LIQ, TIPO,
  ID_DOCUMENTO, DATA, VALOR, USUARIO, DATA_CRIACAO)
SELECT NORIX_FIN.SQ_HISTORICO_CANCELAMENTO_LIQ.NEXTVAL, 'R', S.SEQUENCIAL_TITULO_RECEBER, TRUNC(S.DATA), S.VALOR_LIQUIDO, USER,
       SYSDATE
  FROM )") + tabela + QStringLiteral(" S\n WHERE ") + condicao,
                      valores);
}

// What the database keeps of the titles' settlements in the titles, once their rows changed.
void AtualizaTitulos(const QVariantList& titulos)
{
    // One call per title, made after the settlement rows have been deleted, so that the package
    // works on what is left of them.
    for (const QVariant& t : titulos)
        ExecutaLiquidados(QStringLiteral("BEGIN NORIX_FIN.PKG_TITULO_RECEBER.ATUALIZA_LIQUIDACAO(:TITULO); END;"), {t});
}

} // namespace

// Creates the queries first, then the data sources and controls bound to them. The event handlers
// set here use buttons and labels created further down; that works because they run when a query
// is opened or scrolled, and nothing is opened while the tab is being built.
void TF_Recebimento_Titulo::CriaAbaLiquidados()
{
    TabSheet2 = CriaAba(this, PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Títulos Liquidados"));
    Q_Tipo_Baixa = CriaQuery(this, QStringLiteral("Q_Tipo_Baixa"), QStringLiteral(
        R"(SELECT 0 CODIGO_TIPO_BAIXA, '<Todos>' DESCRICAO FROM DUAL
UNION ALL
SELECT CODIGO_TIPO_BAIXA, DESCRICAO FROM NORIX_FIN.TIPO_BAIXA
 WHERE TIPO IN ('C', 'B', 'N', 'D', 'F', 'V') AND RECEBER = 1
   AND NORIX_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1
 ORDER BY 1)"));
    DS_Tipo_Baixa = CriaFonte(this, QStringLiteral("DS_Tipo_Baixa"), Q_Tipo_Baixa);
    Q_Baixa = CriaQuery(this, QStringLiteral("Q_Baixa"), TextoMovimentos());
    // The period parameters are typed as dates before the first opening, to match the TRUNC(...)
    // BETWEEN comparisons.
    for (const char* d : {"DATA_INICIAL", "DATA_FINAL"})
        Q_Baixa->ParamByName(QLatin1String(d))->DataType = db::ftDateTime;
    // Sets the state that depends on the list as a whole; what depends on the current row is set
    // by Q_BaixaAfterScroll.
    Q_Baixa->AfterOpen = [this](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_TOTAL"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral("##,###,##0.00");
        const bool linhas = !d.IsEmpty();
        // Cancelling needs both a row to cancel and the user's permission. Modifying is allowed
        // here for any non-empty list and is then narrowed by Q_BaixaAfterScroll, which disables
        // it on a conversion.
        b_cancelar->SetEnabled(linhas && permite_cancelar == 1);
        b_modifica->SetEnabled(linhas);
        // Any row would do, as each repeats the totals. DisplayText gives the amount in the format
        // set just above, so the format has to be set first.
        Lb_ValorTotal->SetCaption(linhas ? d.FieldByName(QStringLiteral("VALOR_TOTAL"))->DisplayText() : QString());
        Lb_Quantidade->SetCaption(linhas ? d.FieldByName(QStringLiteral("QUANTIDADE_TOTAL"))->AsString() : QString());
        // With no rows, Q_BaixaAfterScroll returns before it touches the buttons. The details and
        // buttons left from an earlier list are therefore cleared here, or the user would still
        // see titles of a movement no longer listed.
        if (!linhas) {
            for (db::TQuery* q : {Q_Recebimento_Fatura, Q_Recebimento, Q_Recebimento_Titulo_Cheque, Q_Recebimento_Conversao})
                q->Close();
            SpeedButton2->SetEnabled(false);
            B_Imprime->SetVisible(false);
        }
    };
    Q_Baixa->AfterScroll = [this](db::TDataSet&) { Q_BaixaAfterScroll(); };
    DS_Baixa = CriaFonte(this, QStringLiteral("DS_Baixa"), Q_Baixa);

    // The ID is renamed to SEQUENCIAL_RECEBIMENTO_FATURA, the name by which b_modificaClick reads
    // it. All four detail queries call their parameter :CHAVE, which lets Q_BaixaAfterScroll fill
    // whichever one it picks in the same way.
    Q_Recebimento_Fatura = CriaQuery(this, QStringLiteral("Q_Recebimento_Fatura"), TextoDetalhe(
        QStringLiteral("NORIX_FIN.RECEBIMENTO_FATURA"), QStringLiteral("S.ID_RECEBIMENTO_FATURA SEQUENCIAL_RECEBIMENTO_FATURA"),
        QStringLiteral("S.ID_RECEBIMENTO_FATURA = :CHAVE")));
    Q_Recebimento = CriaQuery(this, QStringLiteral("Q_Recebimento"), TextoDetalhe(
        QStringLiteral("NORIX_FIN.RECEBIMENTO_TITULO"), QStringLiteral("S.SEQUENCIAL_MOVIMENTO_BANCARIO"),
        QStringLiteral("S.SEQUENCIAL_MOVIMENTO_BANCARIO = :CHAVE")));
    // The cheque reaches its settlements through the link table. IN, unlike a join, keeps one row
    // per settlement however many link rows match.
    Q_Recebimento_Titulo_Cheque = CriaQuery(this, QStringLiteral("Q_Recebimento_Titulo_Cheque"), TextoDetalhe(
        QStringLiteral("NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE"), QStringLiteral("S.ID_RECEBIMENTO_TITULO_CHEQUE"),
        QStringLiteral("S.ID_RECEBIMENTO_TITULO_CHEQUE IN (SELECT L.ID_RECEBIMENTO_TITULO_CHEQUE FROM NORIX_FIN.LINK_RECEBIMENTO_CHEQUE L "
                       "WHERE L.SEQUENCIAL_CHEQUE_PRE = :CHAVE)")));
    // Here :CHAVE is the number of the conversion, and the rows are the settlements of its origin
    // titles. The test on type 'V' matters because an origin title may also have had an ordinary
    // partial receipt, which is not part of the conversion.
    Q_Recebimento_Conversao = CriaQuery(this, QStringLiteral("Q_Recebimento_Conversao"), TextoDetalhe(
        QStringLiteral("NORIX_FIN.RECEBIMENTO_FATURA"), QStringLiteral("S.ID_RECEBIMENTO_FATURA SEQUENCIAL_RECEBIMENTO_FATURA"),
        QStringLiteral("S.SEQUENCIAL_TITULO_RECEBER IN (SELECT I.SEQUENCIAL_TITULO_ORIGEM FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER I "
                       "WHERE I.SEQUENCIAL_CONVERSAO = :CHAVE)\n   AND S.CODIGO_TIPO_BAIXA IN (SELECT B.CODIGO_TIPO_BAIXA "
                       "FROM NORIX_FIN.TIPO_BAIXA B WHERE B.TIPO = 'V')")));
    // The formats are set again at each opening, on the fields of the dataset that has just been
    // opened.
    for (db::TQuery* q : {Q_Recebimento_Fatura, Q_Recebimento, Q_Recebimento_Titulo_Cheque, Q_Recebimento_Conversao})
        q->AfterOpen = [](db::TDataSet& d) {
            for (const char* c : {"VALOR_BRUTO", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"})
                d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
        };
    // The grid stays bound to this source while Q_BaixaAfterScroll swaps the query behind it. The
    // direct settlements are just the starting choice.
    DS_Detalhe_Baixa = CriaFonte(this, QStringLiteral("DS_Detalhe_Baixa"), Q_Recebimento_Fatura);

    ui::TPanel* cabecalho = CriaPainel(this, TabSheet2, QStringLiteral("Panel_Liquidados"), ui::alTop, 48);
    CriaLabel(this, cabecalho, QStringLiteral("Lb_Periodo"), QStringLiteral("Período"), 8, 4);
    AdrockDateTimeEdit1 = CriaDateEdit<ui::TDateEdit>(this, cabecalho, QStringLiteral("AdrockDateTimeEdit1"), 8, 20, 100);
    AdrockDateTimeEdit2 = CriaDateEdit<ui::TDateEdit>(this, cabecalho, QStringLiteral("AdrockDateTimeEdit2"), 116, 20, 100);
    // Date 0 means not filled in. PageControl1Change tests for it before it copies the dates of
    // the other tab or runs the query by itself.
    AdrockDateTimeEdit1->SetDate(core::TDateTime(0.0));
    AdrockDateTimeEdit2->SetDate(core::TDateTime(0.0));
    CriaLabel(this, cabecalho, QStringLiteral("Lb_TipoBaixaLiquidados"), QStringLiteral("Tipo Baixa"), 232, 4);
    DBLookupComboBox2 = CriaLookupCombo(this, cabecalho, QStringLiteral("DBLookupComboBox2"), 232, 20, 220, nullptr, {}, DS_Tipo_Baixa,
                                        QStringLiteral("CODIGO_TIPO_BAIXA"), QStringLiteral("DESCRICAO"));
    SpeedButton1 = CriaSpeedButton(this, cabecalho, QStringLiteral("SpeedButton1"), QStringLiteral("Executa Consulta"), 460, 18, 110);
    SpeedButton1->OnClick = [this](core::TObject*) { SpeedButton1Click(); };
    b_cancelar = CriaSpeedButton(this, cabecalho, QStringLiteral("b_cancelar"), QStringLiteral("C&ancelar"), 580, 18, 80);
    b_cancelar->OnClick = [this](core::TObject*) { b_cancelarClick(); };
    b_cancelar->SetEnabled(false);
    b_modifica = CriaSpeedButton(this, cabecalho, QStringLiteral("b_modifica"), QStringLiteral("&Modifica"), 668, 18, 80);
    b_modifica->OnClick = [this](core::TObject*) { b_modificaClick(); };
    b_modifica->SetEnabled(false);
    // Only the four accounts of a settled title are written back.
    const auto contas = [this](const char* nome, const QString& tabela, const QString& chave) {
        // The three update objects differ in table and key. A parameter with the prefix OLD_ takes
        // the value the field had when the row was read, so each name after OLD_ must be a column
        // of the query being edited; b_modificaClick adds those columns through `chaves`.
        auto* u = new db::TUpdateSQL(this);
        u->SetName(QLatin1String(nome));
        u->ModifySQL.SetText(QStringLiteral("UPDATE ") + tabela + QStringLiteral(
            " SET CONTA_ACRESCIMO1 = :CONTA_ACRESCIMO1, CONTA_ACRESCIMO2 = :CONTA_ACRESCIMO2, CONTA_DESCONTO1 = :CONTA_DESCONTO1,"
            " CONTA_DESCONTO2 = :CONTA_DESCONTO2 WHERE ") + chave);
        return u;
    };
    // Two columns are needed in the key: one bank movement can settle several titles, and the
    // movement number alone would change the accounts of all of them.
    Upd_Recebimento_Titulo2 = contas("Upd_Recebimento_Titulo2", QStringLiteral("NORIX_FIN.RECEBIMENTO_TITULO"),
                                     QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO AND "
                                                    "SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER"));
    Upd_Recebimento_Titulo3 = contas("Upd_Recebimento_Titulo3", QStringLiteral("NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE"),
                                     QStringLiteral("ID_RECEBIMENTO_TITULO_CHEQUE = :OLD_ID_RECEBIMENTO_TITULO_CHEQUE"));
    // The table column and the field have different names here: the field follows the alias
    // SEQUENCIAL_RECEBIMENTO_FATURA given in b_modificaClick.
    Upd_Recebimento_Titulo4 = contas("Upd_Recebimento_Titulo4", QStringLiteral("NORIX_FIN.RECEBIMENTO_FATURA"),
                                     QStringLiteral("ID_RECEBIMENTO_FATURA = :OLD_SEQUENCIAL_RECEBIMENTO_FATURA"));
    B_Imprime = CriaSpeedButton(this, cabecalho, QStringLiteral("B_Imprime"), QStringLiteral("Im&prime"), 756, 18, 80);
    B_Imprime->OnClick = [this](core::TObject*) { B_ImprimeClick(); };
    // Stays hidden until the current movement is a conversion, the one kind B_ImprimeClick
    // handles.
    B_Imprime->SetVisible(false);

    ui::TPanel* rodape = CriaPainel(this, TabSheet2, QStringLiteral("Panel_Detalhes"), ui::alBottom, 170);
    ui::TPanel* totais = CriaPainel(this, rodape, QStringLiteral("Panel_Totais"), ui::alTop, 24);
    CriaLabel(this, totais, QStringLiteral("Lb_ValorTotalCaption"), QStringLiteral("Valor Total"), 8, 4);
    Lb_ValorTotal = CriaLabel(this, totais, QStringLiteral("Lb_ValorTotal"), QString(), 80, 4);
    CriaLabel(this, totais, QStringLiteral("Lb_QuantidadeCaption"), QStringLiteral("Quantidade"), 220, 4);
    Lb_Quantidade = CriaLabel(this, totais, QStringLiteral("Lb_Quantidade"), QString(), 290, 4);
    CriaLabel(this, totais, QStringLiteral("Lb_DetalhesMovimento"), QStringLiteral("Detalhes do Movimento"), 400, 4);
    SpeedButton2 = CriaSpeedButton(this, totais, QStringLiteral("SpeedButton2"), QStringLiteral("Ca&ncelar"), 560, 0, 80, 22);
    SpeedButton2->OnClick = [this](core::TObject*) { SpeedButton2Click(); };
    SpeedButton2->SetEnabled(false);
    DBGrid2 = CriaComponente<ui::TDBGrid>(this, rodape, QStringLiteral("DBGrid2"));
    DBGrid2->SetAlign(ui::alClient);
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetDataSource(DS_Detalhe_Baixa);
    // A double click follows the state of the button, so it does nothing on a conversion or an
    // empty list.
    DBGrid2->OnDblClick = [this](core::TObject*) {
        if (b_modifica->Enabled() && b_modifica->Visible())
            b_modificaClick();
    };
    // These field names must exist in all four detail queries, because the grid keeps its columns
    // when the query changes. TextoDetalhe supplies them.
    CriaColuna(DBGrid2, QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 55);
    CriaColuna(DBGrid2, QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 100);
    CriaColuna(DBGrid2, QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Cliente"), 60);
    CriaColuna(DBGrid2, QStringLiteral("DESCRICAO"), QStringLiteral("Sacado"), 200);
    CriaColuna(DBGrid2, QStringLiteral("VALOR_BRUTO"), QStringLiteral("Bruto"), 85);
    CriaColuna(DBGrid2, QStringLiteral("ACRESCIMOS"), QStringLiteral("Acrésc."), 75);
    CriaColuna(DBGrid2, QStringLiteral("DESCONTOS"), QStringLiteral("Desc."), 75);
    CriaColuna(DBGrid2, QStringLiteral("VALOR_LIQUIDO"), QStringLiteral("Líquido"), 85);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, TabSheet2, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Baixa);
    CriaColuna(DBGrid1, QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    CriaColuna(DBGrid1, QStringLiteral("CODIGO_TIPO_BAIXA"), QStringLiteral("Tipo"), 50);
    CriaColuna(DBGrid1, QStringLiteral("ESPECIE"), QStringLiteral("Esp."), 50);
    CriaColuna(DBGrid1, QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 110);
    CriaColuna(DBGrid1, QStringLiteral("DESCRICAO_HISTORICO"), QStringLiteral("Histórico"), 200);
    CriaColuna(DBGrid1, QStringLiteral("VALOR"), QStringLiteral("Valor"), 95);
}

// Derives the kind of the current row from which key columns are not zero, so it depends on the
// zeros written by TextoMovimentos. The detail list, the buttons, the cancellations, the print and
// the change of accounts all rely on this answer.
TF_Recebimento_Titulo::TipoMovimento TF_Recebimento_Titulo::MovimentoAtual() const
{
    if (!Q_Baixa->Active() || Q_Baixa->IsEmpty())
        return mvNenhum;
    const auto v = [this](const char* c) { return Q_Baixa->FieldByName(QLatin1String(c))->AsFloat(); };
    if (v("MOVIMENTO_BANCARIO") != 0)
        return mvBanco;
    if (v("CHEQUE_PRE") != 0)
        return mvCheque;
    // Must be tested before SEQUENCIAL_RECEBIMENTO_FATURA, which direct settlements and
    // conversions both fill. A direct settlement might give TITULO 812 and sequence 90, a
    // conversion TITULO 0 and sequence 57; testing the sequence first would take both for
    // conversions.
    if (v("TITULO") != 0)
        return mvTitulo;
    return v("SEQUENCIAL_RECEBIMENTO_FATURA") != 0 ? mvConversao : mvNenhum;
}

// Runs on a change of tab. The settlements tab prepares itself on the first visit and, once its
// list is open, is left as it was on later visits.
void TF_Recebimento_Titulo::PageControl1Change()
{
    if (PageControl1->ActivePage() == TabSheet1) {
        b_detalhes->SetEnabled(Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty());
        return;
    }
    b_detalhes->SetEnabled(false);
    // The period of the first tab is taken over when both dates here are still blank and ComboBox1
    // stands at its fourth entry. A single date typed by the user is enough to prevent it.
    if (AdrockDateTimeEdit1->Date().value == 0 && AdrockDateTimeEdit2->Date().value == 0 && ComboBox1->ItemIndex() == 3) {
        AdrockDateTimeEdit1->SetDate(DateEdit1->Date());
        AdrockDateTimeEdit2->SetDate(DateEdit2->Date());
    }
    if (!Q_Tipo_Baixa->Active()) {
        Q_Tipo_Baixa->Open();
        DBLookupComboBox2->SetKeyValue(0);
    }
    // The list is loaded without a click just while it has not been opened and both dates are
    // filled. After that the user asks for it with the button, so going back and forth between
    // tabs does not repeat the query.
    if (!Q_Baixa->Active() && AdrockDateTimeEdit1->Date().value != 0 && AdrockDateTimeEdit2->Date().value != 0)
        SpeedButton1Click();
}

// Reads the list again with the current filters. The cancellations also call it to show their
// result, so it must work whether or not the list is already open.
void TF_Recebimento_Titulo::SpeedButton1Click()
{
    Q_Baixa->Close();
    // The time of day is dropped because the SQL compares whole days. With a start of 45000.75, a
    // settlement of day 45000 would be truncated to 45000, fall below the start and be left out.
    Q_Baixa->ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDateTime(core::TDateTime(std::floor(AdrockDateTimeEdit1->Date().value)));
    Q_Baixa->ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDateTime(core::TDateTime(std::floor(AdrockDateTimeEdit2->Date().value)));
    // An empty choice converts to 0, which the conditions in the SQL take as no restriction; the
    // same holds for the local company and the settlement type.
    Q_Baixa->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(DBLookupComboBox3->KeyValue().toDouble());
    Q_Baixa->ParamByName(QStringLiteral("LOCAL"))->SetAsFloat(EmpresaLocal().toDouble());
    Q_Baixa->ParamByName(QStringLiteral("TIPO_BAIXA"))->SetAsFloat(DBLookupComboBox2->KeyValue().toDouble());
    Q_Baixa->Open();
    // Called directly so that details and buttons match the first row, after AfterOpen has set the
    // buttons for the list as a whole. A repeat of the scroll event does no harm: the detail is
    // closed and opened again with the same key.
    Q_BaixaAfterScroll();
}

// Shows the titles of the current movement: picks the detail query for its kind, closes the other
// three, points the grid at it and opens it with the movement's key.
void TF_Recebimento_Titulo::Q_BaixaAfterScroll()
{
    const TipoMovimento tipo = MovimentoAtual();
    // Direct settlements and an empty list share the last choice, so `detalhe` is never null.
    db::TQuery* detalhe = tipo == mvBanco       ? Q_Recebimento
                          : tipo == mvCheque    ? Q_Recebimento_Titulo_Cheque
                          : tipo == mvConversao ? Q_Recebimento_Conversao
                                                : Q_Recebimento_Fatura;
    for (db::TQuery* q : {Q_Recebimento_Fatura, Q_Recebimento, Q_Recebimento_Titulo_Cheque, Q_Recebimento_Conversao})
        if (q != detalhe)
            q->Close();
    // Closed even if it is the query already shown, because the new key takes effect when it is
    // opened again.
    detalhe->Close();
    DS_Detalhe_Baixa->SetDataSet(detalhe);
    // Without a movement the detail stays closed. The buttons are not touched on this path; the
    // AfterOpen of Q_Baixa resets them for an empty list.
    if (tipo == mvNenhum)
        return;
    // Direct settlements and conversions use the same column, but with different contents: the ID
    // of the settlement row for the first, the number of the conversion for the second.
    const char* chave = tipo == mvBanco ? "MOVIMENTO_BANCARIO" : tipo == mvCheque ? "CHEQUE_PRE" : "SEQUENCIAL_RECEBIMENTO_FATURA";
    detalhe->ParamByName(QStringLiteral("CHAVE"))->SetValue(Q_Baixa->FieldByName(QLatin1String(chave))->Value());
    detalhe->Open();
    // Cancelling a single title is offered for bank movements alone; the other kinds are cancelled
    // as a whole with b_cancelar.
    SpeedButton2->SetEnabled(tipo == mvBanco && permite_cancelar == 1);
    b_modifica->SetEnabled(tipo != mvConversao);
    B_Imprime->SetVisible(tipo == mvConversao);
}

// Cancels the whole current movement. Each kind follows the same order: first the history, copied
// while the settlement rows still exist, then the deletion, which for some kinds is followed by an
// update of the titles.
void TF_Recebimento_Titulo::b_cancelarClick()
{
    const TipoMovimento tipo = MovimentoAtual();
    if (tipo == mvNenhum)
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja Realmente Cancelar a Baixa ?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Reads from the current row of Q_Baixa, so the list must neither move nor be closed until the
    // last statement has its values. That is why it is read again after the block.
    const auto v = [this](const char* c) { return Q_Baixa->FieldByName(QLatin1String(c))->Value(); };
    {
        // Any failure undoes the whole cancellation (in return mode, this part of the goods
        // return's transaction) and reaches the error window.
        std::optional<db::Transaction> transacao = TransacaoDaBaixa();
        switch (tipo) {
        case mvTitulo:
            RegistraCancelamento(QStringLiteral("NORIX_FIN.RECEBIMENTO_FATURA"), QStringLiteral("S.ID_RECEBIMENTO_FATURA = :CHAVE"),
                                 {v("SEQUENCIAL_RECEBIMENTO_FATURA")});
            // Deletion and update of the title go in one block, with the deletion first so that
            // the package no longer finds the row. The values follow the order of the parameters:
            // :CHAVE, then :TITULO.
            ExecutaLiquidados(QStringLiteral(R"(BEGIN
  DELETE FROM NORIX_FIN.RECEBIMENTO_FATURA WHERE ID_RECEBIMENTO_FATURA = :CHAVE;
  NORIX_FIN.PKG_TITULO_RECEBER.ATUALIZA_LIQUIDACAO(:TITULO);
END;)"),
                    {v("SEQUENCIAL_RECEBIMENTO_FATURA"), v("TITULO")});
            break;
        case mvBanco: {
            // The titles are noted before the deletion, since these rows are the only link between
            // the movement and its titles and AtualizaTitulos needs them at the end.
            const QVariantList titulos = ColunaLiquidados(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RECEBIMENTO_TITULO "
                                                               "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :M"),
                                                v("MOVIMENTO_BANCARIO"));
            RegistraCancelamento(QStringLiteral("NORIX_FIN.RECEBIMENTO_TITULO"), QStringLiteral("S.SEQUENCIAL_MOVIMENTO_BANCARIO = :M"),
                                 {v("MOVIMENTO_BANCARIO")});
            // The receipts go before the movement they refer to; the other way round they would be
            // left pointing to a movement that is gone.
            ExecutaLiquidados(QStringLiteral("DELETE FROM NORIX_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :M"),
                    {v("MOVIMENTO_BANCARIO")});
            ExecutaLiquidados(QStringLiteral("DELETE FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :M"),
                    {v("MOVIMENTO_BANCARIO")});
            AtualizaTitulos(titulos);
            break;
        }
        case mvCheque:
            RegistraCancelamento(QStringLiteral("NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE"), QStringLiteral(R"(S.ID_RECEBIMENTO_TITULO_CHEQUE IN
       (SELECT L.ID_RECEBIMENTO_TITULO_CHEQUE FROM NORIX_FIN.LINK_RECEBIMENTO_CHEQUE L WHERE L.SEQUENCIAL_CHEQUE_PRE = :CHEQUE))"),
                                 {v("CHEQUE_PRE")});
            // Here the package does the deletion, so the history above must be written first,
            // while the link rows that select the settlements can still be read.
            ExecutaLiquidados(QStringLiteral("BEGIN NORIX_FIN.PKG_CHEQUE_PRE.EXCLUIR(:CHEQUE); END;"), {v("CHEQUE_PRE")});
            break;
        case mvConversao:
            // The same selection as in Q_Recebimento_Conversao: the history receives the
            // settlements shown in the detail list, and other receipts of the origin titles are
            // left out.
            RegistraCancelamento(QStringLiteral("NORIX_FIN.RECEBIMENTO_FATURA"), QStringLiteral(R"(S.SEQUENCIAL_TITULO_RECEBER IN
       (SELECT I.SEQUENCIAL_TITULO_ORIGEM FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER I WHERE I.SEQUENCIAL_CONVERSAO = :CONVERSAO)
   AND S.CODIGO_TIPO_BAIXA IN (SELECT B.CODIGO_TIPO_BAIXA FROM NORIX_FIN.TIPO_BAIXA B WHERE B.TIPO = 'V'))"),
                                 {v("SEQUENCIAL_RECEBIMENTO_FATURA")});
            // The conversion is undone before its items are deleted, while they still tell which
            // titles belong to it. The header goes last, after the items that refer to it. One
            // value serves the three uses of :CONVERSAO.
            ExecutaLiquidados(QStringLiteral(R"(BEGIN
  NORIX_FIN.PKG_TITULO_RECEBER.DESFAZ_CONVERSAO(:CONVERSAO);
  DELETE FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :CONVERSAO;
  DELETE FROM NORIX_FIN.CONVERSAO_TITULO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :CONVERSAO;
END;)"),
                    {v("SEQUENCIAL_RECEBIMENTO_FATURA")});
            break;
        case mvNenhum:
            break;
        }
        // In return mode there is no transaction here to commit: the one of the goods return is
        // still open, and its owner decides.
        if (transacao)
            transacao->Commit();
    }
    // Both lists are read again after the block, so that they show the committed state in normal
    // mode. The cancelled movement then drops out of the list.
    Reativa_Sql();
    SpeedButton1Click();
}

// Takes one title out of a bank movement and keeps the rest of it. The movement's amount is then
// lowered to what its remaining titles add up to, or the movement is deleted if none is left.
void TF_Recebimento_Titulo::SpeedButton2Click()
{
    if (MovimentoAtual() != mvBanco || !Q_Recebimento->Active() || Q_Recebimento->IsEmpty())
        return;
    // Both keys are copied out of the detail query now, because they are still needed after
    // SpeedButton1Click has closed and reopened the lists.
    const QVariant movimento = Q_Recebimento->FieldByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO"))->Value();
    const QVariant titulo = Q_Recebimento->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value();
    bool semTitulos = false;
    {
        std::optional<db::Transaction> transacao = TransacaoDaBaixa();
        RegistraCancelamento(QStringLiteral("NORIX_FIN.RECEBIMENTO_TITULO"),
                             QStringLiteral("S.SEQUENCIAL_MOVIMENTO_BANCARIO = :M AND S.SEQUENCIAL_TITULO_RECEBER = :T"),
                             {movimento, titulo});
        ExecutaLiquidados(QStringLiteral("DELETE FROM NORIX_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :M "
                               "AND SEQUENCIAL_TITULO_RECEBER = :T"),
                {movimento, titulo});
        // The title owes again what this settlement paid, no more: its other receipts still count.
        AtualizaTitulos({titulo});
        // Runs after the deletion and within the same transaction, so it sees only the titles that
        // remain. If a movement of 300 covers titles of 100 and 200 and the first is cancelled,
        // this gives a count of 1 and a sum of 200, which becomes the new amount. NVL covers the
        // sum over no rows, which is null.
        core::Owned<db::TQuery> soma(CriaQuery(nullptr, QStringLiteral("Q_Soma_Liquido"), QStringLiteral(
            "SELECT COUNT(*) CONTADOR, NVL(SUM(VALOR_LIQUIDO), 0) VALOR FROM NORIX_FIN.RECEBIMENTO_TITULO "
            "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :M")));
        soma->ParamByName(QStringLiteral("M"))->SetValue(movimento);
        soma->Open();
        // The count decides, not the sum: remaining rows could add up to zero and would still need
        // their movement.
        semTitulos = soma->FieldByName(QStringLiteral("CONTADOR"))->AsInteger() == 0;
        if (semTitulos)
            ExecutaLiquidados(QStringLiteral("DELETE FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :M"), {movimento});
        else
            ExecutaLiquidados(QStringLiteral("UPDATE NORIX_FIN.MOVIMENTO_BANCARIO SET VALOR = :VALOR WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :M"),
                    {soma->FieldByName(QStringLiteral("VALOR"))->Value(), movimento});
        if (transacao)
            transacao->Commit();
    }
    // The list is read again on the same movement while it still has titles.
    SpeedButton1Click();
    // SpeedButton1Click leaves the list on its first row, so the movement is looked up again. If
    // it was deleted the search is skipped, and if it is not found the list stays where it is.
    if (!semTitulos && Q_Baixa->Locate(QStringLiteral("MOVIMENTO_BANCARIO"), movimento))
        Q_BaixaAfterScroll();
    Reativa_Sql();
}

// Prints the promissory notes of the destination titles of a conversion. The titles reach the
// report through the shared IN list number 0, not as parameters, so the list must be filled before
// the report's query is opened.
void TF_Recebimento_Titulo::B_ImprimeClick()
{
    if (MovimentoAtual() != mvConversao)
        return;
    // Emptied first, so that titles from an earlier use of list 0 are not printed along with
    // these.
    U_NORIX::LimpaClausulaIn(0);
    // A conversion has an item per origin title and one per destination title. The items of the
    // origins have no destination, and the IS NOT NULL test leaves them out.
    for (const QVariant& t : ColunaLiquidados(QStringLiteral("SELECT SEQUENCIAL_TITULO_DESTINO FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER "
                                                  "WHERE SEQUENCIAL_CONVERSAO = :C AND SEQUENCIAL_TITULO_DESTINO IS NOT NULL"),
                                    Q_Baixa->FieldByName(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA"))->Value()))
        U_NORIX::InsereClausulaIn(0, t);
    core::Owned<TF_RRelatorioNotaPromissoria> nota(core::Create<TF_RRelatorioNotaPromissoria>(this));
    // Closed and opened again so that the query runs with the list just filled, even if creating
    // the report had already opened it.
    nota->Q_Relatorio->Close();
    nota->Q_Relatorio->Open();
    nota->Preview();
}

// The accounts of the settled title of the detail list, changed through the settlement detail with
// its values read-only: the work query reads the settlement row itself and writes back only the
// four account codes.
void TF_Recebimento_Titulo::b_modificaClick()
{
    const TipoMovimento tipo = MovimentoAtual();
    // Taken from the data source, not from a fixed query, because Q_BaixaAfterScroll changes the
    // query behind it with the kind of movement.
    db::TDataSet* detalhe = DS_Detalhe_Baixa->DataSet();
    if (tipo == mvNenhum || tipo == mvConversao || !detalhe || !detalhe->Active() || detalhe->IsEmpty())
        return;
    const auto d = [detalhe](const char* c) { return detalhe->FieldByName(QLatin1String(c))->Value(); };
    QString tabela, chaves, condicao, observacao = QStringLiteral("W.OBSERVACAO");
    QVariantList valores;
    db::TUpdateSQL* atualiza = nullptr;
    switch (tipo) {
    case mvBanco:
        tabela = QStringLiteral("NORIX_FIN.RECEBIMENTO_TITULO");
        // `chaves` replaces the two key columns of the work query. It must supply the columns
        // named after OLD_ in the matching update object, and it gives 0 for a key that does not
        // apply, so that the fields keep existing for the window.
        chaves = QStringLiteral("W.SEQUENCIAL_MOVIMENTO_BANCARIO, 0 SEQUENCIAL_CHEQUE_PRE,");
        condicao = QStringLiteral("W.SEQUENCIAL_MOVIMENTO_BANCARIO = :M AND W.SEQUENCIAL_TITULO_RECEBER = :T");
        valores = {d("SEQUENCIAL_MOVIMENTO_BANCARIO"), d("SEQUENCIAL_TITULO_RECEBER")};
        // A typed null keeps the OBSERVACAO field in the result without reading it from this
        // table. The direct settlements below keep the column itself.
        observacao = QStringLiteral("CAST(NULL AS VARCHAR2(512)) OBSERVACAO");
        atualiza = Upd_Recebimento_Titulo2;
        break;
    case mvCheque:
        tabela = QStringLiteral("NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE");
        // ID_RECEBIMENTO_TITULO_CHEQUE is added because Upd_Recebimento_Titulo3 finds its row by
        // it. The other two keys are there as zeros.
        chaves = QStringLiteral("W.ID_RECEBIMENTO_TITULO_CHEQUE, 0 SEQUENCIAL_MOVIMENTO_BANCARIO, 0 SEQUENCIAL_CHEQUE_PRE,");
        condicao = QStringLiteral("W.ID_RECEBIMENTO_TITULO_CHEQUE = :K");
        valores = {d("ID_RECEBIMENTO_TITULO_CHEQUE")};
        observacao = QStringLiteral("CAST(NULL AS VARCHAR2(512)) OBSERVACAO");
        atualiza = Upd_Recebimento_Titulo3;
        break;
    // Just direct settlements get here, since the test at the top has already returned for
    // conversions and for no movement.
    default:
        tabela = QStringLiteral("NORIX_FIN.RECEBIMENTO_FATURA");
        chaves = QStringLiteral("W.ID_RECEBIMENTO_FATURA SEQUENCIAL_RECEBIMENTO_FATURA, 0 SEQUENCIAL_MOVIMENTO_BANCARIO, "
                                "0 SEQUENCIAL_CHEQUE_PRE,");
        condicao = QStringLiteral("W.ID_RECEBIMENTO_FATURA = :K");
        valores = {d("SEQUENCIAL_RECEBIMENTO_FATURA")};
        atualiza = Upd_Recebimento_Titulo4;
        break;
    }
    // Turns the text of the work query into one that reads the settlement table. The replacements
    // look for exact fragments, spaces and commas included, and one that is not found changes
    // nothing and raises no error. A change in TextoDoTrabalho must therefore be checked against
    // these lines.
    QString texto = TextoDoTrabalho();
    texto.replace(QStringLiteral("SELECT W.SEQUENCIAL_MOVIMENTO_BANCARIO, W.SEQUENCIAL_CHEQUE_PRE,"), QStringLiteral("SELECT ") + chaves);
    texto.replace(QStringLiteral("W.OBSERVACAO"), observacao);
    texto.replace(QStringLiteral(" T.CODIGO_INDICE,"), QString());
    texto.replace(QStringLiteral(", T.ID_ESPECIE_COBRANCA"), QString());
    texto.replace(QStringLiteral("FROM WORK_RECEBIMENTO W"), QStringLiteral("FROM ") + tabela + QStringLiteral(" W"));
    // The text is cut at the last WHERE, so an earlier one inside a subquery would survive, and
    // everything after it gives way to the key of the one settlement row.
    texto = texto.left(texto.lastIndexOf(QStringLiteral(" WHERE "))) + QStringLiteral(" WHERE ") + condicao;
    db::TQuery* w = Q_Recebimento_Titulo;
    w->Close();
    w->SQL.SetText(texto);
    // The parameters come from the new text, so they are filled after it has been set, in the
    // order in which `valores` was built.
    for (int i = 0; i < valores.size(); ++i)
        w->Params().Items(i)->SetValue(valores[i]);
    w->SetUpdateObject(atualiza);
    // The work query is the settlement's again afterwards, whatever happened here.
    const auto restaura = [this, w] {
        w->Close();
        w->SQL.SetText(TextoDoTrabalho());
        w->SetUpdateObject(Upd_Recebimento_Titulo);
    };
    // The opening is inside the try as well: if the rewritten text fails, the work query still
    // gets its own text and update object back. The window is destroyed on leaving this block,
    // before restaura closes the query it edits.
    try {
        w->Open();
        core::Owned<TF_Recebimento_Titulo_Banco_Detalhe> janela(core::Create<TF_Recebimento_Titulo_Banco_Detalhe>(this, *this));
        TF_Recebimento_Titulo_Banco_Detalhe* j = janela.get();
        // After the detail's own showing, which offers one of the values: none is offered here.
        const ui::TNotifyEvent mostra = j->OnShow;
        j->OnShow = [mostra, j](core::TObject* s) {
            if (mostra)
                mostra(s);
            for (ui::TDBEdit* e : {j->DBEdit_Bruto, j->DBEdit_Liquido, j->DBEdit_Acrescimo1, j->DBEdit_Acrescimo2, j->DBEdit_Desconto1,
                                   j->DBEdit_Desconto2})
                U_NORIX::ProtegeControle(*e, false);
            j->RadioButton1->SetEnabled(false);
            j->RadioButton2->SetEnabled(false);
        };
        j->AlteraRegistro(w);
    } catch (...) {
        // The query is restored before the error goes on, so the settlement window can keep using
        // it while the message is shown.
        restaura();
        throw;
    }
    // The detail list does not need to be read again: it shows none of the four accounts that can
    // be changed here.
    restaura();
}
