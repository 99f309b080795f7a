/*
 * Lists the open receivable titles that match a criterion, with fine, interest and updated value
 * at a base date, and settles the chosen ones by a settlement type. Each title to settle becomes a
 * WORK_RECEBIMENTO row built from a fresh reading of what it owes; the settlement windows then
 * work on those rows. Key list 3 feeds the pending query and key list 1 limits the work query. The
 * rows are prepared in one transaction that ends before a window shows, and the pending list is
 * read again afterwards, so the steps must keep that order.
 */
#include "receivables/U_Recebimento_Titulo.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RxControls.h"

#include <cmath>
#include "receivables/U_Recebimento_Titulo_Banco.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"
#include "receivables/U_Recebimento_Titulo_Cheque.h"
#include "receivables/U_Recebimento_Titulo_Conversao.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

namespace {

// The key list of the key, number and bank-number criteria; key list 1 carries the titles chosen
// for a settlement.
constexpr int ListaCriterio = 3;
// The species check and the same-client check in b_baixarClick write this list as a literal 1 in
// their SQL, so a change of this number has to be made there too.
constexpr int ListaSelecionados = 1;

// The values are item positions of ComboBox1: the constructor adds its captions in this same
// order, and ItemIndex is compared with these names directly. A new criterion must take the same
// place in both.
enum Criterio { crChave, crNumero, crCliente, crPeriodo, crCodigoBarras, crRepresentante };

// The permission function filters the companies on the server, and the sort follows the second
// column, the caption. The FM00 mask pads the code, so company 7 shows as "(07) " before its name
// and sorts ahead of "(12) ".
const QString Empresas = QStringLiteral(
    R"(SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, 'FM00') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL
  FROM NORIX_FIS.EMPRESA WHERE NORIX.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1
 ORDER BY 2)");
// The extra row has code 0, the value that the ":EMPRESA = 0 OR ..." tests of the pending query
// and of AdicionaChave take as no company filter. The permission test applies just to the second
// half of the union, so this row shows for every user.
const QString EmpresasETodas = QStringLiteral(
    R"(SELECT 0 CODIGO_EMPRESA, '(0) <Todas> ' RAZAO_SOCIAL FROM DUAL
UNION ALL
SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, 'FM00') || ') ' || RAZAO_SOCIAL FROM NORIX_FIS.EMPRESA
 WHERE NORIX.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1
 ORDER BY 2)");

// The open titles with their fine, interest and updated value at the base date. In return mode
// LOCAL 0 stands for every local company. The titles found are sorted by their keys alone (K) and
// read back by key in that order: only the rows read pay for the server functions.
QString TextoPendentes(bool devolucao, const QString& condicao)
{
    // The text has named parameters: EMPRESA, LOCAL and DATA_BASE are in each variant, and
    // condicao may bring its own. condicao is appended right after a complete condition, so it
    // must start with its own AND. AbrePendentes sets the values that go with it.
    return QStringLiteral(R"(SELECT V.CODIGO_EMPRESA, V.CODIGO_EMPRESA_LOCAL, V.SEQUENCIAL_TITULO_RECEBER, V.CODIGO_ESPECIE,
       V.NUMERO_TITULO, V.DESCRICAO, V.DATA_VENCIMENTO, V.VALOR, V.VALOR_RECEBIDO, V.VALOR_ABERTO, V.DIAS_ATRASO,
       V.DATA_DESCONTO, V.DESCONTO, V.ABATIMENTO, V.ACRESCIMO1, V.DESCONTO1, V.CODIGO_CLIENTE, V.CODIGO_REPRESENTANTE,
       V.ID_ESPECIE_COBRANCA,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MULTA,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_MORA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MORA,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_ATUALIZADO
  FROM (SELECT V.SEQUENCIAL_TITULO_RECEBER CHAVE FROM NORIX_FIN.V_TITULO_RECEBER_ABERTO V
         WHERE (:EMPRESA = 0 OR V.CODIGO_EMPRESA = :EMPRESA)
           AND )")
           + (devolucao ? QStringLiteral("(:LOCAL = 0 OR V.CODIGO_EMPRESA_LOCAL = :LOCAL)")
                        : QStringLiteral("V.CODIGO_EMPRESA_LOCAL = :LOCAL"))
           // The user's companies are read once, not asked for each title.
           + QStringLiteral("\n           AND V.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM NORIX.EMPRESAS_PERMITIDAS P)")
           + condicao
           + QStringLiteral("\n         ORDER BY V.DATA_VENCIMENTO, V.NUMERO_TITULO) K"
                            "\n  JOIN NORIX_FIN.V_TITULO_RECEBER_ABERTO V ON V.SEQUENCIAL_TITULO_RECEBER = K.CHAVE");
}

// The WHERE clause is already there so that AbreTrabalho can append further conditions starting
// with AND. The key tests above zero also mean that a work row needs a positive movement and
// cheque number to be seen, which is why PreparaTrabalho fills both with 1. The columns from the
// joined tables are for display and calculation; they are not written back.
const QString TextoTrabalho = QStringLiteral(
    R"(SELECT W.SEQUENCIAL_MOVIMENTO_BANCARIO, W.SEQUENCIAL_CHEQUE_PRE, W.SEQUENCIAL_TITULO_RECEBER, W.CONTA_ACRESCIMO1,
       W.CODIGO_TIPO_BAIXA, W.VALOR_BRUTO, W.VALOR_LIQUIDO, W.ACRESCIMO1, W.ACRESCIMO2, W.DESCONTO1, W.DESCONTO2,
       W.DATA, W.CONTA_ACRESCIMO2, W.CONTA_DESCONTO1, W.CONTA_DESCONTO2, W.OBSERVACAO,
       E.CODIGO_ESPECIE, T.CODIGO_CLIENTE, T.CODIGO_EMPENHO, T.CODIGO_EMPRESA, T.CODIGO_INDICE, T.NUMERO_TITULO,
       T.DATA_VENCIMENTO, T.DATA_DESCONTO, T.DESCONTO, T.VALOR, T.CODIGO_REPRESENTANTE, T.ID_ESPECIE_COBRANCA,
       CA1.CONTA CONTA_CA1, CA2.CONTA CONTA_CA2, CD1.CONTA CONTA_CD1, CD2.CONTA CONTA_CD2,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(W.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO,
       NVL(W.ACRESCIMO1, 0) + NVL(W.ACRESCIMO2, 0) ACRESCIMOS, NVL(W.DESCONTO1, 0) + NVL(W.DESCONTO2, 0) DESCONTOS
  FROM WORK_RECEBIMENTO W
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = W.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN NORIX_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN NORIX_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = W.CONTA_ACRESCIMO1
  LEFT JOIN NORIX_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = W.CONTA_ACRESCIMO2
  LEFT JOIN NORIX_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = W.CONTA_DESCONTO1
  LEFT JOIN NORIX_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = W.CONTA_DESCONTO2
 WHERE W.SEQUENCIAL_MOVIMENTO_BANCARIO > 0 AND W.SEQUENCIAL_CHEQUE_PRE > 0 AND W.SEQUENCIAL_TITULO_RECEBER > 0)");

// This one list drives both the INSERT and the UPDATE built in the constructor. Each name serves
// as the table column and as the parameter filled from the dataset field of that name, so a column
// added here must also be selected in TextoTrabalho.
const char* const ColunasTrabalho[] = {"SEQUENCIAL_MOVIMENTO_BANCARIO", "SEQUENCIAL_CHEQUE_PRE", "SEQUENCIAL_TITULO_RECEBER",
                                       "CONTA_ACRESCIMO1", "CODIGO_TIPO_BAIXA", "VALOR_BRUTO", "VALOR_LIQUIDO",
                                       "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2", "DATA",
                                       "CONTA_ACRESCIMO2", "CONTA_DESCONTO1", "CONTA_DESCONTO2", "OBSERVACAO"};

// An account code is kept only with an amount.
QString ValorTrabalho(const QString& coluna)
{
    // Pairs each account column with the amount that justifies it. For CONTA_DESCONTO1 the result
    // is DECODE(NVL(:DESCONTO1, 0), 0, NULL, :CONTA_DESCONTO1): a discount of 0 or null stores a
    // null account, a discount of 12.50 stores the account code.
    static const QHash<QString, QString> valorDaConta = {{QStringLiteral("CONTA_ACRESCIMO1"), QStringLiteral("ACRESCIMO1")},
                                                         {QStringLiteral("CONTA_ACRESCIMO2"), QStringLiteral("ACRESCIMO2")},
                                                         {QStringLiteral("CONTA_DESCONTO1"), QStringLiteral("DESCONTO1")},
                                                         {QStringLiteral("CONTA_DESCONTO2"), QStringLiteral("DESCONTO2")}};
    // The base date can carry a time of day; the table keeps just the day.
    if (coluna == QLatin1String("DATA"))
        return QStringLiteral("TRUNC(:DATA)");
    const auto valor = valorDaConta.constFind(coluna);
    if (valor != valorDaConta.constEnd())
        return QStringLiteral("DECODE(NVL(:%1, 0), 0, NULL, :%2)").arg(*valor, coluna);
    return QLatin1Char(':') + coluna;
}

// The OLD_ parameters take the field values as they were before the edit, so the row is still
// found when an edit changes part of its key. The text starts with a space because it is glued
// straight onto the UPDATE and DELETE statements.
const QString ChaveTrabalho = QStringLiteral(
    " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO"
    " AND SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE"
    " AND SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER");

// Runs one statement with its values bound by position. The order of valores has to follow the
// order in which the parameter names first appear in the SQL; a name used again further on has no
// entry of its own. Parameters are not looked up by name, so moving a name in the text means
// moving its value too.
void Executa(const QString& sql, const QVariantList& valores)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Executa"), sql));
    for (int i = 0; i < valores.size(); ++i)
        q->Params().Items(i)->SetValue(valores[i]);
    q->ExecSQL();
}

} // namespace

// Builds the datasets first, since the combos and the grid are bound to their data sources, and
// then the controls from top to bottom. Several handlers refer to controls that are created later;
// this works because no query is opened in here. The update statements are generated from column
// lists, so the INSERT and the UPDATE cannot drift apart in their names.
TF_Recebimento_Titulo::TF_Recebimento_Titulo(core::TComponent* owner) : TF_Single_Form(owner)
{
    SetName(QStringLiteral("F_Recebimento_Titulo"));
    SetCaption(QStringLiteral("Liquidação de Títulos"));
    SetClientWidth(860);
    SetClientHeight(500);

    Q_Empresa = CriaQuery(this, QStringLiteral("Q_Empresa"), EmpresasETodas);
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);
    Q_Local = CriaQuery(this, QStringLiteral("Q_Local"), Empresas);
    DS_Local = CriaFonte(this, QStringLiteral("DS_Local"), Q_Local);
    Q_Titulo_Aberto = CriaQuery(this, QStringLiteral("Q_Titulo_Aberto"));
    DS_Titulo_Aberto = CriaFonte(this, QStringLiteral("DS_Titulo_Aberto"), Q_Titulo_Aberto);
    // Runs at each opening of the pending list, whichever path opened it, so both buttons follow
    // the rows just read. FindField gives null for a column the query does not have, hence the
    // test before the format is set.
    Q_Titulo_Aberto->AfterOpen = [this](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_RECEBIDO", "VALOR_ABERTO", "VALOR_ATUALIZADO", "ACRESCIMO1", "DESCONTO1"})
            if (db::TField* f = d.FindField(QLatin1String(c)))
                f->DisplayFormat = QStringLiteral("##,###,##0.00");
        b_detalhes->SetEnabled(!d.IsEmpty());
        HabilitaBaixar();
    };
    // Closing the list also takes "Baixar" down, so it cannot be pressed between two searches
    // while no title is listed.
    Q_Titulo_Aberto->AfterClose = [this](db::TDataSet&) { HabilitaBaixar(); };

    Q_Recebimento_Titulo = CriaQuery(this, QStringLiteral("Q_Recebimento_Titulo"), TextoTrabalho);
    // Edits stay in the dataset's cache until ApplyUpdates sends them through the statements
    // below. A query with joins and computed columns needs these explicit statements to be written
    // back to its one work table.
    Q_Recebimento_Titulo->CachedUpdates = true;
    Upd_Recebimento_Titulo = new db::TUpdateSQL(this);
    Upd_Recebimento_Titulo->SetName(QStringLiteral("Upd_Recebimento_Titulo"));
    {
        QStringList nomes, valores, atribuicoes;
        // The three lists grow together, so name and value stay at the same position in the
        // INSERT. For ACRESCIMO1 the pass adds "ACRESCIMO1", ":ACRESCIMO1" and "ACRESCIMO1 =
        // :ACRESCIMO1"; for DATA the value is TRUNC(:DATA).
        for (const char* c : ColunasTrabalho) {
            const QString nome = QLatin1String(c);
            nomes << nome;
            valores << ValorTrabalho(nome);
            atribuicoes << nome + QStringLiteral(" = ") + ValorTrabalho(nome);
        }
        Upd_Recebimento_Titulo->InsertSQL.SetText(QStringLiteral("INSERT INTO WORK_RECEBIMENTO (") + nomes.join(QStringLiteral(", "))
                                                  + QStringLiteral(")\nVALUES (") + valores.join(QStringLiteral(", ")) + u')');
        Upd_Recebimento_Titulo->ModifySQL.SetText(QStringLiteral("UPDATE WORK_RECEBIMENTO SET ")
                                                  + atribuicoes.join(QStringLiteral(", ")) + ChaveTrabalho);
        Upd_Recebimento_Titulo->DeleteSQL.SetText(QStringLiteral("DELETE FROM WORK_RECEBIMENTO") + ChaveTrabalho);
    }
    Q_Recebimento_Titulo->SetUpdateObject(Upd_Recebimento_Titulo);
    Q_Recebimento_Titulo->BeforePost = [this](db::TDataSet& d) { Q_Recebimento_TituloBeforePost(d); };
    Q_Recebimento_Titulo->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1",
                              "DESCONTO2", "ACRESCIMOS", "DESCONTOS"})
            if (db::TField* f = d.FindField(QLatin1String(c)))
                f->DisplayFormat = QStringLiteral("##,###,##0.00");
    };
    // Throwing here carries the database message out of ApplyUpdates and stops the save. The
    // exception raised is a plain core::Exception, so code further out that catches EDatabaseError
    // to look at the Oracle code does not catch it.
    Q_Recebimento_Titulo->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    DS_Recebimento_Titulo = CriaFonte(this, QStringLiteral("DS_Recebimento_Titulo"), Q_Recebimento_Titulo);

    Q_Movimento = CriaQuery(this, QStringLiteral("Q_Movimento"), QStringLiteral(
        R"(SELECT SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_COBRANCA, CODIGO_OBJETO_CUSTO, SEQUENCIAL_CONTA_CORRENTE, DATA,
       CODIGO_EMPENHO, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, COMPLEMENTO, NOMINAL, VALOR,
       DATA_CONCILIACAO, ORIGEM, USUARIO_ESTORNO, JUSTIFICATIVA_ESTORNO, DATA_ESTORNO, CODIGO_EMPRESA
  FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :SEQUENCIAL_MOVIMENTO_BANCARIO)"));
    // Starts with key 0, the same value b_baixarClick sets before it opens this query for a new
    // bank settlement.
    Q_Movimento->ParamByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO"))->SetAsFloat(0);
    Q_Movimento->CachedUpdates = true;
    Upd_Movimento = new db::TUpdateSQL(this);
    Upd_Movimento->SetName(QStringLiteral("Upd_Movimento"));
    Upd_Movimento->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_COBRANCA, CODIGO_OBJETO_CUSTO,
  SEQUENCIAL_CONTA_CORRENTE, DATA, CODIGO_EMPENHO, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, COMPLEMENTO,
  NOMINAL, VALOR, DATA_CONCILIACAO, ORIGEM, USUARIO_ESTORNO, JUSTIFICATIVA_ESTORNO, DATA_ESTORNO, CODIGO_EMPRESA)
VALUES (:SEQUENCIAL_MOVIMENTO_BANCARIO, :SEQUENCIAL_COBRANCA, :CODIGO_OBJETO_CUSTO, :SEQUENCIAL_CONTA_CORRENTE, TRUNC(:DATA),
  :CODIGO_EMPENHO, :CODIGO_HISTORICO, :CODIGO_ESPECIE_MOVIMENTO, :DOCUMENTO, :COMPLEMENTO, :NOMINAL, :VALOR,
  TRUNC(:DATA_CONCILIACAO), :ORIGEM, :USUARIO_ESTORNO, :JUSTIFICATIVA_ESTORNO, TRUNC(:DATA_ESTORNO), :CODIGO_EMPRESA))"));
    // The company code is absent from this UPDATE on purpose of the column list alone: it is
    // written by the INSERT, and a later edit of a movement leaves the stored company as it was.
    // The dates lose their time of day here just as in the INSERT.
    Upd_Movimento->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_FIN.MOVIMENTO_BANCARIO SET SEQUENCIAL_COBRANCA = :SEQUENCIAL_COBRANCA,
  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE, DATA = TRUNC(:DATA),
  CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_HISTORICO = :CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO = :CODIGO_ESPECIE_MOVIMENTO,
  DOCUMENTO = :DOCUMENTO, COMPLEMENTO = :COMPLEMENTO, NOMINAL = :NOMINAL, VALOR = :VALOR,
  DATA_CONCILIACAO = TRUNC(:DATA_CONCILIACAO), ORIGEM = :ORIGEM, USUARIO_ESTORNO = :USUARIO_ESTORNO,
  JUSTIFICATIVA_ESTORNO = :JUSTIFICATIVA_ESTORNO, DATA_ESTORNO = TRUNC(:DATA_ESTORNO)
 WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO)"));
    Upd_Movimento->DeleteSQL.SetText(QStringLiteral(
        "DELETE FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO"));
    Q_Movimento->SetUpdateObject(Upd_Movimento);
    // The movement takes its company from the current work row, so Q_Recebimento_Titulo must be
    // open and stand on a title when a movement is inserted. b_baixarClick moves it to the first
    // row before it shows the bank window.
    Q_Movimento->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("CODIGO_EMPRESA"))
            ->SetValue(Q_Recebimento_Titulo->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    };
    Q_Movimento->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };

    // The cheques created from the settlement on: those of its date past the sequence read then.
    Q_Cheque_Pre = CriaQuery(this, QStringLiteral("Q_Cheque_Pre"), QStringLiteral(
        R"(SELECT * FROM NORIX_FIN.V_CHEQUE_PRE
 WHERE DATA = :DATA AND SEQUENCIAL_CHEQUE_PRE > :ultima_sequence
 ORDER BY SEQUENCIAL_CHEQUE_PRE)"));
    // The query reads a view, while the statements below write to the table NORIX_FIN.CHEQUE_PRE;
    // view columns such as VALOR_BAIXADO are therefore shown but not saved.
    Q_Cheque_Pre->CachedUpdates = true;
    // Types are fixed here because the values come later, in b_baixarClick, just before the query
    // is opened.
    Q_Cheque_Pre->ParamByName(QStringLiteral("DATA"))->DataType = db::ftDateTime;
    Q_Cheque_Pre->ParamByName(QStringLiteral("ultima_sequence"))->DataType = db::ftFloat;
    Upd_Cheque_Pre = new db::TUpdateSQL(this);
    Upd_Cheque_Pre->SetName(QStringLiteral("Upd_Cheque_Pre"));
    {
        // These columns go into both statements. The key, the two company codes and the current
        // account are added to the INSERT by hand further down and are missing from the UPDATE, so
        // editing a cheque does not change them.
        static const char* const colunas[] = {
            "SEQUENCIAL_COBRANCA", "CODIGO_CLIENTE", "CODIGO_EMPENHO", "CODIGO_TIPO_BAIXA", "CODIGO_BANCO", "CODIGO_AGENCIA",
            "NUMERO_CONTA", "NUMERO_CHEQUE", "TIPO_PESSOA", "CPF", "VALOR", "DATA", "VENCIMENTO_ORIGINAL", "VENCIMENTO",
            "DATA_DEVOLUCAO", "NUMERO_COBRANCA", "ACRESCIMO", "DESCONTO", "SEQUENCIAL_AGENCIA", "PORTADOR",
            "CODIGO_REPRESENTANTE", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_BARRA"};
        static const QStringList datas = {QStringLiteral("DATA"), QStringLiteral("VENCIMENTO_ORIGINAL"),
                                          QStringLiteral("VENCIMENTO"), QStringLiteral("DATA_DEVOLUCAO")};
        QStringList nomes, valores, atribuicoes;
        for (const char* c : colunas) {
            const QString nome = QLatin1String(c);
            const QString valor = datas.contains(nome) ? QStringLiteral("TRUNC(:%1)").arg(nome) : QLatin1Char(':') + nome;
            nomes << nome;
            // A null collection number becomes 0 on insertion only; the UPDATE takes the field as
            // it stands, because the assignment below uses the plain value.
            valores << (nome == QLatin1String("NUMERO_COBRANCA") ? QStringLiteral("NVL(:NUMERO_COBRANCA, 0)") : valor);
            atribuicoes << nome + QStringLiteral(" = ") + valor;
        }
        Upd_Cheque_Pre->InsertSQL.SetText(
            QStringLiteral("INSERT INTO NORIX_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, ") + nomes.join(QStringLiteral(", "))
            + QStringLiteral(", CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, SEQUENCIAL_CONTA_CORRENTE)\nVALUES (:SEQUENCIAL_CHEQUE_PRE, ")
            + valores.join(QStringLiteral(", ")) + QStringLiteral(", :CODIGO_EMPRESA, :CODIGO_EMPRESA_LOCAL, :SEQUENCIAL_CONTA_CORRENTE)"));
        Upd_Cheque_Pre->ModifySQL.SetText(QStringLiteral("UPDATE NORIX_FIN.CHEQUE_PRE SET ") + atribuicoes.join(QStringLiteral(", "))
                                          + QStringLiteral(" WHERE SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE"));
        Upd_Cheque_Pre->DeleteSQL.SetText(
            QStringLiteral("DELETE FROM NORIX_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE"));
    }
    Q_Cheque_Pre->SetUpdateObject(Upd_Cheque_Pre);
    Q_Cheque_Pre->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_BAIXADO", "ACRESCIMO", "DESCONTO"})
            if (db::TField* f = d.FindField(QLatin1String(c)))
                f->DisplayFormat = QStringLiteral("##,###,##0.00");
    };
    // Keeps the number of cheques listed before the new one joins them. It is taken in
    // BeforeInsert because the new row might count in RecordCount afterwards.
    Q_Cheque_Pre->BeforeInsert = [this](db::TDataSet& d) { v_total_cheques_inserido = d.RecordCount(); };
    Q_Cheque_Pre->AfterInsert = [this](db::TDataSet& d) { Q_Cheque_PreAfterInsert(d); };
    Q_Cheque_Pre->BeforePost = [this](db::TDataSet& d) { Q_Cheque_PreBeforePost(d); };
    Q_Cheque_Pre->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    DS_Cheque_Pre = CriaFonte(this, QStringLiteral("DS_Cheque_Pre"), Q_Cheque_Pre);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 112);
    CriaLabel(this, Panel1, QStringLiteral("Lb_Local"), QStringLiteral("Local"), 8, 4);
    DBLookupComboBox1 = CriaLookupCombo(this, Panel1, QStringLiteral("DBLookupComboBox1"), 8, 20, 230, nullptr, {}, DS_Local,
                                        QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    // Choosing a local company proposes the same one as the title company. The link goes one way:
    // a company picked afterwards in the second combo, such as 0 for all, leaves the local one
    // alone.
    DBLookupComboBox1->OnCloseUp = [this](core::TObject*) { DBLookupComboBox3->SetKeyValue(DBLookupComboBox1->KeyValue()); };
    CriaLabel(this, Panel1, QStringLiteral("Lb_Empresa"), QStringLiteral("Empresa"), 246, 4);
    DBLookupComboBox3 = CriaLookupCombo(this, Panel1, QStringLiteral("DBLookupComboBox3"), 246, 20, 230, nullptr, {},
                                        DS_Empresa, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    CriaLabel(this, Panel1, QStringLiteral("Lb_DataBase"), QStringLiteral("Data Base"), 484, 4);
    DataBase = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("DataBase"), 484, 20, 100);
    DataBase->SetDate(core::Date());
    // Remembers the date on entry so that DataBaseExit can tell whether it changed; merely passing
    // through the field with Tab must not run the query again.
    DataBase->OnEnter = [this](core::TObject*) { v_data_base = DataBase->Date().value; };
    DataBase->OnExit = ui::Method(this, &TF_Recebimento_Titulo::DataBaseExit);

    CriaLabel(this, Panel1, QStringLiteral("Lb_Criterio"), QStringLiteral("Critério"), 8, 46);
    ComboBox1 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->SetBounds(8, 62, 120, 21);
    for (const char* c : {"Chave", "Número Título", "Cliente", "Período", "Código Barras", "Representante"})
        ComboBox1->Items()->Add(QString::fromUtf8(c));
    ComboBox1->SetItemIndex(crChave);
    ComboBox1->OnChange = ui::Method(this, &TF_Recebimento_Titulo::ComboBox1Change);
    // Edit1, Edit4, Edit2 and DateEdit1 all start at the same point, 136 by 62. They take turns:
    // ComboBox1Change shows the one that suits the criterion and hides the others.
    Edit1 = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Edit1"));
    Edit1->SetBounds(136, 62, 100, 21);
    Edit1->OnExit = ui::Method(this, &TF_Recebimento_Titulo::Edit1Exit);
    Edit4 = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Edit4"));
    Edit4->SetBounds(136, 62, 200, 21);
    Edit4->OnExit = ui::Method(this, &TF_Recebimento_Titulo::Edit4Exit);
    Edit2 = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Edit2"));
    Edit2->SetBounds(136, 62, 80, 21);
    Edit2->OnExit = ui::Method(this, &TF_Recebimento_Titulo::Edit2Exit);
    b_cliente = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_cliente"), 218, 62);
    Edit2->OnKeyDown = ui::ClickOnF3(b_cliente);
    b_cliente->OnClick = ui::Method(this, &TF_Recebimento_Titulo::b_clienteClick);
    Label2 = CriaLabel(this, Panel1, QStringLiteral("Label2"), QString(), 244, 66);
    Lb_Mes = CriaLabel(this, Panel1, QStringLiteral("Lb_Mes"), QStringLiteral("Mês &Vencimento"), 484, 46);
    Edit_Mes = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Edit_Mes"));
    Edit_Mes->SetBounds(484, 62, 50, 21);
    // Leaving the month field runs the search, so a client or representative is found with the
    // keyboard alone: code, month, Tab.
    Edit_Mes->OnExit = [this](core::TObject* s) { b_executaClick(s); };
    DateEdit1 = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("DateEdit1"), 136, 62, 100);
    DateEdit2 = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("DateEdit2"), 244, 62, 100);
    b_executa = CriaSpeedButton(this, Panel1, QStringLiteral("b_executa"), QStringLiteral("Executa"), 544, 60, 80);
    b_executa->OnClick = ui::Method(this, &TF_Recebimento_Titulo::b_executaClick);

    Lb_TipoBaixa = CriaLabel(this, Panel1, QStringLiteral("Lb_TipoBaixa"), QStringLiteral("Tipo Baixa"), 632, 4);
    Edit3 = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Edit3"));
    Edit3->SetBounds(632, 20, 60, 21);
    // 0 stands for no type chosen; TipoBaixa also gives 0 for blank or non-numeric text, so the
    // callers have a single case to test.
    Edit3->SetText(QStringLiteral("0"));
    Edit3->OnExit = ui::Method(this, &TF_Recebimento_Titulo::Edit3Exit);
    b_tipobaixa = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_tipobaixa"), 694, 20);
    Edit3->OnKeyDown = ui::ClickOnF3(b_tipobaixa);
    b_tipobaixa->OnClick = ui::Method(this, &TF_Recebimento_Titulo::b_tipobaixaClick);
    Label_TipoBaixa = CriaLabel(this, Panel1, QStringLiteral("Label_TipoBaixa"), QString(), 632, 46);
    b_baixar = CriaSpeedButton(this, Panel1, QStringLiteral("b_baixar"), QStringLiteral("Baixar"), 632, 80, 100);
    b_baixar->OnClick = ui::Method(this, &TF_Recebimento_Titulo::b_baixarClick);
    b_detalhes = CriaSpeedButton(this, Panel1, QStringLiteral("b_detalhes"), QStringLiteral("Detalhes"), 740, 80, 100);
    b_detalhes->OnClick = ui::Method(this, &TF_Recebimento_Titulo::b_detalhesClick);

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    TabSheet1 = CriaAba(this, PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Títulos Pendentes"));
    DBGrid3 = CriaComponente<ui::TDBGrid>(this, TabSheet1, QStringLiteral("DBGrid3"));
    DBGrid3->SetAlign(ui::alClient);
    DBGrid3->SetReadOnly(true);
    DBGrid3->SetDataSource(DS_Titulo_Aberto);
    CriaColuna(DBGrid3, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 55);
    CriaColuna(DBGrid3, QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave"), 60);
    CriaColuna(DBGrid3, QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 55);
    CriaColuna(DBGrid3, QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 100);
    CriaColuna(DBGrid3, QStringLiteral("DESCRICAO"), QStringLiteral("Favorecido"), 200);
    CriaColuna(DBGrid3, QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
    CriaColuna(DBGrid3, QStringLiteral("VALOR"), QStringLiteral("Valor"), 85);
    CriaColuna(DBGrid3, QStringLiteral("VALOR_ABERTO"), QStringLiteral("Valor Aberto"), 85);
    CriaColuna(DBGrid3, QStringLiteral("VALOR_ATUALIZADO"), QStringLiteral("Valor Atualizado"), 95);
    // A double click goes by the state of the button, so it does nothing wherever "Detalhes" is
    // disabled.
    DBGrid3->OnDblClick = [this](core::TObject* s) {
        if (b_detalhes->Enabled())
            b_detalhesClick(s);
    };
    DBGrid3->OnTitleClick = [this](ui::TColumn* coluna) { OrdenaGridPorColuna(DBGrid3, coluna); };
    CriaAbaLiquidados();
    PageControl1->OnChange = [this](core::TObject*) { PageControl1Change(); };

    // Comes last because it touches the criterion controls, the pending query and the buttons, all
    // of which must exist. It leaves the screen ready for the first criterion, with an empty key
    // list.
    ComboBox1Change(ComboBox1);
}

// Puts the window in its starting state each time it shows. In return mode the search runs at once
// with the criterion already set, and the local companies are not loaded; a combo without a value
// then reads as 0 in AbrePendentes, which means every company. Otherwise the current company
// becomes the local one, all companies are listed and the criterion starts again at the key.
void TF_Recebimento_Titulo::FormShow(core::TObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    PageControl1->SetActivePage(TabSheet1);
    if (!Q_Empresa->Active())
        Q_Empresa->Open();
    if (devolucao) {
        b_baixar->SetEnabled(false);
        b_executaClick(b_executa);
    } else {
        Q_Local->Open();
        DBLookupComboBox1->SetKeyValue(U_NORIX::EmpresaAtual());
        DBLookupComboBox3->SetKeyValue(0);
        DataBase->SetDate(core::Date());
        ComboBox1->SetItemIndex(crChave);
        ComboBox1Change(ComboBox1);
        b_detalhes->SetEnabled(false);
        b_baixar->SetEnabled(false);
        DataBase->SetFocus();
    }
    // Reads the permission from the employee record of the database user. A missing record or a
    // null column converts to 0, so the user counts as not permitted.
    permite_cancelar = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_RH.FUNCIONARIO"), QStringLiteral("CANCELAR_LIQUIDACAO"),
                                                QStringLiteral("USERNAME"), QString(), U_NORIX::UsuarioBanco())
                           .toInt();
}

// In return mode the list can mix local companies, so the one of the current title counts and the
// result changes with the row the list stands on. With no row to read, and outside return mode, it
// is the company chosen in the combo.
QVariant TF_Recebimento_Titulo::EmpresaLocal() const
{
    if (devolucao && Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty())
        return Q_Titulo_Aberto->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->Value();
    return DBLookupComboBox1->KeyValue();
}

// Opens the transaction a settlement step works in. The result is empty in one case: return mode
// while the database has no transaction running. Callers must therefore test the optional before
// Commit, and must let it go out of scope uncommitted when the work is to be dropped.
std::optional<db::Transaction> TF_Recebimento_Titulo::TransacaoDaBaixa() const
{
    db::TDatabase* base = Q_Titulo_Aberto->Database();
    if (devolucao && !base->InTransaction())
        return std::nullopt;
    return std::optional<db::Transaction>(std::in_place, *base);
}

int TF_Recebimento_Titulo::TipoBaixa() const
{
    return Edit3->Text().trimmed().toInt();
}

// Switches to another criterion and forgets everything gathered under the previous one, since keys
// or dates typed for it would mix with the new search. The key, number and bar code criteria have
// no "Executa" button: they search as the field is left, through AdicionaChave.
void TF_Recebimento_Titulo::ComboBox1Change(core::TObject* Sender)
{
    const int c = ComboBox1->ItemIndex();
    const bool codigo = c == crCliente || c == crRepresentante;
    Edit1->SetVisible(c == crChave);
    Edit4->SetVisible(c == crNumero || c == crCodigoBarras);
    for (ui::TControl* e : std::initializer_list<ui::TControl*>{Edit2, b_cliente, Label2, Lb_Mes, Edit_Mes})
        e->SetVisible(codigo);
    DateEdit1->SetVisible(c == crPeriodo);
    DateEdit2->SetVisible(c == crPeriodo);
    b_executa->SetVisible(codigo || c == crPeriodo);
    for (ui::TEdit* e : {Edit1, Edit4, Edit2, Edit_Mes})
        e->SetText(QString());
    // Zero is the empty date of these fields.
    DateEdit1->SetDate(core::TDateTime(0.0));
    DateEdit2->SetDate(core::TDateTime(0.0));
    Label2->SetCaption(QString());
    // The list in memory and key list 3 in the database must be emptied together. AdicionaChave
    // looks only at the one in memory to decide whether a key still has to be inserted in the
    // other.
    clausula_in_titulo.clear();
    U_NORIX::LimpaClausulaIn(ListaCriterio);
    Q_Titulo_Aberto->Close();
    b_detalhes->SetEnabled(false);
}

// Replaces the query text and opens the list anew. The parameters set below are chosen by the
// criterion in ComboBox1, not by condicao, so the caller must pass the condition that belongs to
// the criterion showing; otherwise text and parameters do not match. The three key-like criteria
// need no parameter beyond company, local company and base date.
void TF_Recebimento_Titulo::AbrePendentes(const QString& condicao)
{
    Q_Titulo_Aberto->Close();
    Q_Titulo_Aberto->SQL.SetText(TextoPendentes(devolucao, condicao));
    Q_Titulo_Aberto->ParamByName(QStringLiteral("EMPRESA"))->SetValue(DBLookupComboBox3->KeyValue().toDouble());
    Q_Titulo_Aberto->ParamByName(QStringLiteral("LOCAL"))->SetValue(DBLookupComboBox1->KeyValue().toDouble());
    Q_Titulo_Aberto->ParamByName(QStringLiteral("DATA_BASE"))->SetAsDateTime(DataBase->Date());
    const int c = ComboBox1->ItemIndex();
    if (c == crCliente || c == crRepresentante) {
        Q_Titulo_Aberto->ParamByName(QStringLiteral("CODIGO"))->SetAsFloat(Edit2->Text().trimmed().toDouble());
        // The month is compared as two-digit text. "3" becomes "03" and matches March; a blank
        // field converts to 0 and becomes "00", which the condition takes as any month.
        Q_Titulo_Aberto->ParamByName(QStringLiteral("MES"))
            ->SetAsString(QString::number(Edit_Mes->Text().trimmed().toInt()).rightJustified(2, u'0'));
    } else if (c == crPeriodo) {
        Q_Titulo_Aberto->ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDateTime(DateEdit1->Date());
        Q_Titulo_Aberto->ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDateTime(DateEdit2->Date());
    }
    Q_Titulo_Aberto->Open();
}

namespace {

// Gives the extra condition for one criterion, beginning with AND as TextoPendentes requires. Key,
// number and bar code share the default branch, since all three gather titles in key list 3; an
// empty list there matches no title.
QString CondicaoCriterio(int criterio)
{
    switch (criterio) {
    case crCliente:
        return QStringLiteral("\n           AND V.CODIGO_CLIENTE = :CODIGO AND (:MES = '00' OR TO_CHAR(V.DATA_VENCIMENTO, 'MM') = :MES)");
    case crRepresentante:
        return QStringLiteral("\n           AND V.CODIGO_REPRESENTANTE = :CODIGO AND (:MES = '00' OR TO_CHAR(V.DATA_VENCIMENTO, 'MM') = :MES)");
    case crPeriodo:
        // Both ends are included, so equal dates ask for the titles due on that one day.
        return QStringLiteral("\n           AND V.DATA_VENCIMENTO BETWEEN :DATA_INICIAL AND :DATA_FINAL");
    default:
        return QStringLiteral("\n           AND V.SEQUENCIAL_TITULO_RECEBER IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = %1)")
            .arg(ListaCriterio);
    }
}

} // namespace

// A title of the key, number or bank-number criterion joins the key list; the list shows at once.
void TF_Recebimento_Titulo::AdicionaChave(const QString& coluna, const QString& valor, bool soAbertos, const QString& mensagem)
{
    // coluna is placed in the SQL text itself and must be a literal column name, as the two exit
    // handlers pass it; the typed value is bound as a parameter. The company test accepts 0 as all
    // companies, whereas the local company has to match exactly.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Chave"), QStringLiteral(
        "SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER WHERE %1 = :VALOR"
        " AND (:EMPRESA = 0 OR CODIGO_EMPRESA = :EMPRESA) AND CODIGO_EMPRESA_LOCAL = :LOCAL%2"
        " ORDER BY SEQUENCIAL_TITULO_RECEBER").arg(coluna, soAbertos ? QStringLiteral(" AND DATA_BAIXA IS NULL") : QString())));
    q->ParamByName(QStringLiteral("VALOR"))->SetAsString(valor);
    q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(DBLookupComboBox3->KeyValue().toDouble());
    q->ParamByName(QStringLiteral("LOCAL"))->SetValue(EmpresaLocal());
    q->Open();
    // The column tells which field the value was typed in, so that the focus returns to the right
    // one.
    ui::TEdit* edit = coluna == QLatin1String("SEQUENCIAL_TITULO_RECEBER") ? Edit1 : Edit4;
    // Abort leaves the handler before anything is added: the key list and the titles shown stay as
    // they were, and the typed text remains for correction.
    if (q->IsEmpty()) {
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        edit->SetFocus();
        core::Abort();
    }
    // If several titles carry the same number, the query's order puts the lowest key first and
    // that one is taken. A key already gathered is not inserted twice, yet the list is still read
    // again below, which brings its amounts up to date.
    const double chave = q->Fields(0)->AsFloat();
    if (!clausula_in_titulo.contains(chave)) {
        clausula_in_titulo << chave;
        U_NORIX::InsereClausulaIn(ListaCriterio, chave);
    }
    // The crChave condition is used for the number and bar code criteria too, because by now the
    // title is known by its key. Emptying the field afterwards lets the next title be typed right
    // away, and makes a later exit from the empty field do nothing.
    AbrePendentes(CondicaoCriterio(crChave));
    edit->SetText(QString());
    edit->SetFocus();
}

// Blank or non-numeric text converts to 0 and is ignored, so the field can be left without typing
// a key. The key is turned back into text with format 'f' and no decimals: 12345678 stays
// "12345678", where the default format would give "1.23457e+07".
void TF_Recebimento_Titulo::Edit1Exit(core::TObject* Sender)
{
    const double chave = Edit1->Text().trimmed().toDouble();
    if (chave == 0)
        return;
    AdicionaChave(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString::number(chave, 'f', 0), true,
                  QStringLiteral("Título receber inexistente nesta empresa ou já liquidado !"));
}

// Serves two criteria with one field. The bank number is looked up without testing the settlement
// date, which is why its message does not speak of settled titles; whether such a title appears is
// then up to the pending query. The title number is looked up among unsettled titles only.
void TF_Recebimento_Titulo::Edit4Exit(core::TObject* Sender)
{
    const QString texto = Edit4->Text().trimmed();
    if (texto.isEmpty())
        return;
    if (ComboBox1->ItemIndex() == crCodigoBarras)
        AdicionaChave(QStringLiteral("NUMERO_TITULO_BANCO"), texto, false, QStringLiteral("Título receber inexistente nesta empresa!"));
    else
        AdicionaChave(QStringLiteral("NUMERO_TITULO"), texto, true,
                      QStringLiteral("Título receber inexistente nesta empresa ou já liquidado!"));
}

// Shows the name for the typed code, from the client or the representative table according to the
// criterion. An unknown code empties the label, so the name of an earlier code does not linger. It
// does not search; that is left to the month field and to "Executa".
void TF_Recebimento_Titulo::Edit2Exit(core::TObject* Sender)
{
    const bool cliente = ComboBox1->ItemIndex() == crCliente;
    const QVariant nome = U_NORIX::BuscaValorCampo(cliente ? QStringLiteral("NORIX_FIN.CLIENTE") : QStringLiteral("NORIX_FIN.REPRESENTANTE"),
                                                   QStringLiteral("RAZAO_SOCIAL"),
                                                   cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_REPRESENTANTE"),
                                                   QString(), Edit2->Text().trimmed().toDouble());
    Label2->SetCaption(nome.isValid() ? nome.toString() : QString());
}

void TF_Recebimento_Titulo::b_clienteClick(core::TObject* Sender)
{
    const bool cliente = ComboBox1->ItemIndex() == crCliente;
    // The two tables spell the fantasy name column differently, NOME_FANTAZIA for clients and
    // NOME_FANTASIA for representatives, so one text with just the table name swapped would not
    // do.
    const QVariant codigo = F_PesquisaGlobal2->Open(
        cliente ? QStringLiteral("SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_CLIENTE \"Código\", NOME_FANTAZIA \"Fantasia\" "
                                 "FROM NORIX_FIN.CLIENTE")
                : QStringLiteral("SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_REPRESENTANTE \"Código\", NOME_FANTASIA \"Fantasia\" "
                                 "FROM NORIX_FIN.REPRESENTANTE"),
        2, 1, 1, pgWordSearch);
    if (!codigo.isValid() || codigo.isNull())
        return;
    // Setting the text by code does not leave the field, so the exit handler is called directly to
    // show the name.
    Edit2->SetText(codigo.toString());
    Edit2Exit(Edit2);
}

// Runs the search of the current criterion. The list is closed first, so a search that is not
// carried out leaves it empty instead of showing titles of an earlier one: that happens with a
// client or representative code of 0 and with a period whose end is before its start.
void TF_Recebimento_Titulo::b_executaClick(core::TObject* Sender)
{
    Q_Titulo_Aberto->Close();
    const int c = ComboBox1->ItemIndex();
    if (c == crCliente || c == crRepresentante) {
        if (Edit2->Text().trimmed().toDouble() != 0)
            AbrePendentes(CondicaoCriterio(c));
    } else if (c == crPeriodo) {
        // With a start of 10/05 and an end of 01/05 the start is emptied and gets the focus; the
        // end date is kept.
        if (DateEdit2->Date().value < DateEdit1->Date().value) {
            ui::MessageDlg(QStringLiteral("Data Inicial não pode ser maior que Data Final !"), ui::mtError, {ui::mbOK});
            DateEdit1->SetDate(core::TDateTime(0.0));
            DateEdit1->SetFocus();
        } else {
            AbrePendentes(CondicaoCriterio(c));
        }
    } else {
        AbrePendentes(CondicaoCriterio(crChave));
    }
    PageControl1->SetActivePage(TabSheet1);
}

// Fine, interest and updated value are calculated by the server at the base date, so a new date
// makes the listed amounts outdated and the query has to run again.
void TF_Recebimento_Titulo::DataBaseExit(core::TObject* Sender)
{
    if (DataBase->Date().value != v_data_base)
        Reativa_Sql();
}

// Reads the pending list again, after a change of base date and after a settlement. For a period
// the search is built anew from the dates on screen, even if the list was closed. For the other
// criteria a closed list stays closed, and an open one keeps its text and its other parameters, so
// a client code edited since the last search has no effect here.
void TF_Recebimento_Titulo::Reativa_Sql()
{
    if (ComboBox1->ItemIndex() == crPeriodo) {
        AbrePendentes(CondicaoCriterio(crPeriodo));
    } else if (Q_Titulo_Aberto->Active()) {
        Q_Titulo_Aberto->Close();
        Q_Titulo_Aberto->ParamByName(QStringLiteral("DATA_BASE"))->SetAsDateTime(DataBase->Date());
        Q_Titulo_Aberto->Open();
    }
    // The opening handler enables "Detalhes" by the rows alone; this line adds the condition that
    // the pending titles are the page in front.
    b_detalhes->SetEnabled(PageControl1->ActivePage() == TabSheet1 && Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty());
}

// Borrows the shared search window by replacing its query; the code is the second column, hence
// ResultField 2. The filter on receivable types and on the user's permission is the same one
// ValidaTipoBaixa applies to a typed code, so a type offered here is found there as well.
void TF_Recebimento_Titulo::b_tipobaixaClick(core::TObject* Sender)
{
    db::TQuery* busca = F_PesquisaGlobal->Query;
    busca->Close();
    busca->SQL.SetText(QStringLiteral(
        R"(SELECT DESCRICAO "Descrição", CODIGO_TIPO_BAIXA "Código",
       DECODE(TIPO, 'C', 'Cheque Pré-Datado', 'B', 'Banco', 'V', 'Conversão', 'D', 'A Vista', 'F', 'Desconto Folha',
              'N', 'Cancelamento') "Tipo"
  FROM NORIX_FIN.TIPO_BAIXA
 WHERE TIPO IN ('C', 'B', 'N', 'D', 'F', 'V') AND RECEBER = 1
   AND NORIX_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1
   AND UPPER(DESCRICAO) LIKE :WordSearch
 ORDER BY DESCRICAO)"));
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant tipo = F_PesquisaGlobal->Open();
    if (!tipo.isValid() || tipo.isNull())
        return;
    Edit3->SetText(tipo.toString());
    Edit3Exit(Edit3);
}

// True when the type is usable; "Baixar" follows.
bool TF_Recebimento_Titulo::ValidaTipoBaixa()
{
    // Starts from the refused state, so that each early return below leaves "Baixar" disabled
    // without having to do it itself.
    tipoBaixaValido = false;
    b_baixar->SetEnabled(false);
    const int codigo = TipoBaixa();
    if (codigo == 0)
        return false;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TipoBaixa"), QStringLiteral(
        R"(SELECT DESCRICAO, TIPO FROM NORIX_FIN.TIPO_BAIXA
 WHERE CODIGO_TIPO_BAIXA = :CODIGO AND RECEBER = 1 AND NORIX_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1)")));
    q->ParamByName(QStringLiteral("CODIGO"))->SetAsInteger(codigo);
    q->Open();
    if (q->IsEmpty()) {
        Label_TipoBaixa->SetCaption(QString());
        return false;
    }
    Label_TipoBaixa->SetCaption(q->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    v_tipo_baixa = q->FieldByName(QStringLiteral("TIPO"))->AsString();
    // Types B, C and V settle several titles together and allow multiple selection. D, F and N go
    // through the detail window of a single title in b_baixarClick, so the grid is limited to its
    // current row.
    if (v_tipo_baixa == QLatin1String("B") || v_tipo_baixa == QLatin1String("C") || v_tipo_baixa == QLatin1String("V")) {
        DBGrid3->SetOptions(DBGrid3->Options() | ui::dgMultiSelect);
    } else if (v_tipo_baixa == QLatin1String("D") || v_tipo_baixa == QLatin1String("F") || v_tipo_baixa == QLatin1String("N")) {
        DBGrid3->SetOptions(DBGrid3->Options() & ~ui::dgMultiSelect);
    } else {
        ui::MessageDlg(QStringLiteral("Tipo de baixa inválida !\rSó serão permitidas os tipos de baixa 'Cheque Pré-Datado', "
                                      "'Banco', 'Cancelamento', 'Desconto Folha', 'Conversão' e 'A Vista'."),
                       ui::mtInformation, {ui::mbOK});
        // The type exists and is permitted, but no branch of b_baixarClick is meant for it; the
        // focus goes back to the code for another choice.
        Edit3->SetFocus();
        return false;
    }
    tipoBaixaValido = true;
    HabilitaBaixar();
    return true;
}

// "Baixar" needs both a usable type and a listed title. The two change independently, so this runs
// after a type is accepted and whenever the pending list opens or closes.
void TF_Recebimento_Titulo::HabilitaBaixar()
{
    b_baixar->SetEnabled(tipoBaixaValido && Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty());
}

void TF_Recebimento_Titulo::Edit3Exit(core::TObject* Sender)
{
    ValidaTipoBaixa();
}

// Turns the account numbers that the user sees (CONTA_CA1 and its kin) into the account codes that
// the work table stores, at each post of a work row. An account counts if it belongs to the local
// company or to a company that has it as a branch in FILIAL.
void TF_Recebimento_Titulo::Q_Recebimento_TituloBeforePost(db::TDataSet& DataSet)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Conta"), QStringLiteral(
        R"(SELECT MIN(CODIGO_CONTA_CONTABIL) FROM NORIX_FIS.CONTA_CONTABIL
 WHERE CONTA = :CONTA
   AND (CODIGO_EMPRESA = :EMPRESA
        OR CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA)))")));
    for (const auto& [numero, codigo] : {std::pair{"CONTA_CA1", "CONTA_ACRESCIMO1"}, std::pair{"CONTA_CA2", "CONTA_ACRESCIMO2"},
                                         std::pair{"CONTA_CD1", "CONTA_DESCONTO1"}, std::pair{"CONTA_CD2", "CONTA_DESCONTO2"}}) {
        const QString conta = DataSet.FieldByName(QLatin1String(numero))->AsString().trimmed();
        // No number, or "0", means no account, so a code left from an earlier post is removed.
        if (conta.isEmpty() || conta == QLatin1String("0")) {
            DataSet.FieldByName(QLatin1String(codigo))->Clear();
            continue;
        }
        q->Close();
        q->ParamByName(QStringLiteral("CONTA"))->SetAsString(conta);
        q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(EmpresaLocal());
        q->Open();
        // MIN without grouping returns one row even when nothing matches, and its value is then
        // null; an unknown account number thus stores no code. Such a null can still be followed
        // by an amount in the row.
        DataSet.FieldByName(QLatin1String(codigo))->SetValue(q->Fields(0)->Value());
    }
}

// Fills a new cheque before the user types in it. The key is drawn here from the same sequence
// that b_baixarClick used for its starting mark, so the cheque falls on the right side of the ">
// :ultima_sequence" test when the query is read again.
void TF_Recebimento_Titulo::Q_Cheque_PreAfterInsert(db::TDataSet& DataSet)
{
    const auto c = [&](const char* nome) { return DataSet.FieldByName(QLatin1String(nome)); };
    const QVariant empresa = EmpresaLocal();
    c("TIPO_PESSOA")->SetAsString(QStringLiteral("F"));
    c("CODIGO_EMPRESA")->SetValue(empresa);
    c("CODIGO_EMPRESA_LOCAL")->SetValue(empresa);
    c("NUMERO_COBRANCA")->SetAsInteger(0);
    // Only the day is kept, 45000.75 becoming 45000, because Q_Cheque_Pre compares DATA for
    // equality with a date cut in the same way.
    c("DATA")->SetAsDateTime(core::TDateTime(std::floor(DataBase->Date().value)));
    c("SEQUENCIAL_CHEQUE_PRE")->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_CHEQUE_PRE")));
    c("CODIGO_REPRESENTANTE")->SetValue(Q_Recebimento_Titulo->FieldByName(QStringLiteral("CODIGO_REPRESENTANTE"))->Value());
    c("CODIGO_TIPO_BAIXA")->SetAsInteger(TipoBaixa());
    // The account number is typed in the cheque window, so it can be looked up only while that
    // window exists. If it is unknown, the new row is cancelled before Abort, so no half-filled
    // cheque stays in the list; the sequence number already drawn is not used again.
    if (F_Recebimento_Titulo_Cheque) {
        const QVariant conta = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.CONTA_CORRENTE"), QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"),
                                                        QStringLiteral("NUMERO_CONTA"), QString(),
                                                        F_Recebimento_Titulo_Cheque->Edit3->Text().trimmed());
        if (!conta.isValid() || conta.isNull()) {
            ui::MessageDlg(QStringLiteral("Número de Conta Corrente Inválido !"), ui::mtError, {ui::mbOK});
            F_Recebimento_Titulo_Cheque->Edit3->SetFocus();
            Q_Cheque_Pre->Cancel();
            core::Abort();
        }
        c("SEQUENCIAL_CONTA_CORRENTE")->SetValue(conta);
    }
    // Proposes the species set for cheques in the company's financial parameters. Code and
    // description are filled here; the species key follows from the code when the cheque is
    // posted.
    core::Owned<db::TQuery> especie(CriaQuery(nullptr, QStringLiteral("Q_EspecieCheque"), QStringLiteral(
        R"(SELECT E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO FROM NORIX_FIN.PARAMETROS P
  JOIN NORIX_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = P.SEQUENCIAL_ESPECIE_CHEQUE
 WHERE P.CODIGO_EMPRESA = :EMPRESA)")));
    especie->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    especie->Open();
    c("CODIGO_ESPECIE")->SetValue(especie->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->Value());
    c("DESCRICAO_ESPECIE")->SetValue(especie->FieldByName(QStringLiteral("DESCRICAO"))->Value());
}

void TF_Recebimento_Titulo::Q_Cheque_PreBeforePost(db::TDataSet& DataSet)
{
    const auto c = [&](const char* nome) { return DataSet.FieldByName(QLatin1String(nome)); };
    // A cheque without a due date would be collected on no day.
    if (c("VENCIMENTO")->IsNull()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    // The keys of the agency and of the species are found again at each post, since the user may
    // have changed the codes they depend on. As in the account lookup, MIN gives one row with null
    // when no record matches.
    core::Owned<db::TQuery> agencia(CriaQuery(nullptr, QStringLiteral("Q_Agencia"), QStringLiteral(
        "SELECT MIN(SEQUENCIAL_AGENCIA) FROM NORIX_FIN.AGENCIA WHERE CODIGO_AGENCIA = :AGENCIA AND CODIGO_BANCO = :BANCO")));
    agencia->ParamByName(QStringLiteral("AGENCIA"))->SetAsString(c("CODIGO_AGENCIA")->AsString());
    agencia->ParamByName(QStringLiteral("BANCO"))->SetAsFloat(c("CODIGO_BANCO")->AsFloat());
    agencia->Open();
    c("SEQUENCIAL_AGENCIA")->SetValue(agencia->Fields(0)->Value());
    core::Owned<db::TQuery> especie(CriaQuery(nullptr, QStringLiteral("Q_Especie"), QStringLiteral(
        "SELECT MIN(SEQUENCIAL_ESPECIE_TITULO) FROM NORIX_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :ESPECIE")));
    especie->ParamByName(QStringLiteral("ESPECIE"))->SetAsString(c("CODIGO_ESPECIE")->AsString());
    especie->Open();
    c("SEQUENCIAL_ESPECIE_TITULO")->SetValue(especie->Fields(0)->Value());
}

// Gives the plain work query, without the limits AbreTrabalho appends, to code outside this unit,
// which cannot see the constant in the unnamed namespace.
QString TF_Recebimento_Titulo::TextoDoTrabalho()
{
    return TextoTrabalho;
}

// One work row for the current pending title at the base date, posted and written at once. What
// the title owes is read again, not taken from the list: another station may have settled it
// since the list was read.
bool TF_Recebimento_Titulo::PreparaTrabalho(const db::TQuery& parametros)
{
    core::Owned<db::TQuery> atual(CriaQuery(nullptr, QStringLiteral("Q_TituloAtual"), QStringLiteral(
        R"(SELECT V.VALOR, V.VALOR_ABERTO, V.DIAS_ATRASO, V.DATA_DESCONTO, V.DESCONTO, V.ABATIMENTO,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MULTA,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_MORA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MORA,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_ATUALIZADO
  FROM NORIX_FIN.V_TITULO_RECEBER_ABERTO V WHERE V.SEQUENCIAL_TITULO_RECEBER = :TITULO)")));
    atual->ParamByName(QStringLiteral("DATA_BASE"))->SetAsDateTime(DataBase->Date());
    atual->ParamByName(QStringLiteral("TITULO"))->SetValue(Q_Titulo_Aberto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value());
    atual->Open();
    // Nothing has been inserted at this point, so false means that the title is no longer open or
    // owes nothing, and the work table is as it was. The caller then drops the whole preparation.
    if (atual->IsEmpty() || atual->FieldByName(QStringLiteral("VALOR_ABERTO"))->AsFloat() <= 0)
        return false;
    const auto p = [&](const char* nome) { return parametros.FieldByName(QLatin1String(nome)); };
    // Looks first in the fresh reading and falls back on the pending list for columns that are not
    // read again, such as client, number and due date. The list must therefore stand on the title
    // being prepared.
    const auto t = [&](const char* nome) {
        db::TField* f = atual->FindField(QLatin1String(nome));
        return f ? f : Q_Titulo_Aberto->FieldByName(QLatin1String(nome));
    };
    const auto w = [&](const char* nome) { return Q_Recebimento_Titulo->FieldByName(QLatin1String(nome)); };
    // In a full return, the direct types start with zero amounts and without accounts, leaving the
    // figures open; for the other types the amounts are filled as usual.
    const bool zerado = devolucao_integral && (v_tipo_baixa == QLatin1String("D") || v_tipo_baixa == QLatin1String("F")
                                               || v_tipo_baixa == QLatin1String("N"));
    Q_Recebimento_Titulo->Insert();
    w("SEQUENCIAL_TITULO_RECEBER")->SetValue(t("SEQUENCIAL_TITULO_RECEBER")->Value());
    // Movement and cheque do not exist yet. The number 1 passes the "> 0" tests of the work query,
    // and AbreTrabalho selects the prepared rows by movement number 1.
    w("SEQUENCIAL_MOVIMENTO_BANCARIO")->SetAsFloat(1);
    w("SEQUENCIAL_CHEQUE_PRE")->SetAsFloat(1);
    w("CODIGO_EMPRESA")->SetValue(t("CODIGO_EMPRESA")->Value());
    w("NUMERO_TITULO")->SetValue(t("NUMERO_TITULO")->Value());
    w("CODIGO_ESPECIE")->SetValue(t("CODIGO_ESPECIE")->Value());
    w("DATA_VENCIMENTO")->SetValue(t("DATA_VENCIMENTO")->Value());
    w("VALOR")->SetValue(t("VALOR")->Value());
    w("VALOR_ABERTO")->SetValue(t("VALOR_ABERTO")->Value());
    w("CODIGO_CLIENTE")->SetValue(t("CODIGO_CLIENTE")->Value());
    w("CODIGO_REPRESENTANTE")->SetValue(t("CODIGO_REPRESENTANTE")->Value());
    if (zerado) {
        for (const char* c : {"VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2"})
            w(c)->SetAsFloat(0);
        for (const char* c : {"CONTA_CA1", "CONTA_CA2", "CONTA_CD1", "CONTA_CD2"})
            w(c)->Clear();
    } else {
        // The net value comes from the server's updated value; it is not added up from the
        // additions and discounts calculated below, which only spread the parts over the accounts.
        w("VALOR_LIQUIDO")->SetAsFloat(t("VALOR_ATUALIZADO")->AsFloat());
        const double bruto = t("VALOR_ABERTO")->AsFloat();
        w("VALOR_BRUTO")->SetAsFloat(bruto);
        // In parametros these columns hold account numbers, although the work column of the same
        // name holds a code. They go into the CONTA_ fields shown to the user, and the BeforePost
        // handler finds the codes.
        w("CONTA_CA1")->SetValue(p("CONTA_ACRESCIMO1")->Value());
        w("CONTA_CA2")->SetValue(p("CONTA_ACRESCIMO2")->Value());
        w("CONTA_CD1")->SetValue(p("CONTA_DESCONTO1")->Value());
        w("CONTA_CD2")->SetValue(p("CONTA_DESCONTO2")->Value());
        const auto ligado = [&](const char* flag) { return p(flag)->AsInteger() == 1; };
        // The company's flags decide where each part goes. With a fine of 20.00 flagged for the
        // first addition and interest of 3.30 flagged for the second, ACRESCIMO1 is 20.00 and
        // ACRESCIMO2 is 3.30. The flags are independent of each other, and a part flagged nowhere
        // appears in neither column. Without days of delay both additions stay 0.
        double acrescimo1 = 0, acrescimo2 = 0, desconto1 = 0, desconto2 = 0;
        if (t("DIAS_ATRASO")->AsFloat() > 0) {
            const double multa = t("VALOR_MULTA")->AsFloat(), mora = t("VALOR_MORA")->AsFloat();
            acrescimo1 += (ligado("REC_ACRESCIMO1_MULTA") ? multa : 0) + (ligado("REC_ACRESCIMO1_MORA") ? mora : 0);
            acrescimo2 += (ligado("REC_ACRESCIMO2_MULTA") ? multa : 0) + (ligado("REC_ACRESCIMO2_MORA") ? mora : 0);
        }
        // A title without a discount date counts as dated 30/12/1899 and gets no discount.
        const double dataDesconto = t("DATA_DESCONTO")->IsNull() ? 0 : t("DATA_DESCONTO")->AsDateTime().value;
        // The discount date itself still counts. An open value of 1000.00 with a discount of 5
        // percent gives 50.00, added to whichever discounts are flagged for it.
        if (DataBase->Date().value <= dataDesconto) {
            const double desconto = bruto * t("DESCONTO")->AsFloat() / 100;
            desconto1 += ligado("REC_DESCONTO1_DESCONTO_ATE") ? desconto : 0;
            desconto2 += ligado("REC_DESCONTO2_DESCONTO_ATE") ? desconto : 0;
        }
        // The rebate depends on no date; only the flags decide which discount receives it.
        const double abatimento = t("ABATIMENTO")->AsFloat();
        desconto1 += ligado("REC_DESCONTO1_ABATIMENTO") ? abatimento : 0;
        desconto2 += ligado("REC_DESCONTO2_ABATIMENTO") ? abatimento : 0;
        w("ACRESCIMO1")->SetAsFloat(acrescimo1);
        w("ACRESCIMO2")->SetAsFloat(acrescimo2);
        w("DESCONTO1")->SetAsFloat(desconto1);
        w("DESCONTO2")->SetAsFloat(desconto2);
    }
    // The two sums are computed columns of the query, so in a newly inserted row they have to be
    // filled by hand. They are not among the written columns.
    w("ACRESCIMOS")->SetAsFloat(w("ACRESCIMO1")->AsFloat() + w("ACRESCIMO2")->AsFloat());
    w("DESCONTOS")->SetAsFloat(w("DESCONTO1")->AsFloat() + w("DESCONTO2")->AsFloat());
    w("CODIGO_TIPO_BAIXA")->SetAsInteger(TipoBaixa());
    w("DATA")->SetAsDateTime(DataBase->Date());
    // The order matters: Post runs the BeforePost handler that finds the account codes,
    // ApplyUpdates writes the row, and CommitUpdates empties the cache so that the next title's
    // ApplyUpdates does not send this row again.
    Q_Recebimento_Titulo->Post();
    Q_Recebimento_Titulo->ApplyUpdates();
    Q_Recebimento_Titulo->CommitUpdates();
    return true;
}

// Collects key and gross value of each work row for RecusaTitulosLiquidados. The walk moves the
// dataset, so the row it stood on is restored, provided its bookmark is valid; an empty dataset
// simply gives an empty list.
QList<TF_Recebimento_Titulo::TituloALiquidar> TF_Recebimento_Titulo::TitulosDoTrabalho() const
{
    QList<TituloALiquidar> titulos;
    db::TQuery* w = Q_Recebimento_Titulo;
    const db::TBookmark atual = w->GetBookmark();
    for (w->First(); !w->Eof(); w->Next())
        titulos.append({w->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value(),
                        w->FieldByName(QStringLiteral("VALOR_BRUTO"))->AsFloat()});
    if (w->BookmarkValid(atual))
        w->GotoBookmark(atual);
    return titulos;
}

// Checks the titles against the database just before a settlement is written, and returns the text
// of the refusal, empty when there is nothing against it. It must run inside the transaction that
// writes the settlement: the row locks taken first last until that transaction ends, so the open
// values read afterwards still hold when the rows are saved.
QString TF_Recebimento_Titulo::RecusaTitulosLiquidados(const QList<TituloALiquidar>& titulos, bool exato) const
{
    if (titulos.isEmpty())
        return QString();
    // The keys come from the work rows (numbers), never from typed text.
    QStringList chaves;
    for (const TituloALiquidar& t : titulos)
        chaves << QString::number(t.titulo.toDouble(), 'f', 0);
    const QString lista = chaves.join(QStringLiteral(", "));
    try {
        core::Owned<db::TQuery> trava(CriaQuery(nullptr, QStringLiteral("Q_TravaTitulos"), QStringLiteral(
            "SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (%1) FOR UPDATE")
                                                                                          .arg(lista)));
        trava->Open();
    } catch (const core::EDatabaseError& e) {
        if (e.oracleCode() != 54)
            throw;
        return QStringLiteral("Título(s) em liquidação por outro usuário neste momento! Nada foi gravado; tente novamente.");
    }
    // Everything the title's settlements received, whatever their dates.
    core::Owned<db::TQuery> abertos(CriaQuery(nullptr, QStringLiteral("Q_TitulosAbertos"), QStringLiteral(
        R"(SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO,
       CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 0
            ELSE GREATEST(NVL(T.VALOR, 0) - NORIX_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(T.SEQUENCIAL_TITULO_RECEBER), 0)
       END VALOR_ABERTO
  FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER IN (%1))").arg(lista)));
    abertos->Open();
    const QString mascara = QStringLiteral("#,##0.00");
    QStringList recusas;
    for (const TituloALiquidar& t : titulos) {
        // A title missing from the reading was deleted since the work row was prepared. The check
        // goes on with the other titles, so one message names all that are refused.
        if (!abertos->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), t.titulo)) {
            recusas << QStringLiteral("Título de chave %1 foi excluído por outro usuário!").arg(t.titulo.toDouble(), 0, 'f', 0);
            continue;
        }
        const QString numero = abertos->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString();
        const double aberto = abertos->FieldByName(QStringLiteral("VALOR_ABERTO"))->AsFloat();
        // Half a cent of tolerance absorbs rounding in the floating-point amounts. With 600.00
        // open, a gross value of 600.00 passes and 1000.00 is refused; 500.00 passes as a partial
        // settlement unless exato asks for the full open value. The fully settled case is tested
        // first, as it has its own message.
        if (aberto < 0.005)
            recusas << QStringLiteral("Título %1 já foi liquidado por outro usuário!").arg(numero);
        else if (t.bruto > aberto + 0.005 || (exato && t.bruto < aberto - 0.005))
            recusas << QStringLiteral("Título %1 já foi liquidado em parte por outro usuário: em aberto %2, nesta baixa %3!")
                           .arg(numero, core::FormatFloat(mascara, aberto), core::FormatFloat(mascara, t.bruto));
    }
    if (recusas.isEmpty())
        return QString();
    return recusas.join(u'\r') + QStringLiteral("\rNada foi gravado; a lista de títulos pendentes foi atualizada.");
}

// The list is read again before the message shows, because the text already tells the user that it
// was refreshed. Callers end their transaction first, so none is open while the message waits for
// an answer.
void TF_Recebimento_Titulo::RecusaLiquidacao(const QString& recusa)
{
    Reativa_Sql();
    ui::MessageDlg(recusa, ui::mtWarning, {ui::mbOK});
}

// The work rows just prepared: those of a bank settlement, or of one title.
void TF_Recebimento_Titulo::AbreTrabalho(const QList<double>& titulos)
{
    // Points the work query at the given titles by filling key list 1. With an empty list it opens
    // without rows, which is how b_baixarClick gets a dataset ready for PreparaTrabalho to insert
    // in; called again with the prepared keys, it reads the rows back with all their joined
    // columns and in due date order.
    Q_Recebimento_Titulo->Close();
    QStringList chaves;
    for (double t : titulos)
        chaves << QString::number(t, 'f', 0);
    // The keys come from the pending list's own rows (numbers), never from typed text.
    Q_Recebimento_Titulo->SQL.SetText(TextoTrabalho + QStringLiteral("\n   AND W.SEQUENCIAL_MOVIMENTO_BANCARIO = 1")
                                      + QStringLiteral("\n   AND W.SEQUENCIAL_TITULO_RECEBER IN (SELECT C.NUMERO FROM "
                                                       "NORIX.CLAUSULA_IN C WHERE C.CHAVE = %1)")
                                            .arg(ListaSelecionados)
                                      + QStringLiteral("\n ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO"));
    U_NORIX::LimpaClausulaIn(ListaSelecionados);
    for (double t : titulos)
        U_NORIX::InsereClausulaIn(ListaSelecionados, t);
    Q_Recebimento_Titulo->Open();
}

// Prepares the work rows and hands them to the window for the type. Types D, F and N settle the
// current title and are written here; V, C and B work on the marked titles, and their windows do
// the saving. Whatever was prepared is dropped if one title turns out to be settled already.
void TF_Recebimento_Titulo::b_baixarClick(core::TObject* Sender)
{
    if (TipoBaixa() == 0) {
        ui::MessageDlg(QStringLiteral("Tipo de baixa inválida !"), ui::mtInformation, {ui::mbOK});
        tipoBaixaValido = false;
        b_baixar->SetEnabled(false);
        Edit3->SetFocus();
        return;
    }
    // The type is looked up again here, so the branch taken below rests on the code now in the
    // field and on the user's present permission.
    if (!ValidaTipoBaixa())
        return;
    if (!Q_Titulo_Aberto->Active() || Q_Titulo_Aberto->IsEmpty())
        return;
    // What the settlement prepares (the work rows, the key lists) is the session's own, kept before
    // the windows save anything (a save that fails there undoes only its own work), and ended
    // before any window or message shows: no transaction stays open while the user reads or types,
    // holding the database from the other stations.
    std::optional<db::Transaction> preparo = TransacaoDaBaixa();
    // Ends the preparation: kept when manter is true, dropped when the transaction goes away
    // uncommitted. With no transaction of its own, as can happen in return mode, it does nothing.
    const auto libera = [&](bool manter) {
        if (preparo && manter)
            preparo->Commit();
        preparo.reset();
    };
    // Removes what an earlier settlement left, so that the new rows start from an empty work
    // table.
    Executa(QStringLiteral("DELETE FROM WORK_RECEBIMENTO"), {});
    // The selected titles, in the order of the list; the grid stays on its row.
    QList<double> selecionados;
    {
        const db::TBookmark atual = Q_Titulo_Aberto->GetBookmark();
        // Walking the list and testing each row gives the keys in list order, whatever the order
        // in which they were marked. Without marks the list stays empty and the walk is skipped.
        ui::TBookmarkList& marcados = DBGrid3->SelectedRows();
        if (marcados.Count() > 0) {
            for (Q_Titulo_Aberto->First(); !Q_Titulo_Aberto->Eof(); Q_Titulo_Aberto->Next())
                if (marcados.Find(Q_Titulo_Aberto->GetBookmark()))
                    selecionados << Q_Titulo_Aberto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat();
            Q_Titulo_Aberto->GotoBookmark(atual);
        }
    }
    U_NORIX::LimpaClausulaIn(ListaSelecionados);
    for (double t : selecionados)
        U_NORIX::InsereClausulaIn(ListaSelecionados, t);
    {
        // A pair of settlement type and collection species found in this table is a forbidden one;
        // finding no row means that nothing stands in the way.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_EspecieProibida"), QStringLiteral(
            R"(SELECT DISTINCT T.NUMERO_TITULO FROM NORIX_FIN.TITULO_RECEBER T
  JOIN NORIX_FIN.TIPO_BAIXA_ESPECIE_COBRANCA X ON X.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
 WHERE X.CODIGO_TIPO_BAIXA = :TIPO
   AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 1)
 ORDER BY T.NUMERO_TITULO)")));
        q->ParamByName(QStringLiteral("TIPO"))->SetAsInteger(TipoBaixa());
        q->Open();
        if (!q->IsEmpty()) {
            QStringList numeros;
            for (; !q->Eof(); q->Next())
                numeros << q->Fields(0)->AsString();
            // The numbers are copied and the query closed before the transaction ends, as the
            // message needs them after that.
            q->Close();
            libera(false);
            ui::MessageDlg(QStringLiteral("O tipo de baixa selecionado não é permitido para a espécie de cobrança do(s) título(s): ")
                               + numeros.join(QStringLiteral(", ")) + u'!',
                           ui::mtInformation, {ui::mbOK});
            return;
        }
    }
    // A company without a parameter row cannot be settled for, since the accounts and flags that
    // PreparaTrabalho needs come from it.
    core::Owned<db::TQuery> parametros(CriaQuery(nullptr, QStringLiteral("Q_Parametros"), QStringLiteral(
        R"(SELECT CA1.CONTA CONTA_ACRESCIMO1, CA2.CONTA CONTA_ACRESCIMO2, CD1.CONTA CONTA_DESCONTO1, CD2.CONTA CONTA_DESCONTO2,
       P.REC_ACRESCIMO1_MULTA, P.REC_ACRESCIMO1_MORA, P.REC_ACRESCIMO2_MULTA, P.REC_ACRESCIMO2_MORA,
       P.REC_DESCONTO1_DESCONTO_ATE, P.REC_DESCONTO1_ABATIMENTO, P.REC_DESCONTO2_DESCONTO_ATE, P.REC_DESCONTO2_ABATIMENTO
  FROM NORIX_FIN.PARAMETROS P
  LEFT JOIN NORIX_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = P.REC_ACRESCIMO1
  LEFT JOIN NORIX_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = P.REC_ACRESCIMO2
  LEFT JOIN NORIX_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = P.REC_DESCONTO1
  LEFT JOIN NORIX_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = P.REC_DESCONTO2
 WHERE P.CODIGO_EMPRESA = :EMPRESA)")));
    parametros->ParamByName(QStringLiteral("EMPRESA"))->SetValue(EmpresaLocal());
    parametros->Open();
    if (parametros->IsEmpty()) {
        parametros->Close();
        libera(false);
        ui::MessageDlg(QStringLiteral("Atenção! É preciso configurar a tabela de parâmetros financeiros!"), ui::mtWarning, {ui::mbOK});
        return;
    }
    const int criterio = ComboBox1->ItemIndex();
    const bool direto = v_tipo_baixa == QLatin1String("D") || v_tipo_baixa == QLatin1String("F") || v_tipo_baixa == QLatin1String("N");
    // When titles were gathered one by one, the row the grid stands on joins those already marked.
    // It is left out when nothing is marked, as the current row is then taken anyway.
    if (!direto && !selecionados.isEmpty() && (criterio == crChave || criterio == crNumero || criterio == crCodigoBarras))
        DBGrid3->SelectedRows().SetCurrentRowSelected(true);

    // A title the list still shows but that another station settled meanwhile.
    const auto jaLiquidado = [this](const QString& numero) {
        Q_Recebimento_Titulo->CancelUpdates();
        Q_Recebimento_Titulo->Close();
        Q_Recebimento_Titulo->SQL.SetText(TextoTrabalho);
        RecusaLiquidacao(QStringLiteral("Título %1 já foi liquidado por outro usuário!\rNada foi gravado; a lista de títulos "
                                        "pendentes foi atualizada.")
                             .arg(numero));
    };
    const auto numeroAtual = [this] { return Q_Titulo_Aberto->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString(); };
    if (direto) {
        const double titulo = Q_Titulo_Aberto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat();
        // Opened empty to receive the new row, and opened again with the title's key once the row
        // is written, so that the detail window sees the values as stored.
        AbreTrabalho({});
        if (!PreparaTrabalho(*parametros)) {
            const QString numero = numeroAtual();
            libera(false);
            jaLiquidado(numero);
            return;
        }
        AbreTrabalho({titulo});
        libera(true);
        core::Owned<TF_Recebimento_Titulo_Banco_Detalhe> detalhe(core::Create<TF_Recebimento_Titulo_Banco_Detalhe>(this, *this));
        detalhe->DBDateEdit1->SetEnabled(true);
        detalhe->DBDateEdit1->SetColor(ui::clWindow);
        detalhe->AlteraRegistro(Q_Recebimento_Titulo);
        // The settlement is written only when the window leaves 1 in Tag; any other value goes
        // straight to the final clean-up, and nothing but the work row was saved.
        if (detalhe->Tag() == 1) {
            const auto w = [&](const char* nome) { return Q_Recebimento_Titulo->FieldByName(QLatin1String(nome))->Value(); };
            // The title's settlement columns follow its settlement rows.
            QString recusa;
            {
                // A new transaction, since the first one ended before the window opened. Time has
                // passed while the user typed, so the title is checked again, and check and
                // writing share this transaction. On refusal it ends uncommitted at the closing
                // brace, before the message.
                std::optional<db::Transaction> transacao = TransacaoDaBaixa();
                recusa = RecusaTitulosLiquidados(TitulosDoTrabalho());
                if (recusa.isEmpty()) {
                    // One block inserts the settlement and then updates the title, so both happen
                    // or neither does. The 14 values follow the first appearance of each name;
                    // :VALOR_LIQUIDO, which also fills VALOR, and the closing :TITULO are used
                    // twice but listed once.
                    Executa(QStringLiteral(R"(BEGIN
  INSERT INTO NORIX_FIN.RECEBIMENTO_FATURA (ID_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1,
    CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2,
    CONTA_DESCONTO1, CONTA_DESCONTO2, OBSERVACAO, VALOR, USUARIO)
  VALUES (NORIX_FIN.SQ_RECEBIMENTO_FATURA.NEXTVAL, :TITULO, :CONTA_ACRESCIMO1, :CODIGO_TIPO_BAIXA, :VALOR_BRUTO,
    :VALOR_LIQUIDO, :ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2, TRUNC(:DATA), :CONTA_ACRESCIMO2, :CONTA_DESCONTO1,
    :CONTA_DESCONTO2, :OBSERVACAO, :VALOR_LIQUIDO, USER);
  NORIX_FIN.PKG_TITULO_RECEBER.ATUALIZA_LIQUIDACAO(:TITULO);
END;)"),
                            {titulo, w("CONTA_ACRESCIMO1"), w("CODIGO_TIPO_BAIXA"), w("VALOR_BRUTO"), w("VALOR_LIQUIDO"), w("ACRESCIMO1"),
                             w("ACRESCIMO2"), w("DESCONTO1"), w("DESCONTO2"), w("DATA"), w("CONTA_ACRESCIMO2"), w("CONTA_DESCONTO1"),
                             w("CONTA_DESCONTO2"), w("OBSERVACAO")});
                    if (transacao)
                        transacao->Commit();
                }
            }
            if (!recusa.isEmpty())
                RecusaLiquidacao(recusa);
        }
    } else {
        AbreTrabalho({});
        QList<double> titulos;
        double total = 0;
        QString liquidado;   // the number of a title settled meanwhile: nothing is prepared
        // Prepares the title the list stands on. Once one title has failed, the calls for the
        // remaining ones return at once, so the number kept is that of the first failure.
        const auto prepara = [&] {
            if (!liquidado.isEmpty())
                return;
            if (!PreparaTrabalho(*parametros)) {
                liquidado = numeroAtual();
                return;
            }
            titulos << Q_Titulo_Aberto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat();
            // The work dataset still stands on the row just posted. Two titles of 100.00 and
            // 250.50 net make a total of 350.50, which the bank window shows.
            total += Q_Recebimento_Titulo->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat();
        };
        ui::TBookmarkList& marcados = DBGrid3->SelectedRows();
        if (marcados.Count() == 0) {
            prepara();
        } else {
            const db::TBookmark atual = Q_Titulo_Aberto->GetBookmark();
            for (Q_Titulo_Aberto->First(); !Q_Titulo_Aberto->Eof(); Q_Titulo_Aberto->Next())
                if (marcados.Find(Q_Titulo_Aberto->GetBookmark()))
                    prepara();
            Q_Titulo_Aberto->GotoBookmark(atual);
        }
        // The marks are bookmarks into the list as it is now open; they are cleared before
        // Reativa_Sql reads it again and leaves them pointing at nothing.
        marcados.Clear();
        if (!liquidado.isEmpty()) {
            libera(false);
            jaLiquidado(liquidado);
            return;
        }
        AbreTrabalho(titulos);
        libera(true);
        if (v_tipo_baixa == QLatin1String("V")) {
            // Counts the clients of the prepared titles. Three titles of client 7 and one of
            // client 9 give 2, and the conversion is refused; the flow then goes on to the common
            // clean-up at the end.
            core::Owned<db::TQuery> clientes(CriaQuery(nullptr, QStringLiteral("Q_Clientes"), QStringLiteral(
                R"(SELECT COUNT(DISTINCT T.CODIGO_CLIENTE) FROM WORK_RECEBIMENTO W
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = W.SEQUENCIAL_TITULO_RECEBER
 WHERE W.SEQUENCIAL_MOVIMENTO_BANCARIO = 1
   AND W.SEQUENCIAL_TITULO_RECEBER IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 1))")));
            clientes->Open();
            if (clientes->Fields(0)->AsInteger() > 1) {
                ui::MessageDlg(QStringLiteral("ATENÇÃO: Os titulos devem ser do mesmo cliente !"), ui::mtError, {ui::mbOK});
            } else {
                Q_Recebimento_Titulo->First();
                core::Owned<TF_Recebimento_Titulo_Conversao> conversao(core::Create<TF_Recebimento_Titulo_Conversao>(this, *this));
                conversao->Q_Titulo_Destino->Close();
                conversao->Q_Titulo_Destino->Open();
                conversao->ShowModal();
            }
        } else if (v_tipo_baixa == QLatin1String("C")) {
            Q_Cheque_Pre->Close();
            // Draws a number from the cheque sequence just as a mark. Cheques inserted from now on
            // get later numbers, so the query lists those and leaves out the earlier cheques of
            // the same day.
            Q_Cheque_Pre->ParamByName(QStringLiteral("ultima_sequence"))
                ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_CHEQUE_PRE")));
            Q_Cheque_Pre->ParamByName(QStringLiteral("DATA"))->SetAsDateTime(core::TDateTime(std::floor(DataBase->Date().value)));
            Q_Cheque_Pre->Open();
            core::Owned<TF_Recebimento_Titulo_Cheque> cheque(core::Create<TF_Recebimento_Titulo_Cheque>(this, *this));
            cheque->operacao_cheque = QStringLiteral("N");
            cheque->ShowModal();
        } else {
        core::Owned<TF_Recebimento_Titulo_Banco> banco(core::Create<TF_Recebimento_Titulo_Banco>(this, *this));
        banco->DateEdit1->SetDate(DataBase->Date());
        banco->Label9->SetCaption(core::FormatFloat(QStringLiteral("#,###,###,##0.00"), total));
        Q_Recebimento_Titulo->First();
        // A single title lends its number to the text; two or more are described as "DIVERSOS".
        banco->Edit7->SetText(Q_Recebimento_Titulo->RecordCount() < 2
                                  ? Q_Recebimento_Titulo->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString()
                                  : QStringLiteral("DIVERSOS"));
        core::Owned<db::TQuery> empresa(CriaQuery(nullptr, QStringLiteral("Q_EmpresaLocal"), QStringLiteral(
            R"(SELECT E.CODIGO_HISTORICO_RECEBIMENTO, I.DESCRICAO FROM NORIX_FIS.EMPRESA E
  LEFT JOIN NORIX_FIN.INDICE I ON I.CODIGO_INDICE = E.CODIGO_INDICE WHERE E.CODIGO_EMPRESA = :EMPRESA)")));
        empresa->ParamByName(QStringLiteral("EMPRESA"))->SetValue(EmpresaLocal());
        empresa->Open();
        banco->Edit5->SetText(empresa->Fields(0)->AsString());
        // Called after the history code is filled in, as it is that code the window has to check.
        banco->VerificaHistorico(false);
        banco->Label14->SetCaption(empresa->Fields(1)->AsString());
        Q_Movimento->Close();
        Q_Movimento->ParamByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO"))->SetAsFloat(0);
        Q_Movimento->Open();
        banco->operacao = QStringLiteral("N");
        banco->ShowModal();
        }
    }
    // Reached by each path that did not return early, whether or not something was settled. The
    // plain query text is put back so that the limits of this settlement do not remain, and the
    // pending list is read again to drop or update the titles just settled.
    Q_Recebimento_Titulo->Close();
    Q_Recebimento_Titulo->SQL.SetText(TextoTrabalho);
    Reativa_Sql();
}

// The current title read-only, in the titles list's detail.
void TF_Recebimento_Titulo::b_detalhesClick(core::TObject* Sender)
{
    if (!Q_Titulo_Aberto->Active() || Q_Titulo_Aberto->IsEmpty())
        return;
    // The list window is created but not shown; it supplies the query and the detail window. It
    // must live until ShowModal returns, as the detail reads from its query.
    core::Owned<TF_Titulo_Receber_Novo> lista(core::Create<TF_Titulo_Receber_Novo>(this));
    db::TQuery* q = lista->Q_Titulo_Receber;
    q->Close();
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(Q_Titulo_Aberto->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q->ParamByName(QStringLiteral("CHAVE"))->SetValue(Q_Titulo_Aberto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value());
    // All three status filters are switched on so that the title is found whatever its situation.
    for (const char* status : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        q->ParamByName(QLatin1String(status))->SetAsString(QStringLiteral("S"));
    q->Open();
    TF_Titulo_Receber_Novo_Detalhe* detalhe = lista->Detalhe;
    detalhe->MainTable = q;
    // After the detail's own showing, which sets its editing mode: nothing but "Sair" is left, and
    // the fields look as read-only as they are.
    const ui::TNotifyEvent mostra = detalhe->OnShow;
    // The earlier handler is copied before it is replaced, and called first. The exit button is
    // enabled last, because the call that disables the controls covers the whole window and would
    // otherwise leave no button to close it.
    detalhe->OnShow = [mostra, detalhe](core::TObject* s) {
        if (mostra)
            mostra(s);
        U_NORIX::HabilitaControles(*detalhe, false);
        U_NORIX::ProtegeControles(*detalhe, 0);
        detalhe->B_Sair->SetEnabled(true);
    };
    detalhe->ShowModal();
}
