/*
 * Lists a company's freight bills for a period and carries out what the user asks of them: create,
 * change, delete, cancel, release, print, and issue manifests. FiltrarTipo binds the filter panel
 * to Q_Fretes, and moving over the rows then decides which buttons are enabled. Group actions
 * collect ids with Selecionados, test the states in the database with ExigeSituacao, and do their
 * writing in one transaction. Printing and release for emission both run VerificaTitulos before
 * GerarNotaFretes, because the second sends the title fields that the first has checked. Editing
 * goes through a detail form, while the rules for saving a bill stay here in Q_FretesBeforePost.
 */
#include "freight/U_Fretes_CTRC.h"

#include "framework/Componentes.h"
#include "freight/ImpressaoManifesto.h"
#include "freight/U_Fretes_CTRC_Detalhe.h"
#include "freight/U_ManifestoCarga.h"
#include "freight/U_Fretes_CTRC_Titulo.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace U_NORIX;

// Set by FormCreate to the newest list window and cleared by FormDestroy, so it is null while no
// such window exists.
TF_Fretes_CTRC* F_Fretes_CTRC = nullptr;

namespace {

// Shared by cancelling, releasing and printing; the two manifest buttons word the same refusal
// themselves.
const QString Mensagem_Selecao = QStringLiteral("ATENÇÃO: É necessário selecionar o(s) frete(s) !");
// The form prints seven slices of the observation, 390 characters in all.
constexpr int LimiteObservacao = 390;

// Text made only of blanks counts as empty, but a zero does not: "  " gives true and 0 gives
// false. Use VazioOuZero where a zero also means that nothing was informed.
bool Vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// For ids, where 0 is no choice at all. Text that is not a number converts to 0 and so counts as
// empty too.
bool VazioOuZero(const QVariant& v)
{
    return Vazio(v) || v.toDouble() == 0;
}

// QString::number ignores the locale and writes no thousands separator, so the one point to
// replace is the decimal one: 1234.5 with 2 decimals gives "1234,50".
QString Formata(double valor, int decimais)
{
    return QString::number(valor, 'f', decimais).replace(u'.', u',');
}

// The list's order over the period's bills: by the company's number index, which gives the order
// and stops at the first page, or sorted after reading the period through the (company, issue
// date) index. The engine's planner cannot see the period, so the list counts the period's bills
// up to a bound first: a period of fewer is read whole and sorted, a fuller one walks the numbers
// (it meets a page of the period's bills soon).
const QString OrdemPeloIndice = QStringLiteral("ORDER BY NUMERO_CTRC, DATA_EMISSAO");
// The unary plus makes the first sort key an expression instead of the bare column, so the number
// index cannot supply the order and the rows are sorted after being read.
const QString OrdemOrdenada = QStringLiteral("ORDER BY +NUMERO_CTRC, DATA_EMISSAO");
// The count stops at this bound, so a result equal to it means "this many or more". 199 bills are
// sorted after reading; 200 and 5000 both count as 200 and walk the number index.
constexpr int FretesParaOrdenar = 200;

// A bill with every name and text the list and the form show.
const QString SqlFretes = QStringLiteral(
    R"(SELECT /*PRG# 5128*/ F.ID_FRETE_CTRC, F.CODIGO_EMPRESA, F.NUMERO_CTRC, F.SERIE, TRUNC(F.DATA_EMISSAO) DATA_EMISSAO,
       F.DATA_RETORNO, F.DATA_PREVISAO_ENTREGA, F.QUEMPAGA, F.TIPO_PRECO, F.TIPO_FRETE, F.TIPO_VIAGEM, F.TIPO_SERVICO,
       F.TIPO_CONHECIMENTO, F.ID_ENTIDADE_REMETENTE, F.PROPRIEDADE_RURAL_REMETENTE, F.ID_PROPRIEDADE_REMETENTE,
       F.ID_ENTIDADE_DESTINATARIO, F.PROPRIEDADE_RURAL_DESTINATARIO, F.ID_PROPRIEDADE_DESTINATARIO,
       F.ENDERECO_DESTINATARIO, F.CIDADE_DESTINATARIO, F.UF_DESTINATARIO, F.ID_ENTIDADE_CONSIGNATARIO,
       F.ENDERECO_CONSIGNATARIO, F.CIDADE_CONSIGNATARIO, F.UF_CONSIGNATARIO, F.ID_CIDADE_COLETA, F.ID_CIDADE_ENTREGA,
       F.ID_NATUREZA_CARGA, F.QTDE_VOLUMES, F.ESPECIE, F.PESO_FATURA, F.M3_LITROS, F.TOTAL_FATURA, F.UNIDADE_MEDIDA,
       F.SEQUENCIAL_NOTA_SAIDA, F.NOTA_PROPRIA, F.SERIE_NF_TRANSPORTADA, F.EMISSAO_NF_TRANSPORTADA,
       F.TOTAL_NF_TRANSPORTADA, F.MODELO_NF_TRANSPORTADA, F.MARCA_VEICULO, F.PLACA, F.UF_PLACA UF_PLACA_V,
       F.ID_CIDADE_PLACA, F.PLACA_CARRETA, F.CODIGO_VEICULO, F.TRANSPORTADORA, F.CODIGO_MOTORISTA,
       F.ID_VIAGEM_TRANSPORTADORA, F.ID_PRECO_FRETE, F.PESO_FRETE, ROUND(F.VALOR_SUBTOTAL, 2) VALOR_SUBTOTAL,
       F.VALOR_SEC_CAT, F.VALOR_DESPESAS, F.VALOR_PEDAGIO, F.VALOR_OUTROS, ROUND(F.BASE_CALCULO, 2) BASE_CALCULO,
       F.ALIQUOTA, F.VALOR_ICMS, F.ALIQUOTA_REDUCAO, F.SITUACAO_TRIBUTACAO_ICMS, ROUND(F.VALOR_TOTAL, 2) VALOR_TOTAL,
       DECODE(F.CODIGO_NATUREZA_OPERACAO, TRUNC(F.CODIGO_NATUREZA_OPERACAO),
              TO_CHAR(F.CODIGO_NATUREZA_OPERACAO, 'FM0000'),
              TO_CHAR(F.CODIGO_NATUREZA_OPERACAO, 'FM0000.0')) CODIGO_NATUREZA_OPERACAO,
       F.OBSERVACAO, F.NUMERO_RNTRC, F.SEGURADORA, F.NUMERO_APOLICE, F.AVERBACAO, F.RESPONSAVEL_SEGURO,
       F.CODIGO_FRETE, F.EMPRESA_ORIGEM_FRETE, F.ALTERADO, F.USUARIO_ALTERACAO, F.USUARIO_CANCELAMENTO,
       F.SITUACAO_CTE, F.LIBERADO, F.SITUACAO, F.DATA_INCLUSAO, F.USUARIO_INCLUSAO, F.SEQUENCIAL_NOTA_ENTRADA,
       F.SEQUENCIAL_NOTA_SAIDA_FRETE, F.SEQUENCIAL_ROMANEIO,
       R.NOME NOME_REMETENTE, R.ENDERECO || ' ' || R.NUMERO END_REMETENTE, CR.NOME CID_REMETENTE,
       CR.UF UF_REMETENTE, R.CPF_CNPJ CPF_CNPJ_REMETENTE, R.RG_INSCRICAO RG_INSC_REMETENTE,
       D.NOME NOME_DESTINATARIO, D.ENDERECO || ' ' || D.NUMERO END_DESTIN, CD.NOME CID_DESTIN, CD.UF UF_DESTIN,
       D.CPF_CNPJ CPF_CNPJ_DESTINATARIO, D.RG_INSCRICAO RG_INSC_DESTINATARIO,
       CO.NOME NOME_CONSIGNATARIO, CO.CPF_CNPJ CPF_CNPJ_CONSIGNATARIO, CO.RG_INSCRICAO RG_INSC_CONSIGNATARIO,
       CC.NOME CIDADE_COLETA, CC.UF UF_COLETA, CE.NOME CIDADE_ENTREGA, CE.UF UF_ENTREGA,
       CP.NOME CIDADE_PLACA, CP.UF UF_PLACA,
       N.CODIGO_EMPRESA EMPRESA_NOTA, N.NOTA_SAIDA,
       NVL(F.NOTA_SAIDA_TRANSPORTADA, NVL(N.NOTA_SAIDA, 0)) NOTA_SAIDA_TRANSPORTADA,
       NC.DESCRICAO DESCRICAO_NATUREZA,
       DECODE(F.QUEMPAGA, 0, 'Pago', 1, 'A Pagar', 3, 'Pago por') PAGO_PAGAR,
       T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA, T.ENDERECO ENDERECO_TRANSPORTADORA, CT.NOME CIDADE_TRANSPORTADORA,
       T.CGC CGC_TRANSPORTADORA, NULL TELEFONE_TRANSPORTADORA,
       M.NOME NOME_MOTORISTA, NULL CNH_MOTORISTA, EM.CPF_CNPJ CPF_MOTORISTA, EM.RG_INSCRICAO RG_MOTORISTA,
       NULL FONE_MOTORISTA,
       SUBSTR(NORIX_FRO.DESCRICAO_EQUIPAMENTO(F.CODIGO_VEICULO), 1, 30) DESCRICAO_VEICULO,
       DECODE(F.UNIDADE_MEDIDA, 0, 'M3', 1, 'KG', 2, 'TON', 3, 'UNIDADE', 4, 'LITROS') DESCRICAO_UNIDADE
  FROM NORIX_PEC.FRETE_CTRC F
  JOIN NORIX_VEN.ENTIDADE R ON R.ID_ENTIDADE = F.ID_ENTIDADE_REMETENTE
  JOIN NORIX_VEN.ENTIDADE D ON D.ID_ENTIDADE = F.ID_ENTIDADE_DESTINATARIO
  JOIN NORIX_PEC.NATUREZA_CARGA NC ON NC.ID_NATUREZA_CARGA = F.ID_NATUREZA_CARGA
  JOIN NORIX_FIN.CIDADE CC ON CC.CODIGO_CIDADE = F.ID_CIDADE_COLETA
  JOIN NORIX_FIN.CIDADE CE ON CE.CODIGO_CIDADE = F.ID_CIDADE_ENTREGA
  LEFT JOIN NORIX_FIN.CIDADE CR ON CR.CODIGO_CIDADE = R.CODIGO_CIDADE
  LEFT JOIN NORIX_FIN.CIDADE CD ON CD.CODIGO_CIDADE = D.CODIGO_CIDADE
  LEFT JOIN NORIX_VEN.ENTIDADE CO ON CO.ID_ENTIDADE = F.ID_ENTIDADE_CONSIGNATARIO
  LEFT JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = F.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN NORIX_FIN.CIDADE CP ON CP.CODIGO_CIDADE = F.ID_CIDADE_PLACA
  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = F.SITUACAO_TRIBUTACAO_ICMS
  LEFT JOIN NORIX_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = F.TRANSPORTADORA
  LEFT JOIN NORIX_FIN.CEP TC ON TC.CEP = T.CEP
  LEFT JOIN NORIX_FIN.CIDADE CT ON CT.CODIGO_CIDADE = TC.CODIGO_CIDADE
  LEFT JOIN NORIX_RH.FUNCIONARIO M ON M.CODIGO_FUNCIONARIO = F.CODIGO_MOTORISTA
  LEFT JOIN NORIX_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = M.ID_ENTIDADE)");

} // namespace

// Builds the entity search offered to the connected database user: only entities of the types
// listed in that user's setup, so a user without a setup gets no rows. The title becomes the
// quoted alias of the first column and must not contain a double quote.
QString SqlEntidadesDoUsuario(const QString& tituloCodigo)
{
    // DISTINCT is needed because an entity with several matching relationships would otherwise
    // come out once for each. ORDER BY 2 sorts by the name, whatever title the first column has
    // been given.
    return QStringLiteral(R"(SELECT DISTINCT E.ID_ENTIDADE "%1", E.NOME "Razão Social", E.FANTASIA "Fantasia", E.CPF_CNPJ "CPF / CNPJ"
  FROM NORIX_VEN.ENTIDADE E JOIN NORIX_VEN.RELACIONAMENTO_ENTIDADE R ON R.ID_ENTIDADE = E.ID_ENTIDADE
 WHERE R.ID_TIPO_ENTIDADE IN (SELECT I.ID_TIPO_ENTIDADE
                                FROM NORIX_VEN.ITEM_SETUP_ENTIDADE I
                                JOIN NORIX_VEN.SETUP_ENTIDADE S ON S.ID_SETUP_ENTIDADE = I.ID_SETUP_ENTIDADE
                               WHERE S.USERNAME = USER)
 ORDER BY 2)")
        .arg(tituloCodigo);
}

// Builds the queries, toolbar, filter panel, grid and printers, and connects their events. Nothing
// is opened here: FormCreate gives the list's parameters harmless values, and FormShow loads the
// company, the parameters and the list in that order.
TF_Fretes_CTRC::TF_Fretes_CTRC(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Fretes_CTRC"));
    SetCaption(QStringLiteral("Conhecimento de Transportes Rodoviário de Cargas"));
    SetClientWidth(900);
    SetClientHeight(520);

    // The period bounds the stored issue date as well as its day (a wider range, so the same rows):
    // the company's index then passes over other periods' bills without reading them.
    Q_Fretes = CriaQuery(this, QStringLiteral("Q_Fretes"),
                         QStringLiteral("SELECT * FROM (") + SqlFretes + QStringLiteral(R"(
 WHERE F.CODIGO_EMPRESA = :EMPRESA AND F.DATA_EMISSAO >= :DATA_INICIAL AND F.DATA_EMISSAO < :DATA_FINAL + 1)
 WHERE CODIGO_EMPRESA = :EMPRESA
   AND SITUACAO IN (:Pendentes, :Impressos, :Cancelados)
   AND DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL /*ROMANEIO*/
 )") + OrdemPeloIndice);
    // The list joins many tables, so its rows cannot be written back as they stand. Changes are
    // cached in the dataset and reach the database through the three statements of upd_Fretes,
    // which touch FRETE_CTRC alone.
    Q_Fretes->CachedUpdates = true;
    upd_Fretes = new db::TUpdateSQL(this);
    upd_Fretes->SetName(QStringLiteral("upd_Fretes"));
    // Parameters take the names of the list's fields, so a new column must be added to the SELECT,
    // the INSERT and the UPDATE. UF_PLACA is fed from UF_PLACA_V because in the list UF_PLACA is
    // the state of the plate's city. SITUACAO is not sent: the table gives it. LIBERADO is always
    // 0 and the including user is the connected one, whatever the fields hold. The operation code
    // loses its decimals: 5353.1 is stored as 5353.
    upd_Fretes->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_PEC.FRETE_CTRC (ID_FRETE_CTRC, CODIGO_EMPRESA, NUMERO_CTRC, SERIE, DATA_EMISSAO, DATA_RETORNO,
  DATA_PREVISAO_ENTREGA, QUEMPAGA, TIPO_PRECO, TIPO_FRETE, TIPO_VIAGEM, TIPO_SERVICO, TIPO_CONHECIMENTO,
  ID_ENTIDADE_REMETENTE, PROPRIEDADE_RURAL_REMETENTE, ID_PROPRIEDADE_REMETENTE, ID_ENTIDADE_DESTINATARIO,
  PROPRIEDADE_RURAL_DESTINATARIO, ID_PROPRIEDADE_DESTINATARIO, ENDERECO_DESTINATARIO, CIDADE_DESTINATARIO,
  UF_DESTINATARIO, ID_ENTIDADE_CONSIGNATARIO, ENDERECO_CONSIGNATARIO, CIDADE_CONSIGNATARIO, UF_CONSIGNATARIO,
  ID_CIDADE_COLETA, ID_CIDADE_ENTREGA, ID_NATUREZA_CARGA, QTDE_VOLUMES, ESPECIE, PESO_FATURA, M3_LITROS,
  TOTAL_FATURA, UNIDADE_MEDIDA, SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA_TRANSPORTADA, NOTA_PROPRIA, SERIE_NF_TRANSPORTADA,
  EMISSAO_NF_TRANSPORTADA, TOTAL_NF_TRANSPORTADA, MODELO_NF_TRANSPORTADA, MARCA_VEICULO, PLACA, UF_PLACA,
  ID_CIDADE_PLACA, PLACA_CARRETA, CODIGO_VEICULO, TRANSPORTADORA, CODIGO_MOTORISTA, ID_VIAGEM_TRANSPORTADORA,
  ID_PRECO_FRETE, PESO_FRETE, VALOR_SUBTOTAL, VALOR_SEC_CAT, VALOR_DESPESAS, VALOR_PEDAGIO, VALOR_OUTROS,
  BASE_CALCULO, ALIQUOTA, VALOR_ICMS, ALIQUOTA_REDUCAO, SITUACAO_TRIBUTACAO_ICMS, VALOR_TOTAL,
  CODIGO_NATUREZA_OPERACAO, OBSERVACAO, NUMERO_RNTRC, SEGURADORA, NUMERO_APOLICE, AVERBACAO, RESPONSAVEL_SEGURO,
  CODIGO_FRETE, EMPRESA_ORIGEM_FRETE, USUARIO_CANCELAMENTO, SITUACAO_CTE, LIBERADO, USUARIO_INCLUSAO)
VALUES (:ID_FRETE_CTRC, :CODIGO_EMPRESA, :NUMERO_CTRC, :SERIE, TRUNC(:DATA_EMISSAO), :DATA_RETORNO,
  :DATA_PREVISAO_ENTREGA, :QUEMPAGA, :TIPO_PRECO, :TIPO_FRETE, :TIPO_VIAGEM, :TIPO_SERVICO, :TIPO_CONHECIMENTO,
  :ID_ENTIDADE_REMETENTE, NVL(:PROPRIEDADE_RURAL_REMETENTE, 0), :ID_PROPRIEDADE_REMETENTE, :ID_ENTIDADE_DESTINATARIO,
  NVL(:PROPRIEDADE_RURAL_DESTINATARIO, 0), :ID_PROPRIEDADE_DESTINATARIO, :ENDERECO_DESTINATARIO, :CIDADE_DESTINATARIO,
  :UF_DESTINATARIO, :ID_ENTIDADE_CONSIGNATARIO, :ENDERECO_CONSIGNATARIO, :CIDADE_CONSIGNATARIO, :UF_CONSIGNATARIO,
  :ID_CIDADE_COLETA, :ID_CIDADE_ENTREGA, :ID_NATUREZA_CARGA, :QTDE_VOLUMES, :ESPECIE, :PESO_FATURA, :M3_LITROS,
  :TOTAL_FATURA, :UNIDADE_MEDIDA, :SEQUENCIAL_NOTA_SAIDA, :NOTA_SAIDA_TRANSPORTADA, :NOTA_PROPRIA,
  :SERIE_NF_TRANSPORTADA, :EMISSAO_NF_TRANSPORTADA, :TOTAL_NF_TRANSPORTADA, :MODELO_NF_TRANSPORTADA, :MARCA_VEICULO,
  :PLACA, :UF_PLACA_V, :ID_CIDADE_PLACA, :PLACA_CARRETA, :CODIGO_VEICULO, :TRANSPORTADORA, :CODIGO_MOTORISTA,
  :ID_VIAGEM_TRANSPORTADORA, :ID_PRECO_FRETE, :PESO_FRETE, NVL(:VALOR_SUBTOTAL, 0), NVL(:VALOR_SEC_CAT, 0),
  NVL(:VALOR_DESPESAS, 0), NVL(:VALOR_PEDAGIO, 0), NVL(:VALOR_OUTROS, 0), NVL(:BASE_CALCULO, 0), NVL(:ALIQUOTA, 0),
  NVL(:VALOR_ICMS, 0), :ALIQUOTA_REDUCAO, :SITUACAO_TRIBUTACAO_ICMS, NVL(:VALOR_TOTAL, 0),
  TRUNC(:CODIGO_NATUREZA_OPERACAO), :OBSERVACAO, :NUMERO_RNTRC, :SEGURADORA, :NUMERO_APOLICE, :AVERBACAO,
  :RESPONSAVEL_SEGURO, NVL(:CODIGO_FRETE, 0), :EMPRESA_ORIGEM_FRETE, :USUARIO_CANCELAMENTO, :SITUACAO_CTE, 0, USER))"));
    // SITUACAO, LIBERADO and the including user are left out on purpose of this UPDATE: saving an
    // edited bill cannot change its state or release it; the action buttons do that with
    // statements of their own. The key is compared with its OLD_ value, the one the row had when
    // it was read.
    upd_Fretes->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_PEC.FRETE_CTRC SET CODIGO_EMPRESA = :CODIGO_EMPRESA, NUMERO_CTRC = :NUMERO_CTRC, SERIE = :SERIE,
  DATA_EMISSAO = TRUNC(:DATA_EMISSAO), DATA_RETORNO = :DATA_RETORNO, DATA_PREVISAO_ENTREGA = :DATA_PREVISAO_ENTREGA,
  QUEMPAGA = :QUEMPAGA, TIPO_PRECO = :TIPO_PRECO, TIPO_FRETE = :TIPO_FRETE, TIPO_VIAGEM = :TIPO_VIAGEM,
  TIPO_SERVICO = :TIPO_SERVICO, TIPO_CONHECIMENTO = :TIPO_CONHECIMENTO, ID_ENTIDADE_REMETENTE = :ID_ENTIDADE_REMETENTE,
  PROPRIEDADE_RURAL_REMETENTE = :PROPRIEDADE_RURAL_REMETENTE, ID_PROPRIEDADE_REMETENTE = :ID_PROPRIEDADE_REMETENTE,
  ID_ENTIDADE_DESTINATARIO = :ID_ENTIDADE_DESTINATARIO, PROPRIEDADE_RURAL_DESTINATARIO = :PROPRIEDADE_RURAL_DESTINATARIO,
  ID_PROPRIEDADE_DESTINATARIO = :ID_PROPRIEDADE_DESTINATARIO, ENDERECO_DESTINATARIO = :ENDERECO_DESTINATARIO,
  CIDADE_DESTINATARIO = :CIDADE_DESTINATARIO, UF_DESTINATARIO = :UF_DESTINATARIO,
  ID_ENTIDADE_CONSIGNATARIO = :ID_ENTIDADE_CONSIGNATARIO, ENDERECO_CONSIGNATARIO = :ENDERECO_CONSIGNATARIO,
  CIDADE_CONSIGNATARIO = :CIDADE_CONSIGNATARIO, UF_CONSIGNATARIO = :UF_CONSIGNATARIO, ID_CIDADE_COLETA = :ID_CIDADE_COLETA,
  ID_CIDADE_ENTREGA = :ID_CIDADE_ENTREGA, ID_NATUREZA_CARGA = :ID_NATUREZA_CARGA, QTDE_VOLUMES = :QTDE_VOLUMES,
  ESPECIE = :ESPECIE, PESO_FATURA = :PESO_FATURA, M3_LITROS = :M3_LITROS, TOTAL_FATURA = :TOTAL_FATURA,
  UNIDADE_MEDIDA = :UNIDADE_MEDIDA, SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA,
  NOTA_SAIDA_TRANSPORTADA = :NOTA_SAIDA_TRANSPORTADA, NOTA_PROPRIA = :NOTA_PROPRIA,
  SERIE_NF_TRANSPORTADA = :SERIE_NF_TRANSPORTADA, EMISSAO_NF_TRANSPORTADA = :EMISSAO_NF_TRANSPORTADA,
  TOTAL_NF_TRANSPORTADA = :TOTAL_NF_TRANSPORTADA, MODELO_NF_TRANSPORTADA = :MODELO_NF_TRANSPORTADA,
  MARCA_VEICULO = :MARCA_VEICULO, PLACA = :PLACA, UF_PLACA = :UF_PLACA_V, ID_CIDADE_PLACA = :ID_CIDADE_PLACA,
  PLACA_CARRETA = :PLACA_CARRETA, CODIGO_VEICULO = :CODIGO_VEICULO, TRANSPORTADORA = :TRANSPORTADORA,
  CODIGO_MOTORISTA = :CODIGO_MOTORISTA, ID_VIAGEM_TRANSPORTADORA = :ID_VIAGEM_TRANSPORTADORA,
  ID_PRECO_FRETE = :ID_PRECO_FRETE, PESO_FRETE = :PESO_FRETE, VALOR_SUBTOTAL = :VALOR_SUBTOTAL,
  VALOR_SEC_CAT = :VALOR_SEC_CAT, VALOR_DESPESAS = :VALOR_DESPESAS, VALOR_PEDAGIO = :VALOR_PEDAGIO,
  VALOR_OUTROS = :VALOR_OUTROS, BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA, VALOR_ICMS = :VALOR_ICMS,
  ALIQUOTA_REDUCAO = :ALIQUOTA_REDUCAO, SITUACAO_TRIBUTACAO_ICMS = :SITUACAO_TRIBUTACAO_ICMS,
  VALOR_TOTAL = :VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO = TRUNC(:CODIGO_NATUREZA_OPERACAO), OBSERVACAO = :OBSERVACAO,
  NUMERO_RNTRC = :NUMERO_RNTRC, SEGURADORA = :SEGURADORA, NUMERO_APOLICE = :NUMERO_APOLICE, AVERBACAO = :AVERBACAO,
  RESPONSAVEL_SEGURO = :RESPONSAVEL_SEGURO, CODIGO_FRETE = NVL(:CODIGO_FRETE, 0),
  EMPRESA_ORIGEM_FRETE = :EMPRESA_ORIGEM_FRETE, ALTERADO = :ALTERADO, USUARIO_ALTERACAO = :USUARIO_ALTERACAO,
  USUARIO_CANCELAMENTO = :USUARIO_CANCELAMENTO, SITUACAO_CTE = :SITUACAO_CTE
 WHERE ID_FRETE_CTRC = :OLD_ID_FRETE_CTRC)"));
    // Removes the bill row alone. B_ExcluiClick does not go through it but runs its own
    // statements, which also delete the bill's invoices.
    upd_Fretes->DeleteSQL.SetText(QStringLiteral("DELETE FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = :OLD_ID_FRETE_CTRC"));
    Q_Fretes->SetUpdateObject(upd_Fretes);
    Q_Fretes->AfterInsert = [this](db::TDataSet& d) { Q_FretesAfterInsert(d); };
    Q_Fretes->BeforePost = [this](db::TDataSet& d) { Q_FretesBeforePost(d); };
    Q_Fretes->AfterScroll = [this](db::TDataSet& d) { Q_FretesAfterScroll(d); };
    // Display formats are set at each opening, when the fields exist, and FindField lets a missing
    // one pass. The scroll handler is then called directly so the buttons also match a result
    // without rows.
    Q_Fretes->AfterOpen = [this](db::TDataSet& d) {
        for (const char* campo : {"VALOR_TOTAL", "PESO_FRETE", "TOTAL_NF_TRANSPORTADA"})
            if (db::TField* f = d.FindField(QString::fromLatin1(campo)))
                f->DisplayFormat = QStringLiteral(",0.00");
        Q_FretesAfterScroll(d);
    };
    DS_Fretes = CriaFonte(this, QStringLiteral("DS_Fretes"), Q_Fretes);
    // Counts the period's bills for FiltrarTipo's choice of order. ROWNUM lets the count stop at
    // the bound instead of reading a long period to its end. The states ticked in the filter play
    // no part: 250 bills in the period choose the number index even when only 3 of them are
    // cancelled and shown.
    Q_FretesNoPeriodo = CriaQuery(this, QStringLiteral("Q_FretesNoPeriodo"), QStringLiteral(
        R"(SELECT COUNT(*) FRETES FROM (SELECT 1 FROM NORIX_PEC.FRETE_CTRC
 WHERE CODIGO_EMPRESA = :EMPRESA AND DATA_EMISSAO >= :DATA_INICIAL AND DATA_EMISSAO < :DATA_FINAL + 1
   AND ROWNUM <= %1))").arg(FretesParaOrdenar));

    // Only companies for which the permission function returns 1 are offered. The caption starts
    // with the code padded to two digits, as in "(03) ...", so sorting by the caption puts codes
    // of one or two digits in numeric order. The bill's form takes its city from this query.
    Q_Empresa = CriaQuery(this, QStringLiteral("Q_Empresa"), QStringLiteral(
        R"(SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, 'FM00') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL, UF, CIDADE,
       RAMO_ATIVIDADE
  FROM NORIX_FIS.EMPRESA
 WHERE NORIX.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1
 ORDER BY 2)"));
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);
    // The supplier is an inner join: a company whose FORNECEDOR_FRETE matches no supplier yields
    // no row at all, and every Parametro call then answers with an empty value.
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(
        R"(SELECT P.FORNECEDOR_TITULO_FRETE, F.ID_ENTIDADE, P.SERIE, P.OBSERVACAO_CTRC, P.ICMS_PAGO_TOMADOR,
       P.ESPECIE_NOTA_FRETE, P.SERIE_NOTA_FRETE, P.CONTROLA_CTRC_EMPRESA, P.UTILIZA_CTE, P.IDENTIFICACAO_AMBIENTE_CTE,
       P.SERIE_CTE, P.CATEGORIA_FRETE_SAIDA, P.GERAR_RECEBER_FRETE_TERCEIRO
  FROM NORIX_VEN.PARAMETROS P, NORIX_MAT.FORNECEDOR F
 WHERE F.CODIGO_FORNECEDOR = P.FORNECEDOR_FRETE
   AND P.CODIGO_EMPRESA = :EMPRESA)"));
    // Read by ImprimeFreteDe through these quoted aliases, so renaming one breaks the printing.
    // The left joins keep a property that has no owner, postal code or city on record.
    Q_PropriedadeRural = CriaQuery(this, QStringLiteral("Q_PropriedadeRural"), QStringLiteral(
        R"(SELECT P.DESCRICAO "Propriedade", C.NOME "Cidade", C.UF "UF", P.ENDERECO || ' ' || P.NUMERO "Endereco",
       P.INSCRICAO_ESTADUAL "Inscricao", E.CPF_CNPJ "CPF"
  FROM NORIX_PEC.PROPRIEDADE_RURAL P
  LEFT JOIN NORIX_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE
  LEFT JOIN NORIX_FIN.CEP CEP ON CEP.CEP = P.CEP
  LEFT JOIN NORIX_FIN.CIDADE C ON C.CODIGO_CIDADE = CEP.CODIGO_CIDADE
 WHERE P.ID_PROPRIEDADE_RURAL = :Propriedade)"));
    // The payer is the sender when the freight is paid, else the recipient; CNPJ digits compared.
    Q_Verifica_Coligada = CriaQuery(this, QStringLiteral("Q_Verifica_Coligada"), QStringLiteral(
        R"(SELECT F.ID_FRETE_CTRC
  FROM NORIX_PEC.FRETE_CTRC F, NORIX_VEN.ENTIDADE E, NORIX_VEN.PARAMETROS P, NORIX_MAT.FORNECEDOR FO,
       NORIX_VEN.ENTIDADE EF
 WHERE F.ID_FRETE_CTRC = :id_frete_ctrc
   AND E.ID_ENTIDADE = DECODE(F.QUEMPAGA, 0, F.ID_ENTIDADE_REMETENTE, F.ID_ENTIDADE_DESTINATARIO)
   AND P.CODIGO_EMPRESA = F.CODIGO_EMPRESA
   AND FO.CODIGO_FORNECEDOR = P.FORNECEDOR_TITULO_FRETE
   AND EF.ID_ENTIDADE = FO.ID_ENTIDADE
   AND EXISTS (SELECT 1 FROM NORIX_FIS.EMPRESA X
                WHERE REPLACE(REPLACE(REPLACE(X.CGC, '.'), '/'), '-') = REPLACE(REPLACE(REPLACE(E.CPF_CNPJ, '.'), '/'), '-'))
   AND EXISTS (SELECT 1 FROM NORIX_FIS.EMPRESA X
                WHERE REPLACE(REPLACE(REPLACE(X.CGC, '.'), '/'), '-') = REPLACE(REPLACE(REPLACE(EF.CPF_CNPJ, '.'), '/'), '-')))"));
    // Returns the bill when the company's parameter asks for receivables from third parties and
    // the payer is none of the registered companies. Q_Verifica_Coligada demands a payer that is
    // one of them, so the two queries never both return the same bill. Points, slashes and hyphens
    // are stripped before comparing: "12.345" equals "12345".
    Q_Terceiros = CriaQuery(this, QStringLiteral("Q_Terceiros"), QStringLiteral(
        R"(SELECT F.ID_FRETE_CTRC
  FROM NORIX_PEC.FRETE_CTRC F, NORIX_VEN.ENTIDADE E, NORIX_VEN.PARAMETROS P
 WHERE F.ID_FRETE_CTRC = :id_frete_ctrc
   AND E.ID_ENTIDADE = DECODE(F.QUEMPAGA, 0, F.ID_ENTIDADE_REMETENTE, F.ID_ENTIDADE_DESTINATARIO)
   AND P.CODIGO_EMPRESA = F.CODIGO_EMPRESA
   AND NVL(P.GERAR_RECEBER_FRETE_TERCEIRO, 0) = 1
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIS.EMPRESA X
                    WHERE REPLACE(REPLACE(REPLACE(X.CGC, '.'), '/'), '-') = REPLACE(REPLACE(REPLACE(E.CPF_CNPJ, '.'), '/'), '-')))"));

    B_Visualiza = CriaBotao(this, ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"), QString(), 70, 30);
    B_Visualiza->SetHint(QStringLiteral("Visualiza o frete"));
    B_Print->SetHint(QStringLiteral("Imprime o Frete"));
    B_Cancela = CriaBotao(this, ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancelar"), QString(), 70, 30);
    B_Libera = CriaBotao(this, ToolBar1, QStringLiteral("B_Libera"), QStringLiteral("&Liberar"), QString(), 70, 30);
    SpeedButton1 = CriaBotao(this, ToolBar1, QStringLiteral("SpeedButton1"), QStringLiteral("&Manifesto"), QString(), 80, 30);
    SpeedButton2 = CriaBotao(this, ToolBar1, QStringLiteral("SpeedButton2"), QStringLiteral("&Imprime Manifesto"), QString(), 110, 30);
    SpeedButton2->SetHint(QStringLiteral("Imprime relatório de conferência"));
    b_liberar_emissao = CriaBotao(this, ToolBar1, QStringLiteral("b_liberar_emissao"), QStringLiteral("Libera&r p/ Emissão"), QString(), 130, 30);

    Panel_Filtro = CriaPainel(this, this, QStringLiteral("Panel_Filtro"), ui::alTop, 50);
    CriaLabel(this, Panel_Filtro, QStringLiteral("Label1"), QStringLiteral("Empresa"), 8, 4);
    DBLookupComboBox1 = CriaLookupCombo(this, Panel_Filtro, QStringLiteral("DBLookupComboBox1"), 8, 20, 300, nullptr,
                                        {}, DS_Empresa, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    CriaLabel(this, Panel_Filtro, QStringLiteral("Label2"), QStringLiteral("Período"), 320, 4);
    AdrockDateTimeEdit1 = CriaDateEdit<ui::TDateEdit>(this, Panel_Filtro, QStringLiteral("AdrockDateTimeEdit1"), 320, 20, 100);
    AdrockDateTimeEdit2 = CriaDateEdit<ui::TDateEdit>(this, Panel_Filtro, QStringLiteral("AdrockDateTimeEdit2"), 428, 20, 100);
    cbPendentes = CriaCheckBox(this, Panel_Filtro, QStringLiteral("cbPendentes"), QStringLiteral("Pendentes"), 545, 6, 90, true);
    // The boxes repeat the grid's row colours, blue for pending and red for cancelled, and so
    // serve as its legend.
    cbPendentes->Font()->SetColor(ui::clBlue);
    cbImpressos = CriaCheckBox(this, Panel_Filtro, QStringLiteral("cbImpressos"), QStringLiteral("Impressos"), 545, 26, 90);
    cbCancelados = CriaCheckBox(this, Panel_Filtro, QStringLiteral("cbCancelados"), QStringLiteral("Cancelados"), 640, 6, 90);
    cbCancelados->Font()->SetColor(ui::clRed);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    // Bills are not edited in the grid; they are changed through the detail form, whose saving
    // passes the checks of Q_FretesBeforePost.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Fretes);
    // The marked rows are what Selecionados turns into the ids that the group actions work on.
    DBGrid1->SetOptions(DBGrid1->Options() | ui::dgMultiSelect);
    DBGrid1->SetPopupMenu(PopupMenu1);
    CriaColuna(DBGrid1, QStringLiteral("NUMERO_CTRC"), QStringLiteral("Número"), 70);
    CriaColuna(DBGrid1, QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), 80);
    CriaColuna(DBGrid1, QStringLiteral("NOME_REMETENTE"), QStringLiteral("Remetente"), 200);
    CriaColuna(DBGrid1, QStringLiteral("NOME_DESTINATARIO"), QStringLiteral("Destinatário"), 200);
    CriaColuna(DBGrid1, QStringLiteral("PESO_FRETE"), QStringLiteral("Peso Frete"), 80);
    CriaColuna(DBGrid1, QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), 90);
    CriaColuna(DBGrid1, QStringLiteral("PAGO_PAGAR"), QStringLiteral("Tipo"), 60);
    CriaColuna(DBGrid1, QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("Romaneio"), 70);
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OnCliqueTitulo(c); };
    // A double click stands for the change button and obeys its state, so it cannot open a bill
    // that the button would not.
    DBGrid1->OnDblClick = [this](core::TObject* s) {
        if (B_Altera->Enabled())
            B_AlteraClick(s);
    };
    // Pending bills in blue, printed in black, cancelled in red; a selected row in white.
    DBGrid1->OnDrawColumnCell = [this](core::TObject*, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        // While the grid paints, the dataset stands on the row being drawn, so this is that row's
        // state and not the current one's. Whatever is neither "P" nor "I" falls through to red.
        const QString situacao = Q_Fretes->FieldByName(QStringLiteral("SITUACAO"))->AsString();
        DBGrid1->Canvas()->Font()->SetColor((st & ui::gdSelected) != 0 ? ui::clWhite
                                            : situacao == u"P"          ? ui::clBlue
                                            : situacao == u"I"          ? ui::clBlack
                                                                        : ui::clRed);
        // The colour has to be set on the canvas before this call, which draws the text with it.
        DBGrid1->DefaultDrawColumnCell(r, dc, c, st);
    };

    // RDprint1 prints the bills and RDprint the manifests. The columns and lines set here are the
    // character grid that the positions in ImprimeFreteDe refer to, so changing them moves every
    // value on the pre-printed form.
    RDprint1 = new rpt::TRDprint(this);
    RDprint1->SetName(QStringLiteral("RDprint1"));
    RDprint1->TamanhoQteColunas = 100;
    RDprint1->TamanhoQteLinhas = 48;
    RDprint1->FonteTamanhoPadrao = rpt::S10cpp;
    RDprint1->Titulo = QStringLiteral("Emissão dos Fretes");
    RDprint = new rpt::TRDprint(this);
    RDprint->SetName(QStringLiteral("RDprint"));
    RDprint->TamanhoQteColunas = 170;
    RDprint->TamanhoQteLinhas = 51;
    RDprint->FonteTamanhoPadrao = rpt::S20cpp;
    RDprint->FonteNegritoPadrao = true;
    RDprint->MostrarPreview = true;
    RDprint->PreviewBotaoImprimir = false;

    B_Novo->OnClick = ui::Method(this, &TF_Fretes_CTRC::B_NovoClick);
    // Viewing shares its handler with printing; B_PrintClick tells the two apart by comparing
    // Sender with B_Print.
    B_Visualiza->OnClick = ui::Method(this, &TF_Fretes_CTRC::B_PrintClick);
    B_Cancela->OnClick = ui::Method(this, &TF_Fretes_CTRC::B_CancelaClick);
    B_Libera->OnClick = ui::Method(this, &TF_Fretes_CTRC::B_LiberaClick);
    b_liberar_emissao->OnClick = ui::Method(this, &TF_Fretes_CTRC::b_liberar_emissaoClick);
    SpeedButton1->OnClick = ui::Method(this, &TF_Fretes_CTRC::SpeedButton1Click);
    SpeedButton2->OnClick = ui::Method(this, &TF_Fretes_CTRC::SpeedButton2Click);
    // The parameters come first: reopening the list runs the scroll handler, which reads
    // UTILIZA_CTE of the company just chosen.
    DBLookupComboBox1->OnCloseUp = [this](core::TObject*) {
        AbreParametros();
        FiltrarTipo();
    };
    DBLookupComboBox1->OnExit = [this](core::TObject*) { AbreParametros(); };
    // The period is applied on leaving its end date. A changed start date alone waits for the next
    // refresh.
    AdrockDateTimeEdit2->OnExit = [this](core::TObject*) { FiltrarTipo(); };
    for (ui::TCheckBox* c : {cbPendentes, cbImpressos, cbCancelados})
        c->OnClick = [this](core::TObject*) { FiltrarTipo(); };
}

// Hands the list to the base form as its main table and prepares the parameters for the first
// opening.
void TF_Fretes_CTRC::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_Fretes;
    Faturamento = false;
    // While false, FormShow fills in the current company and today's date. When it is true by the
    // time of the show, the company and period already in the filter panel are kept.
    editar_frete = false;
    F_Fretes_CTRC = this;
    // The base show opens the list before ours binds its filter: nothing matches until then.
    Q_Fretes->ParamByName(QStringLiteral("EMPRESA"))->SetAsInteger(0);
    for (const char* p : {"Pendentes", "Impressos", "Cancelados"})
        Q_Fretes->ParamByName(QString::fromLatin1(p))->SetAsString(QStringLiteral(" "));
    Q_Fretes->ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDateTime(core::TDateTime());
    Q_Fretes->ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDateTime(core::TDateTime());
}

void TF_Fretes_CTRC::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    // Another list window may have taken the pointer since this one was created; only a pointer
    // that is still ours is cleared.
    if (F_Fretes_CTRC == this)
        F_Fretes_CTRC = nullptr;
}

// The order matters: the companies are opened before one is chosen, the chosen company selects the
// parameters, and the list comes last because its scroll handler reads those parameters.
void TF_Fretes_CTRC::FormShow(core::TObject* Sender)
{
    TF_EntryGrid2::FormShow(Sender);
    Q_Empresa->Close();
    Q_Empresa->Open();
    if (!editar_frete) {
        DBLookupComboBox1->SetKeyValue(EmpresaAtual());
        // The day comes from the database server, not from the workstation's clock, and is used
        // for both ends of the period.
        const core::TDateTime hoje = DataHoraServidor().dateOnly();
        AdrockDateTimeEdit1->SetDate(hoje);
        AdrockDateTimeEdit2->SetDate(hoje);
    }
    AbreParametros();
    // Only a company whose parameters switch on the CT-e sees the release button. Without a
    // parameter row the flag reads as 0 and the button stays hidden.
    b_liberar_emissao->SetVisible(Parametro(QStringLiteral("UTILIZA_CTE")).toInt() == 1);
    // Our captions are wider than the original's: the window widens to show its last button whole.
    ToolBar1->Realign();
    // The position is valid only after the Realign above. The window grows but never shrinks: a
    // button ending at 980 gives a width of 988, while one ending at 850 leaves 900 as it is.
    if (b_liberar_emissao->Visible())
        SetClientWidth(std::max(ClientWidth(), b_liberar_emissao->Left() + b_liberar_emissao->Width() + 8));
    FiltrarTipo();
}

// The one source of the company for the list, the parameters, the saved bill and the manifest
// window.
QVariant TF_Fretes_CTRC::EmpresaEscolhida() const
{
    return DBLookupComboBox1->KeyValue();
}

// Has to run after each change of company, since Parametro answers from the row loaded here. The
// query is closed first because a new parameter value takes effect only on the next opening.
void TF_Fretes_CTRC::AbreParametros()
{
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("EMPRESA"))->SetValue(EmpresaEscolhida());
    Q_Parametros->Open();
}

// With the query closed or without a row it returns an invalid value. Callers rely on that:
// toInt() makes it 0, so a flag reads as switched off, and Vazio makes it a missing setting.
QVariant TF_Fretes_CTRC::Parametro(const QString& nome) const
{
    if (!Q_Parametros->Active() || Q_Parametros->IsEmpty())
        return {};
    return Q_Parametros->FieldByName(nome)->Value();
}

// Reloads the list from the filter panel. It binds states, company and period, counts the period's
// bills up to the bound, picks one of the two orders and opens the query, which in turn sets the
// buttons through AfterOpen.
void TF_Fretes_CTRC::FiltrarTipo()
{
    Q_Fretes->Close();
    // Each box sends its state's letter, or a blank when unticked. The blank keeps the IN list at
    // three values and matches none of the three letters, so with all boxes unticked the list is
    // empty.
    Q_Fretes->ParamByName(QStringLiteral("Pendentes"))->SetAsString(cbPendentes->Checked() ? QStringLiteral("P") : QStringLiteral(" "));
    Q_Fretes->ParamByName(QStringLiteral("Impressos"))->SetAsString(cbImpressos->Checked() ? QStringLiteral("I") : QStringLiteral(" "));
    Q_Fretes->ParamByName(QStringLiteral("Cancelados"))->SetAsString(cbCancelados->Checked() ? QStringLiteral("C") : QStringLiteral(" "));
    Q_Fretes->ParamByName(QStringLiteral("EMPRESA"))->SetValue(EmpresaEscolhida());
    // Any time of day is dropped, since the SQL itself adds one day to the end date. A period
    // ending on 10 March takes stored dates before 11 March 00:00, which is the whole of the 10th.
    Q_Fretes->ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDateTime(AdrockDateTimeEdit1->Date().dateOnly());
    Q_Fretes->ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDateTime(AdrockDateTimeEdit2->Date().dateOnly());
    Q_FretesNoPeriodo->Close();
    // Copied from the list's own parameters, so the count and the list are sure to see the same
    // company and period.
    for (const char* p : {"EMPRESA", "DATA_INICIAL", "DATA_FINAL"})
        Q_FretesNoPeriodo->ParamByName(QString::fromLatin1(p))->Assign(*Q_Fretes->ParamByName(QString::fromLatin1(p)));
    Q_FretesNoPeriodo->Open();
    // Below the bound the count is exact; at the bound the period may hold far more, so only a
    // smaller count chooses sorting.
    const bool poucos = Q_FretesNoPeriodo->FieldByName(QStringLiteral("FRETES"))->AsInteger() < FretesParaOrdenar;
    Q_FretesNoPeriodo->Close();
    // Swaps one ORDER BY text for the other. Neither contains the other, so when the wanted order
    // is already in place nothing is found and the SQL stays as it is. The parameters were bound
    // above and have to survive this change of text.
    if (poucos)
        SubstituiTextoSQL(*Q_Fretes, OrdemPeloIndice, OrdemOrdenada);
    else
        SubstituiTextoSQL(*Q_Fretes, OrdemOrdenada, OrdemPeloIndice);
    Q_Fretes->Open();
}

// Sets the buttons for the current bill; runs on each move to another row and after each opening.
void TF_Fretes_CTRC::Q_FretesAfterScroll(db::TDataSet& DataSet)
{
    if (!DataSet.Active())
        return;
    // No field is read from an empty result: the state becomes an empty text and every rule below
    // then disables its button.
    const bool vazio = DataSet.IsEmpty();
    const QString situacao = vazio ? QString() : DataSet.FieldByName(QStringLiteral("SITUACAO"))->AsString();
    // Only a pending bill can be deleted, and only when deleting has not been denied through
    // NO_Delete. B_ExcluiClick tests both again.
    B_Exclui->SetEnabled(!vazio && situacao == u"P" && !NO_Delete);
    // The caption is more than a label: b_liberar_emissaoClick reads it to choose the direction of
    // the release. Both texts must stay identical, accelerator included, to the one compared
    // there.
    b_liberar_emissao->SetCaption(!vazio && DataSet.FieldByName(QStringLiteral("LIBERADO"))->AsInteger() == 1
                                      ? QStringLiteral("Libera&r p/ Alteração")
                                      : QStringLiteral("Libera&r p/ Emissão"));
    const bool cte = Parametro(QStringLiteral("UTILIZA_CTE")).toInt() == 1;
    if (cte) {
        b_liberar_emissao->SetEnabled(!vazio);
        // In this environment the listed buttons are off whatever the bill's state, and the early
        // return keeps the rules below from switching them on again.
        if (Parametro(QStringLiteral("IDENTIFICACAO_AMBIENTE_CTE")).toInt() == 1) {
            for (ui::TSpeedButton* b : {B_Visualiza, B_Cancela, B_Libera, SpeedButton1, SpeedButton2})
                b->SetEnabled(false);
            return;
        }
    } else {
        B_Visualiza->SetEnabled(!vazio);
    }
    // Printing asks for a pending bill, cancelling and manifests for a printed one. Going back to
    // pending is open to every other state, so a cancelled bill can return to pending but cannot
    // be cancelled again.
    B_Print->SetEnabled(!vazio && situacao == u"P");
    B_Libera->SetEnabled(!vazio && situacao != u"P");
    for (ui::TSpeedButton* b : {B_Cancela, SpeedButton1, SpeedButton2})
        b->SetEnabled(!vazio && situacao == u"I");
}

// Starting values of a new bill, set before the user types. FieldByName demands each field, so a
// column dropped from the SELECT shows up here at the first insertion.
void TF_Fretes_CTRC::Q_FretesAfterInsert(db::TDataSet& DataSet)
{
    const auto define = [&](const char* campo, const QVariant& valor) {
        DataSet.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    };
    define("NOTA_PROPRIA", 1);
    define("PROPRIEDADE_RURAL_REMETENTE", 0);
    define("PROPRIEDADE_RURAL_DESTINATARIO", 0);
    define("TIPO_VIAGEM", QStringLiteral("I"));
    define("TIPO_CONHECIMENTO", QStringLiteral("N"));
    define("SITUACAO_CTE", QStringLiteral("D"));
    define("TIPO_SERVICO", 0);
    define("TIPO_FRETE", QStringLiteral("P"));
    // Amounts start at zero instead of null, so sums made while the bill is typed begin with a
    // number.
    for (const char* campo : {"VALOR_SUBTOTAL", "VALOR_SEC_CAT", "VALOR_DESPESAS", "VALOR_PEDAGIO", "VALOR_OUTROS",
                              "VALOR_TOTAL", "BASE_CALCULO", "ALIQUOTA", "VALOR_ICMS", "CODIGO_FRETE", "LIBERADO"})
        define(campo, 0);
}

// Shows the reason, takes the open detail form to the field at fault and aborts. It never returns,
// so code after a call may take the condition as met. Without a detail form only the message is
// shown.
void TF_Fretes_CTRC::Recusa(const QString& campo, const QString& mensagem, ui::TMsgDlgType tipo)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    if (Detalhe)
        Detalhe->MostraCampo(campo);
    // Raises the silent exception: the saving stops without a second message and the record stays
    // open for correction.
    core::Abort();
}

// Joins the observation and the insurance data into the one text that goes on paper.
// Q_FretesBeforePost measures this text and ImprimeFreteDe prints it; both must use this method,
// or a bill accepted on saving could be cut off when printed.
QString TF_Fretes_CTRC::TextoObservacao(db::TDataSet& frete)
{
    // Line breaks become blanks so that the text can be sliced by length alone; a break left
    // inside would upset the rows of the form.
    const auto limpo = [&](const char* campo) {
        QString t = frete.FieldByName(QString::fromLatin1(campo))->AsString();
        t.replace(u'\r', u' ').replace(u'\n', u' ');
        return t;
    };
    QString texto = limpo("OBSERVACAO");
    // Each label carries its own blanks, so a value 123 is appended as " RNTRC 123" without
    // further separators.
    const std::pair<const char*, const char*> extras[] = {{" RNTRC ", "NUMERO_RNTRC"},
                                                          {" SEGURADORA ", "SEGURADORA"},
                                                          {" APOLICE ", "NUMERO_APOLICE"},
                                                          {" AVERBACAO ", "AVERBACAO"}};
    // An empty item is left out together with its label, which saves room in the limited box.
    for (const auto& [rotulo, campo] : extras)
        if (!limpo(campo).trimmed().isEmpty())
            texto += QString::fromLatin1(rotulo) + limpo(campo);
    // The party responsible for the insurance is named only when there is an insurer.
    if (!limpo("SEGURADORA").trimmed().isEmpty()) {
        static const QStringList responsaveis = {QStringLiteral("REMETENTE"), QStringLiteral("EXPEDIDOR"),
                                                 QStringLiteral("RECEBEDOR"), QStringLiteral("DESTINATARIO"),
                                                 QStringLiteral("EMITENTE CTE"), QStringLiteral("TOMADOR DO SERVICO")};
        // The stored number is a position in the list above, 0 for REMETENTE up to 5 for TOMADOR
        // DO SERVICO, so the order of the list must not change. A null or a number outside 0 to 5
        // leaves the label without a name.
        db::TField* r = frete.FieldByName(QStringLiteral("RESPONSAVEL_SEGURO"));
        texto += QStringLiteral(" RESPONSAVEL SEGURO ");
        if (!r->IsNull() && r->AsInteger() >= 0 && r->AsInteger() < responsaveis.size())
            texto += responsaveis.at(r->AsInteger());
    }
    // Trimmed last because the appended labels start with a blank, which would lead the text when
    // the observation itself is empty.
    return JuntaLinhas(texto).trimmed();
}

// Completes and checks a bill before it is saved. The checks run one by one and the first to fail
// stops the saving through Recusa; those that only ask let the user go on. The number is dealt
// with at the very end.
void TF_Fretes_CTRC::Q_FretesBeforePost(db::TDataSet& DataSet)
{
    const auto campo = [&](const char* nome) { return DataSet.FieldByName(QString::fromLatin1(nome)); };
    // An empty return date takes the issue date. If that is missing too, the check on the issue
    // date below refuses the bill anyway.
    if (campo("DATA_RETORNO")->IsNull())
        campo("DATA_RETORNO")->SetValue(campo("DATA_EMISSAO")->Value());
    if (Vazio(campo("NUMERO_CTRC")->Value()))
        Recusa(QStringLiteral("NUMERO_CTRC"), QStringLiteral("É necessário Informar o número CTRC!"));
    if (campo("DATA_EMISSAO")->IsNull())
        Recusa(QStringLiteral("DATA_EMISSAO"), QStringLiteral("É necessário Informar a data de Emissão!"));
    // These demands apply only to a company that uses the CT-e; the checks further down apply to
    // all.
    if (Parametro(QStringLiteral("UTILIZA_CTE")).toInt() == 1) {
        // Checked in this order with Vazio, so an invoice total of 0 counts as informed while a
        // blank one is refused.
        const std::pair<const char*, const char*> exigidos[] = {
            {"ID_CIDADE_COLETA", "É necessário Informar o Local de Coleta!"},
            {"TOTAL_FATURA", "É necessário Informar o Valor da Fatura!"},
            {"ID_CIDADE_ENTREGA", "É necessário Informar o Local da Entrega!"},
            {"ID_ENTIDADE_REMETENTE", "É necessário Informar dados do Remetente!"},
            {"ID_ENTIDADE_DESTINATARIO", "É necessário Informar dados do Destinatário!"},
            {"SITUACAO_TRIBUTACAO_ICMS", "É necessário Informar a Situação Tributária do ICMS!"}};
        for (const auto& [nome, mensagem] : exigidos)
            if (Vazio(campo(nome)->Value()))
                Recusa(QString::fromLatin1(nome), QString::fromUtf8(mensagem));
        // Looks up the kind of reduction of the chosen tax situation. When there is one, the
        // reduction rate may not be zero; a rate left empty reads as 0 and is refused as well.
        const QVariant reducao = BuscaValorCampo(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA"),
                                                 QStringLiteral("CODIGO_TIPO_REDUCAO"),
                                                 QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(),
                                                 campo("SITUACAO_TRIBUTACAO_ICMS")->Value());
        if (!VazioOuZero(reducao) && campo("ALIQUOTA_REDUCAO")->AsFloat() == 0)
            Recusa(QStringLiteral("ALIQUOTA_REDUCAO"), QStringLiteral("É necessário informar o campo Alíquota de Redução!"));
        if (Vazio(campo("CODIGO_NATUREZA_OPERACAO")->Value()))
            Recusa(QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("É necessário Informar o CFOP."));
        if (Vazio(campo("QUEMPAGA")->Value()))
            Recusa(QStringLiteral("QUEMPAGA"), QStringLiteral("É necessário Informar o campo Quem Paga do Frete!"));
        if (Vazio(campo("CODIGO_VEICULO")->Value()))
            Recusa(QStringLiteral("CODIGO_VEICULO"), QStringLiteral("É necessário Informar o campo Código Veículo!"));
        // The code is looked up by itself: an empty answer means that the table has no such tax
        // situation.
        if (Vazio(BuscaValorCampo(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"),
                                  QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(),
                                  campo("SITUACAO_TRIBUTACAO_ICMS")->Value())))
            Recusa(QStringLiteral("SITUACAO_TRIBUTACAO_ICMS"), QStringLiteral("Situação Tributária ICMS inexistente !"),
                   ui::mtError);
    }
    // Put in capitals before the length is measured at the end, so the measured text is the one
    // that is stored.
    campo("OBSERVACAO")->SetAsString(campo("OBSERVACAO")->AsString().toUpper());
    // The bill takes the company chosen in the filter panel, on changes as well as on insertion.
    campo("CODIGO_EMPRESA")->SetValue(EmpresaEscolhida());
    // Only an edit is marked as altered and signed with the user; for an insertion the INSERT
    // itself records who included the bill.
    if (DataSet.State() != db::dsInsert) {
        campo("USUARIO_ALTERACAO")->SetAsString(UsuarioBanco());
        campo("ALTERADO")->SetAsInteger(1);
    }
    // Here an id of 0 is refused too, which the CT-e list above lets through for the same fields.
    // These are required of every company.
    const std::pair<const char*, const char*> informados[] = {
        {"ID_ENTIDADE_REMETENTE", "O campo Entidade do Remetente não foi informado!"},
        {"ID_ENTIDADE_DESTINATARIO", "O campo Entidade do Destinatário não foi informado!"},
        {"ID_NATUREZA_CARGA", "O campo Natureza Carga não foi informado!"},
        {"ID_CIDADE_COLETA", "O campo Local de Coleta não foi informado!"},
        {"ID_CIDADE_ENTREGA", "O campo Local de Entrega não foi informado!"}};
    for (const auto& [nome, mensagem] : informados)
        if (VazioOuZero(campo(nome)->Value()))
            Recusa(QString::fromLatin1(nome), QString::fromUtf8(mensagem));
    if (Vazio(campo("CODIGO_NATUREZA_OPERACAO")->Value()))
        Recusa(QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("O campo CFOP não foi informado!"));
    // The code must exist among the operations marked 'S'. Its decimals are cut first, just as the
    // INSERT and UPDATE do: 5353.1 is looked up and stored as 5353.
    if (Vazio(BuscaValorCampo(QStringLiteral("NORIX_MAT.NATUREZA_OPERACAO"), QStringLiteral("CODIGO_NATUREZA_OPERACAO"),
                              QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("OPERACAO = 'S'"),
                              QString::number(std::trunc(campo("CODIGO_NATUREZA_OPERACAO")->AsFloat()), 'f', 0))))
        Recusa(QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("Natureza de Operação inexistente !"), ui::mtError);
    // A trip whose driver or plate differs from the bill's is only questioned. Answering yes saves
    // the bill as typed, any other answer stops the saving. A bill without a trip skips the
    // question.
    if (!Vazio(campo("ID_VIAGEM_TRANSPORTADORA")->Value())) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Viagem"), QStringLiteral(
            R"(SELECT 1 FROM NORIX_VEN.VIAGEM_TRANSPORTADORA
 WHERE ID_VIAGEM_TRANSPORTADORA = :viagem AND CODIGO_MOTORISTA = :motorista AND PLACA_VEICULO = :placa)")));
        q->ParamByName(QStringLiteral("viagem"))->SetValue(campo("ID_VIAGEM_TRANSPORTADORA")->Value());
        q->ParamByName(QStringLiteral("motorista"))->SetValue(campo("CODIGO_MOTORISTA")->Value());
        q->ParamByName(QStringLiteral("placa"))->SetValue(campo("PLACA")->Value());
        q->Open();
        if (q->IsEmpty()
            && ui::MessageDlg(QStringLiteral("Esta viagem não possui a mesma placa e motorista informados no CTRC. Deseja Continuar? "),
                              ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            core::Abort();
    }
    if (!Vazio(campo("CODIGO_VEICULO")->Value()) && Parametro(QStringLiteral("UTILIZA_CTE")).toInt() == 1) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Equipamento"), QStringLiteral(
            "SELECT RNTRC FROM NORIX_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = :codigo")));
        q->ParamByName(QStringLiteral("codigo"))->SetValue(campo("CODIGO_VEICULO")->Value());
        q->Open();
        // Refuses a vehicle that is registered without its RNTRC. A code that finds no equipment
        // gives an empty result and is not refused by this test.
        if (!q->IsEmpty() && Vazio(q->FieldByName(QStringLiteral("RNTRC"))->Value()))
            Recusa(QStringLiteral("CODIGO_VEICULO"),
                   QStringLiteral("É necessário cadastrar Registro Nacional de Transportadores(RNTRC) no cadastro de Bens!"),
                   ui::mtError);
    }
    {
        // When the category for freight sales is marked for record 70, the series, date, total and
        // model of the carried invoice are expected. One of them missing brings a question, not a
        // refusal. A total of 0 counts as informed, because only null is tested.
        const QVariant registro70 = BuscaValorCampo(
            QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("REGISTRO_70"),
            QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(), Parametro(QStringLiteral("CATEGORIA_FRETE_SAIDA")));
        if (registro70.toInt() == 1
            && (Vazio(campo("SERIE_NF_TRANSPORTADA")->Value()) || campo("EMISSAO_NF_TRANSPORTADA")->IsNull()
                || campo("TOTAL_NF_TRANSPORTADA")->IsNull() || Vazio(campo("MODELO_NF_TRANSPORTADA")->Value()))
            && ui::MessageDlg(QStringLiteral("A Categoria de pedido dos parâmetros de venda referente a saídas de fretes está "
                                             "parametrizada para gerar o arquivo 70 do Sintegra,e está faltando informar alguns "
                                             "campos referente a nota fiscal transportada, essas informações são necessárias "
                                             "para geração do Sintegra. Deseja Continuar? "),
                              ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            core::Abort();
    }
    // What the form cannot print is refused here rather than cut off on paper.
    if (TextoObservacao(DataSet).size() > LimiteObservacao)
        Recusa(QStringLiteral("OBSERVACAO"),
               QStringLiteral("A observação com os dados do seguro passa de %1 caracteres e não cabe no formulário do "
                              "CTRC! Reduza a observação.").arg(LimiteObservacao));
    // Comes last, after every check that could still refuse the bill or let the user give up.
    if (Detalhe)
        Detalhe->NumeraNaGravacao();
}

// Returns the ids of the marked rows in the order of the marks. With no marks, it returns the
// current bill if atual is true and the list has one, and otherwise an empty vector, which the
// callers answer with a message.
std::vector<QVariant> TF_Fretes_CTRC::Selecionados(bool atual) const
{
    std::vector<QVariant> ids;
    ui::TBookmarkList& marcas = DBGrid1->SelectedRows();
    if (marcas.Count() == 0) {
        if (atual && Q_Fretes->Active() && !Q_Fretes->IsEmpty())
            ids.push_back(Q_Fretes->FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value());
        return ids;
    }
    // Reading a marked row means moving the dataset to it, which also runs the scroll handler. The
    // place is kept here and restored below, so the current bill and the buttons end as the user
    // left them.
    const db::TBookmark aqui = Q_Fretes->GetBookmark();
    for (int i = 0; i < marcas.Count(); ++i) {
        Q_Fretes->GotoBookmark(marcas[i]);
        ids.push_back(Q_Fretes->FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value());
    }
    Q_Fretes->GotoBookmark(aqui);
    return ids;
}

// Aborts unless each bill's state fits the action. With permitidas true the state must be in the
// list; with false it must not be. For {"P"} and false, a bill in "I" passes and one in "P" is
// refused.
void TF_Fretes_CTRC::ExigeSituacao(const std::vector<QVariant>& fretes, const QStringList& situacoes, bool permitidas)
{
    for (const QVariant& id : fretes) {
        // The state is read from the table and not from the list, which may be out of date if
        // another user has acted on the bill since it was loaded.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Situacao"), QStringLiteral(
            "SELECT NUMERO_CTRC, SITUACAO FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = :id")));
        q->ParamByName(QStringLiteral("id"))->SetValue(id);
        q->Open();
        // A bill deleted in the meantime has no state to object to and is passed over.
        if (q->IsEmpty())
            continue;
        if (situacoes.contains(q->FieldByName(QStringLiteral("SITUACAO"))->AsString()) != permitidas) {
            ui::MessageDlg(QStringLiteral("O frete %1 não está em situação que permita esta operação!")
                               .arg(q->FieldByName(QStringLiteral("NUMERO_CTRC"))->AsString()),
                           ui::mtInformation, {ui::mbOK});
            core::Abort();
        }
    }
}

// Runs one procedure of the freight package for one bill. The procedure name is placed in the
// text, so it must be a constant of this code; only the id is bound.
void TF_Fretes_CTRC::ExecutaPacote(const QString& procedimento, const QVariant& id)
{
    // Inside the action's one transaction: the package's work commits with the rest of it.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Pacote"),
                                        QStringLiteral("BEGIN norix_pec.pkg_frete_ctrc.%1(:id_frete_ctrc); END;").arg(procedimento)));
    q->ParamByName(QStringLiteral("id_frete_ctrc"))->SetAsFloat(id.toDouble());
    q->ExecSQL();
}

// Opens the detail form for a new bill. Detalhe points to it for as long as it exists, which lets
// the checks on saving move its cursor and settle the number.
void TF_Fretes_CTRC::B_NovoClick(core::TObject* Sender)
{
    core::Owned<TF_Fretes_CTRC_Detalhe> d(core::Create<TF_Fretes_CTRC_Detalhe>(this, this));
    Detalhe = d.get();
    // Clears the pointer on every way out, exceptions included. Being declared after the form, it
    // is destroyed before it, so Detalhe never points to a form already gone.
    struct Esquece {
        TF_Fretes_CTRC* l;
        ~Esquece() { l->Detalhe = nullptr; }
    } esquece{this};
    d->NovoRegistro(Q_Fretes);
    // The table gives a new bill its state: the list shows it as saved.
    FiltrarTipo();
}

void TF_Fretes_CTRC::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (Q_Fretes->IsEmpty())
        return;
    core::Owned<TF_Fretes_CTRC_Detalhe> d(core::Create<TF_Fretes_CTRC_Detalhe>(this, this));
    Detalhe = d.get();
    // The same guard as in B_NovoClick: Detalhe is cleared before the form is destroyed, even when
    // the change ends in an exception.
    struct Esquece {
        TF_Fretes_CTRC* l;
        ~Esquece() { l->Detalhe = nullptr; }
    } esquece{this};
    d->AlteraRegistro(Q_Fretes);
}

// Every selected bill must be pending, and all go or none does.
void TF_Fretes_CTRC::B_ExcluiClick(core::TObject* Sender)
{
    if (Q_Fretes->IsEmpty())
        return;
    // Without marked rows the current bill is the one to delete.
    const std::vector<QVariant> ids = Selecionados(true);
    // Tested again here, since the permission must hold however this method is reached and not
    // only through the disabled button.
    if (NO_Delete)
        core::Abort();
    ExigeSituacao(ids, {QStringLiteral("P")}, true);
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // An exception in any of the deletions undoes them all, so the selection goes as a whole or
    // stays.
    Q_Fretes->Database()->RunInTransaction([&] {
        for (const QVariant& id : ids) {
            // The invoices go before their bill, so that none is left pointing to a bill that no
            // longer exists.
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Exclui"), QStringLiteral(
                "DELETE FROM NORIX_PEC.FRETE_CTRC_NOTA WHERE ID_FRETE_CTRC = :id")));
            q->ParamByName(QStringLiteral("id"))->SetValue(id);
            q->ExecSQL();
            q->SQL.SetText(QStringLiteral("DELETE FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = :id AND SITUACAO = 'P'"));
            q->ParamByName(QStringLiteral("id"))->SetValue(id);
            q->ExecSQL();
        }
    });
    // Marks refer to rows of the result about to be closed, so they are dropped before the list is
    // reloaded. After a failure this line is not reached and the selection remains.
    DBGrid1->SelectedRows().Clear();
    FiltrarTipo();
}

// Cancels the selected printed bills. The question comes first, then the selection and the states
// are checked, and only then does anything change.
void TF_Fretes_CTRC::B_CancelaClick(core::TObject* Sender)
{
    if (ui::MessageDlg(QStringLiteral("Deseja Realmente Cancelar o CTRC ???"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    const std::vector<QVariant> ids = Selecionados();
    if (ids.empty()) {
        ui::MessageDlg(Mensagem_Selecao, ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    // Checked for the whole selection before the transaction starts, so one bill in another state
    // stops the action for all.
    ExigeSituacao(ids, {QStringLiteral("I")}, true);
    // One transaction for the whole selection: if the package refuses one bill, the bills already
    // cancelled in this run return to what they were.
    Q_Fretes->Database()->RunInTransaction([&] {
        for (const QVariant& id : ids)
            ExecutaPacote(QStringLiteral("cancela_frete"), id);
    });
    DBGrid1->SelectedRows().Clear();
    FiltrarTipo();
}

// Takes the selected bills back to pending from any other state, whether printed or cancelled.
void TF_Fretes_CTRC::B_LiberaClick(core::TObject* Sender)
{
    const std::vector<QVariant> ids = Selecionados();
    if (ids.empty()) {
        ui::MessageDlg(Mensagem_Selecao, ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    // With false the list is of forbidden states: a bill already pending has nothing to go back
    // from and stops the action.
    ExigeSituacao(ids, {QStringLiteral("P")}, false);
    if (ui::MessageDlg(QStringLiteral("Deseja Voltar o Frete para a Situação Pendente ???"), ui::mtConfirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    Q_Fretes->Database()->RunInTransaction([&] {
        for (const QVariant& id : ids) {
            // The package runs before the state is changed, in the same transaction, so a failure
            // in either step leaves every selected bill untouched.
            ExecutaPacote(QStringLiteral("desfazer_nota"), id);
            // ALTERADO is set as it is for an edited bill. LIBERADO is not touched here, unlike in
            // the release for alteration.
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_LiberaCTRC"), QStringLiteral(
                "UPDATE NORIX_PEC.FRETE_CTRC SET SITUACAO = 'P', ALTERADO = 1 WHERE ID_FRETE_CTRC = :id")));
            q->ParamByName(QStringLiteral("id"))->SetValue(id);
            q->ExecSQL();
        }
    });
    DBGrid1->SelectedRows().Clear();
    FiltrarTipo();
}

// One button works both ways. Releasing for emission checks the invoices, generates the titles if
// needed and sets LIBERADO; releasing for alteration undoes that and returns the bill to pending.
void TF_Fretes_CTRC::b_liberar_emissaoClick(core::TObject* Sender)
{
    // Read before Selecionados, which moves through the marked rows and makes the scroll handler
    // rewrite the caption on its way.
    const bool paraAlteracao = b_liberar_emissao->Caption() == QStringLiteral("Libera&r p/ Alteração");
    // For emission the current bill will do when none is marked. Going back to alteration demands
    // marked rows.
    const std::vector<QVariant> ids = Selecionados(!paraAlteracao);
    if (ids.empty()) {
        ui::MessageDlg(Mensagem_Selecao, ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Libera"), {}));
    if (paraAlteracao) {
        if (ui::MessageDlg(QStringLiteral("Deseja Liberar o Frete para alteração ???"), ui::mtConfirmation, ui::mbYesNo)
            != ui::mrYes)
            return;
        // An authorised bill anywhere in the selection stops the whole release.
        for (const QVariant& id : ids)
            if (BuscaValorCampo(QStringLiteral("NORIX_PEC.FRETE_CTRC"), QStringLiteral("SITUACAO_CTE"),
                                QStringLiteral("ID_FRETE_CTRC"), QString(), id)
                    .toString()
                == u"A") {
                ui::MessageDlg(QStringLiteral("Não é possível Alterar o CTRC, pois o CTRC já está autorizado!"), ui::mtError,
                               {ui::mbOK});
                core::Abort();
            }
        // All bills return together or not at all. LIBERADO goes to 0 along with the state, which
        // also makes the button's caption turn back to emission for them.
        Q_Fretes->Database()->RunInTransaction([&] {
            for (const QVariant& id : ids) {
                ExecutaPacote(QStringLiteral("desfazer_nota"), id);
                q->SQL.SetText(QStringLiteral(
                    "UPDATE NORIX_PEC.FRETE_CTRC SET SITUACAO = 'P', ALTERADO = 1, LIBERADO = 0 WHERE ID_FRETE_CTRC = :id"));
                q->ParamByName(QStringLiteral("id"))->SetValue(id);
                q->ExecSQL();
            }
        });
    } else {
        // Each bill needs at least one carried invoice. This is tested for all of them before the
        // title dialog opens, so the user does not fill it in for nothing.
        for (const QVariant& id : ids)
            if (Vazio(BuscaValorCampo(QStringLiteral("NORIX_PEC.FRETE_CTRC_NOTA"), QStringLiteral("ID_FRETE_CTRC_NOTA"),
                                      QStringLiteral("ID_FRETE_CTRC"), QString(), id))) {
                ui::MessageDlg(QStringLiteral("Não é possível liberar o CTRC para emissão, pois não há notas transportadas "
                                              "cadastradas!"),
                               ui::mtError, {ui::mbOK});
                core::Abort();
            }
        // The due dates start from today's server date on every release, not from a past dialog.
        vencimento_pagar = vencimento_receber = DataHoraServidor();
        // Asked before the transaction begins, so none is held open while the dialog waits for the
        // user, and giving up there leaves the database unchanged.
        const bool titulos = VerificaTitulos(ids);
        Q_Fretes->Database()->RunInTransaction([&] {
            // False keeps the bills from being marked as printed: they are only released. If
            // generating the titles fails, no bill is released.
            if (titulos)
                GerarNotaFretes(ids, false);
            for (const QVariant& id : ids) {
                // The CT-e state returns to 'D', the value a new bill starts with.
                q->SQL.SetText(QStringLiteral(
                    "UPDATE NORIX_PEC.FRETE_CTRC SET LIBERADO = 1, SITUACAO_CTE = 'D' WHERE ID_FRETE_CTRC = :id"));
                q->ParamByName(QStringLiteral("id"))->SetValue(id);
                q->ExecSQL();
            }
        });
        ui::MessageDlg(QStringLiteral("Frete(s) liberado(s) para emissão do CT-e!"), ui::mtInformation, {ui::mbOK});
    }
    DBGrid1->SelectedRows().Clear();
    // Reopens with the filter already bound, instead of calling FiltrarTipo, so values changed in
    // the panel but not yet applied are not taken up.
    Q_Fretes->Close();
    Q_Fretes->Open();
}

// Decides which titles one bill calls for. C: the payer and the title supplier are both registered
// companies. T: the payer is outside them and the company's parameter asks for the receivable. G:
// the general setting that generates titles. C and T exclude each other for the same bill; G can
// go with either or stand alone.
TF_Fretes_CTRC::TTitulos TF_Fretes_CTRC::TitulosDoFrete(const QVariant& idFrete)
{
    TTitulos t;
    // Both queries are closed before the new id is bound, or they would still hold the previous
    // bill's answer.
    for (db::TQuery* q : {Q_Verifica_Coligada, Q_Terceiros}) {
        q->Close();
        q->ParamByName(QStringLiteral("id_frete_ctrc"))->SetValue(idFrete);
        q->Open();
    }
    t.C = !Q_Verifica_Coligada->IsEmpty();
    t.T = !Q_Terceiros->IsEmpty();
    t.G = LeConfiguracao(QStringLiteral("gerar_titulo_frete_ctrc")).toInt() == 1;
    return t;
}

// Returns false when no bill needs a title. Otherwise it shows the dialog once and returns true
// only if the required data was given; giving up or leaving out data aborts the whole action.
// Nothing is written here.
bool TF_Fretes_CTRC::VerificaTitulos(const std::vector<QVariant>& fretes)
{
    // The dialog asks once for what any of the bills needs; each bill is then decided on its own.
    TTitulos todos;
    QVariant natureza;
    for (const QVariant& id : fretes) {
        const TTitulos t = TitulosDoFrete(id);
        todos.C = todos.C || t.C;
        todos.T = todos.T || t.T;
        // Assigned and not accumulated, because G comes from a setting that does not depend on the
        // bill.
        todos.G = t.G;
        // The first bill with C supplies the cargo nature for the cost object check below.
        if (t.C && natureza.isNull())
            natureza = BuscaValorCampo(QStringLiteral("NORIX_PEC.FRETE_CTRC"), QStringLiteral("ID_NATUREZA_CARGA"),
                                       QStringLiteral("ID_FRETE_CTRC"), QString(), id);
    }
    if (!todos.Precisa())
        return false;
    core::Owned<TF_Fretes_CTRC_Titulo> dialogo(core::Create<TF_Fretes_CTRC_Titulo>(this, this, todos.C, todos.T, todos.G));
    // Giving up ends the action by an abort and not by returning false, since false would let the
    // caller go on without titles.
    if (dialogo->ShowModal() != ui::mrOk) {
        ui::MessageDlg(QStringLiteral("Processo Cancelado!\rO frete não será impresso."), ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    // The cost object is demanded only when the bill's cargo nature is set to include a payable
    // title; for other natures it may stay empty.
    if (todos.C && objeto_custo.trimmed().isEmpty() && !natureza.isNull()
        && BuscaValorCampo(QStringLiteral("NORIX_PEC.NATUREZA_CARGA"), QStringLiteral("INCLUI_TITULO_PAGAR"),
                           QStringLiteral("ID_NATUREZA_CARGA"), QString(), natureza)
                   .toInt()
               == 1) {
        ui::MessageDlg(QStringLiteral("Objeto de custo do Titulo a Pagar/Nota Entrada não informado!\rO frete não será impresso."),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // A payer outside the group, or titles configured, asks for the receivable title's data.
    bool receber = false;
    // Decided bill by bill, because the joined flags could mix two bills into a case that neither
    // has. A bill with C alone, G being off, asks for no receivable data.
    for (const QVariant& id : fretes) {
        const TTitulos t = TitulosDoFrete(id);
        receber = receber || (t.Precisa() && (!t.C || t.G));
    }
    if (receber && especie_cobranca_receber.trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Dados para o Titulo a Receber não informados!\rO frete não será impresso."),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
    return true;
}

// Has the package generate the entry invoice and titles of each bill, marking the bill as printed
// when imprimir is true. It opens no transaction: the caller must hold one, so that an exception
// at a later bill also undoes the earlier ones.
void TF_Fretes_CTRC::GerarNotaFretes(const std::vector<QVariant>& fretes, bool imprimir)
{
    // Read again so that a supplier configured a moment ago is already found.
    AbreParametros();
    if (Vazio(Parametro(QStringLiteral("FORNECEDOR_TITULO_FRETE")))) {
        ui::MessageDlg(QStringLiteral("Fornecedor Nota/Título não Configurado!\rConfigure em Parâmetros Venda -> Aba Frete -> "
                                      "Entrada - CTRC"),
                       ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    const core::TDateTime hoje = DataHoraServidor();
    // Turns a typed code into a number for the package. Blank text becomes a typed null; anything
    // else must be a number with a decimal point, so "12,5" raises an exception, which ends the
    // run before the bill is sent.
    const auto numero = [](const QString& texto) -> QVariant {
        if (texto.trimmed().isEmpty())
            return QVariant(QMetaType(QMetaType::Double));
        bool ok = false;
        const double v = texto.trimmed().toDouble(&ok);
        if (!ok)
            throw core::Exception(QStringLiteral("'%1' não é um número válido").arg(texto));
        return v;
    };
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GeraNota"), QStringLiteral(
        R"(BEGIN
  norix_pec.pkg_frete_ctrc.gera_nota(:id_frete_ctrc, :objeto_custo_pagar, :observacao, :vencimento_pagar,
    :objeto_custo_receber, :especie_cobranca_receber, :vencimento_receber, :observacao_receber, :empenho_receber,
    :empenho_pagar);
END;)")));
    for (const QVariant& id : fretes) {
        const TTitulos t = TitulosDoFrete(id);
        const auto p = [&](const char* nome) { return q->ParamByName(QString::fromLatin1(nome)); };
        p("id_frete_ctrc")->SetAsFloat(id.toDouble());
        // The payable side is filled when G or C holds and T does not. With G alone or C alone
        // only this side carries data, with C and G both sides do, and with T only the receivable
        // side does.
        if ((t.G || t.C) && !t.T) {
            p("objeto_custo_pagar")->SetValue(numero(objeto_custo));
            // The account goes as the text it is: account codes such as "3.1.01" are no numbers.
            p("empenho_pagar")->SetValue(empenho_pagar.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                                          : QVariant(empenho_pagar.trimmed()));
            // The due date from the dialog counts only with G; a bill that has C without G falls
            // due today.
            p("vencimento_pagar")->SetAsDateTime(t.G ? vencimento_pagar : hoje);
            p("observacao")->SetAsString(observacao);
        } else {
            // The same query serves every bill, so the unused side is filled with neutral values;
            // otherwise it would still carry those of the bill before.
            p("empenho_pagar")->SetAsFloat(0);
            p("objeto_custo_pagar")->SetAsFloat(0);
            p("vencimento_pagar")->SetAsDateTime(hoje);
            p("observacao")->SetAsString(QString());
        }
        // The same cases for which VerificaTitulos demands the billing data: C together with G, or
        // T.
        if ((t.C && t.G) || t.T) {
            p("objeto_custo_receber")->SetValue(numero(objeto_custo_receber));
            p("vencimento_receber")->SetAsDateTime(vencimento_receber);
            p("especie_cobranca_receber")->SetAsString(especie_cobranca_receber);
            p("observacao_receber")->SetAsString(observacao_receber);
            p("empenho_receber")->SetAsString(empenho_receber);
        } else {
            // Neutral values again, this time for the receivable side, so nothing is carried over
            // from the previous bill.
            p("objeto_custo_receber")->SetAsFloat(0);
            p("vencimento_receber")->SetAsDateTime(hoje);
            p("especie_cobranca_receber")->SetAsString(QStringLiteral("0"));
            p("observacao_receber")->SetAsString(QString());
            p("empenho_receber")->SetAsString(QStringLiteral("0"));
        }
        q->ExecSQL();
        // The state changes in the caller's transaction, so it lasts only if everything after it,
        // the printing included, succeeds.
        if (imprimir) {
            core::Owned<db::TQuery> u(CriaQuery(nullptr, QStringLiteral("Q_Impresso"), QStringLiteral(
                "UPDATE NORIX_PEC.FRETE_CTRC SET SITUACAO = 'I' WHERE ID_FRETE_CTRC = :id")));
            u->ParamByName(QStringLiteral("id"))->SetValue(id);
            u->ExecSQL();
        }
    }
}

// Prints the selected bills or only shows them. Printing demands pending bills, generates their
// titles and marks them as printed; viewing accepts any state and writes nothing.
void TF_Fretes_CTRC::B_PrintClick(core::TObject* Sender)
{
    objeto_custo.clear();
    observacao.clear();
    observacao_receber.clear();
    objeto_custo_receber.clear();
    especie_cobranca_receber.clear();
    empenho_receber.clear();
    // Both due dates start from one reading of the server's clock, so they are equal until the
    // dialog changes them.
    vencimento_pagar = vencimento_receber = DataHoraServidor();
    // The view button arrives here too; anything other than B_Print means a preview.
    Imprimir = Sender == B_Print;
    const std::vector<QVariant> ids = Selecionados();
    if (ids.empty()) {
        ui::MessageDlg(Mensagem_Selecao, ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    // A routine of its own is looked for before anything is generated: the library has none.
    if (!LeConfiguracao(QStringLiteral("imprime_ctrc")).toString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Não foi possível executar a impressão do(s) Conhecimento(s) de Transportes Rodoviário de "
                                      "Cargas!"),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
    if (Imprimir) {
        ExigeSituacao(ids, {QStringLiteral("P")}, true);
        // Called for its dialog and its checks. The answer is not needed, because GerarNotaFretes
        // runs for every printed bill and decides each case by itself.
        VerificaTitulos(ids);
        RDprint1->MostrarPreview = false;
    } else {
        RDprint1->MostrarPreview = true;
        // The preview has no print button: a bill must not reach paper without being marked as
        // printed and having its titles generated.
        RDprint1->PreviewBotaoImprimir = false;
    }
    // Reloads the list on every way out from here on, also after a printer failure. The
    // transaction has ended by then, so the list shows the states that really stayed.
    struct Refiltra {
        TF_Fretes_CTRC* l;
        ~Refiltra() { l->FiltrarTipo(); }
    } refiltra{this};
    // The bills are read again as the database holds them now, in selection order.
    core::Owned<db::TQuery> bill(CriaQuery(nullptr, QStringLiteral("Q_Frete_Impressao"),
                                           QStringLiteral("SELECT * FROM (") + SqlFretes
                                               + QStringLiteral(") WHERE ID_FRETE_CTRC = :ID_FRETE_CTRC")));
    // Prints all bills as a single job. A lambda, so that the same steps run inside the
    // transaction when printing and without one when viewing.
    const auto imprime = [&] {
        RDprint1->Abrir();
        // The form's observation box takes its seven rows at 8 lines per inch.
        RDprint1->Espacamento(40, 46, 8);
        try {
            // A page break goes only between two bills actually printed. A bill that no longer
            // exists is skipped before the break and leaves no blank page.
            bool primeiro = true;
            for (const QVariant& id : ids) {
                bill->Close();
                bill->ParamByName(QStringLiteral("ID_FRETE_CTRC"))->SetValue(id);
                bill->Open();
                if (bill->IsEmpty())
                    continue;
                if (!primeiro)
                    RDprint1->Novapagina();
                primeiro = false;
                ImprimeFreteDe(*RDprint1, *bill);
            }
        } catch (...) {
            // The job is closed and the exception passed on; swallowing it would let the
            // transaction commit bills whose form did not come out.
            RDprint1->Fechar();
            throw;
        }
        RDprint1->Fechar();
    };
    // A bill is printed, with its entry invoice and titles, only when its form went out: a printer
    // that fails leaves it pending.
    if (Imprimir)
        Q_Fretes->Database()->RunInTransaction([&] {
            // Generated before printing, so a bill refused by the package stops the run before any
            // form is sent.
            GerarNotaFretes(ids, true);
            imprime();
        });
    else
        imprime();
}

// The bill on the pre-printed form: rows and columns of the form, amounts with the decimal comma.
void TF_Fretes_CTRC::ImprimeFreteDe(rpt::TRDprint& rd, db::TDataSet& frete)
{
    const auto txt = [&](const char* campo) { return frete.FieldByName(QString::fromLatin1(campo))->AsString(); };
    const auto num = [&](const char* campo) { return frete.FieldByName(QString::fromLatin1(campo))->AsFloat(); };
    // Whole number padded to six digits: 123 prints as "000123". Decimals are cut, and a number of
    // more than six digits prints in full.
    const auto seis = [&](const char* campo) { return QString::number(qint64(num(campo))).rightJustified(6, u'0'); };
    const auto valor = [&](const char* campo) { return Formata(num(campo), 2); };
    rd.Imp(3, 77, seis("NUMERO_CTRC"));
    rd.Imp(6, 79, txt("CODIGO_FRETE"));
    // The city is that of the company row on which Q_Empresa stands; without a company the place
    // stays blank.
    rd.Imp(7, 57, Q_Empresa->Active() && !Q_Empresa->IsEmpty() ? Q_Empresa->FieldByName(QStringLiteral("CIDADE"))->AsString()
                                                               : QString());
    const QDate emissao = frete.FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime().date();
    // Day and month always take two digits, so the 5th prints as "05" in its box.
    rd.Imp(7, 74, QStringLiteral("%1").arg(emissao.day(), 2, 10, QChar(u'0')));
    rd.Imp(7, 78, QStringLiteral("%1").arg(emissao.month(), 2, 10, QChar(u'0')));
    rd.Imp(7, 81, QString::number(emissao.year()));
    // A rural party prints its property's address, city, state and registration.
    const auto propriedade = [&](const char* flag, const char* id) -> std::optional<QStringList> {
        // The property is used only when the bill is flagged as rural and names one. In every
        // other case, a property not found included, the empty result makes the caller fall back
        // on the entity's own data.
        if (frete.FieldByName(QString::fromLatin1(flag))->AsInteger() != 1 || frete.FieldByName(QString::fromLatin1(id))->IsNull())
            return std::nullopt;
        Q_PropriedadeRural->Close();
        Q_PropriedadeRural->ParamByName(QStringLiteral("Propriedade"))->SetValue(frete.FieldByName(QString::fromLatin1(id))->Value());
        Q_PropriedadeRural->Open();
        if (Q_PropriedadeRural->IsEmpty())
            return std::nullopt;
        QStringList v;
        // The order of these five values must match the positions 0 to 4 that parte prints; the
        // fallback lists below follow it as well.
        for (const char* c : {"Propriedade", "Cidade", "UF", "CPF", "Inscricao"})
            v << Q_PropriedadeRural->FieldByName(QString::fromLatin1(c))->AsString();
        return v;
    };
    // A party's address, city, state, document and registration, on the three lines below its name.
    const auto parte = [&](int linha, const QStringList& v) {
        // Takes three rows from the given one: 10 to 12 for the sender and 15 to 17 for the
        // recipient, with the name on the row above each block.
        rd.Imp(linha, 13, v.at(0));
        rd.Imp(linha + 1, 13, v.at(1));
        rd.Imp(linha + 1, 65, v.at(2));
        rd.Imp(linha + 2, 13, v.at(3));
        rd.Imp(linha + 2, 61, v.at(4));
    };
    rd.Imp(9, 13, txt("NOME_REMETENTE"));
    parte(10, propriedade("PROPRIEDADE_RURAL_REMETENTE", "ID_PROPRIEDADE_REMETENTE")
                  .value_or(QStringList{txt("END_REMETENTE"), txt("CID_REMETENTE"), txt("UF_REMETENTE"),
                                        txt("CPF_CNPJ_REMETENTE"), txt("RG_INSC_REMETENTE")}));
    rd.Imp(14, 13, txt("NOME_DESTINATARIO"));
    // What was typed on the bill wins over the entity's register, field by field: a bill with its
    // own city but no address prints the registered address with the bill's city.
    const auto ou = [&](const char* proprio, const char* entidade) {
        return txt(proprio).trimmed().isEmpty() ? txt(entidade) : txt(proprio);
    };
    parte(15, propriedade("PROPRIEDADE_RURAL_DESTINATARIO", "ID_PROPRIEDADE_DESTINATARIO")
                  .value_or(QStringList{ou("ENDERECO_DESTINATARIO", "END_DESTIN"), ou("CIDADE_DESTINATARIO", "CID_DESTIN"),
                                        ou("UF_DESTINATARIO", "UF_DESTIN"), txt("CPF_CNPJ_DESTINATARIO"),
                                        txt("RG_INSC_DESTINATARIO")}));
    // At about 17 characters per inch, 48 characters take some 2.8 inches, or about 28 columns of
    // the standard 10 per inch; longer text is cut to stay in its box.
    rd.ImpF(19, 8, txt("NOME_CONSIGNATARIO").left(48), rpt::S17cpp);
    rd.ImpF(20, 8, txt("ENDERECO_CONSIGNATARIO").left(48), rpt::S17cpp);
    // The separator is printed only if there is a city or a state, so a bill without either does
    // not show a lone hyphen.
    if (!txt("CIDADE_CONSIGNATARIO").isEmpty() || !txt("UF_CONSIGNATARIO").isEmpty())
        rd.ImpF(21, 8, (txt("CIDADE_CONSIGNATARIO") + QStringLiteral(" - ") + txt("UF_CONSIGNATARIO")).left(48), rpt::S17cpp);
    // A single cross: column 15 when the freight is paid (0), column 26 for every other code,
    // "Pago por" (3) included.
    rd.Imp(22, num("QUEMPAGA") == 0 ? 15 : 26, QStringLiteral("X"));
    // Either part may be missing, and with neither the row is not printed at all.
    QString consignatario;
    if (!txt("CPF_CNPJ_CONSIGNATARIO").isEmpty())
        consignatario = QStringLiteral("CNPJ:") + txt("CPF_CNPJ_CONSIGNATARIO");
    if (!txt("RG_INSC_CONSIGNATARIO").isEmpty())
        consignatario += QStringLiteral(" I.E.:") + txt("RG_INSC_CONSIGNATARIO");
    if (!consignatario.isEmpty())
        rd.ImpF(23, 18, consignatario, rpt::S17cpp);
    // The same number as at the top of the page, repeated at a second place on the form.
    rd.Imp(23, 77, seis("NUMERO_CTRC"));
    // The nature has the room up to the quantity at column 20: compressed, 24 characters of it.
    rd.ImpF(27, 5, txt("DESCRICAO_NATUREZA").left(24), rpt::S17cpp);
    rd.Imp(27, 20, QString::number(qint64(num("QTDE_VOLUMES"))));
    // Seventeen characters from column 29 end at column 45, short of the weight at 47.
    rd.Imp(27, 29, txt("ESPECIE").left(17));
    rd.Imp(27, 47, valor("PESO_FATURA"));
    rd.Imp(27, 57, txt("M3_LITROS"));
    rd.Imp(27, 62, seis("NOTA_SAIDA_TRANSPORTADA"));
    rd.ImpD(27, 83, valor("TOTAL_FATURA"));
    rd.Imp(31, 5, txt("MARCA_VEICULO"));
    rd.Imp(31, 25, txt("PLACA"));
    rd.ImpD(31, 55, txt("CIDADE_PLACA"));
    rd.ImpD(31, 79, txt("UF_PLACA"));
    rd.ImpF(35, 5, valor("PESO_FRETE"), rpt::S17cpp);
    rd.Imp(35, 16, valor("VALOR_SUBTOTAL"));
    rd.ImpF(35, 26, valor("VALOR_SEC_CAT"), rpt::S17cpp);
    rd.ImpF(35, 29, valor("VALOR_DESPESAS"), rpt::S17cpp);
    rd.ImpF(35, 32, valor("VALOR_PEDAGIO"), rpt::S17cpp);
    rd.ImpF(35, 35, valor("VALOR_OUTROS"), rpt::S17cpp);
    rd.Imp(35, 44, valor("VALOR_TOTAL"));
    // Without a rate the three ICMS boxes stay blank instead of showing zeros. The rate itself has
    // one decimal: 12 prints as "12,0".
    if (num("ALIQUOTA") > 0) {
        rd.Imp(35, 59, valor("BASE_CALCULO"));
        rd.Imp(35, 68, Formata(num("ALIQUOTA"), 1));
        rd.Imp(35, 79, valor("VALOR_ICMS"));
    }
    rd.Imp(38, 6, txt("CIDADE_COLETA"));
    rd.Imp(38, 46, txt("CIDADE_ENTREGA"));
    // The same text that was measured when the bill was saved. The slices below hold 54 + 6 x 56 =
    // 390 characters, which is LimiteObservacao: the two must change together.
    const QString observacao = TextoObservacao(frete);
    // The first row starts two columns further in than the others, at 59 instead of 57, and so
    // takes 54 characters where they take 56.
    rd.ImpF(40, 59, observacao.mid(0, 54), rpt::S20cpp);
    // Rows 41 to 46 take the rest: i = 0 prints characters 54 to 109 and i = 5 prints 334 to 389.
    // Past the end of a short text mid returns an empty string. With row 40 these are the seven
    // rows set to closer spacing in B_PrintClick.
    for (int i = 0; i < 6; ++i)
        rd.ImpF(41 + i, 57, observacao.mid(54 + 56 * i, 56), rpt::S20cpp);
}

// Starts a new cargo manifest from the list. The selection is only tested here; the ids are not
// passed on, but the manifest window receives this form.
void TF_Fretes_CTRC::SpeedButton1Click(core::TObject* Sender)
{
    if (Selecionados().empty()) {
        ui::MessageDlg(QStringLiteral("É necessário selecionar o(s) fretes !"), ui::mtInformation, {ui::mbOK});
        if (DBGrid1->CanFocus())
            DBGrid1->SetFocus();
        core::Abort();
    }
    // The window is prepared in code and never shown by this method; only its action for a new
    // manifest is run.
    core::Owned<TF_ManifestoCarga> manifestos(core::Create<TF_ManifestoCarga>(this, this));
    manifestos->Q_Empresa->Close();
    manifestos->Q_Manifesto->Close();
    // Opened before the company is set, because the lookup finds its key among the rows of this
    // query.
    manifestos->Q_Empresa->Open();
    manifestos->DBLookupComboBox1->SetKeyValue(EmpresaEscolhida());
    manifestos->Atualiza();
    // Has to be set before B_NovoClick, so that the new manifest is created with it already in
    // force.
    manifestos->frete = true;
    manifestos->B_NovoClick(manifestos->B_Novo);
}

// Prints the manifests of the current bill. A selection is demanded, but the bill printed is the
// one under the cursor, even when several are marked.
void TF_Fretes_CTRC::SpeedButton2Click(core::TObject* Sender)
{
    if (Selecionados().empty()) {
        ui::MessageDlg(QStringLiteral("É necessário selecionar o frete !"), ui::mtInformation, {ui::mbOK});
        if (DBGrid1->CanFocus())
            DBGrid1->SetFocus();
        core::Abort();
    }
    // Selecionados has put the cursor back where the user left it, so this is still the current
    // bill.
    const QVariant id = Q_Fretes->FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value();
    const QString cidade = Q_Empresa->IsEmpty() ? QString() : Q_Empresa->FieldByName(QStringLiteral("CIDADE"))->AsString();
    RDprint->Abrir();
    // Declared outside the try because the number of pages is tested after the job has been
    // closed.
    int impressas = 0;
    try {
        impressas = ImprimeManifestoCarga(*RDprint, id, cidade);
    } catch (...) {
        // On a failure the job is discarded and the exception passed on, so the marking below is
        // not reached.
        RDprint->Descartar();
        throw;
    }
    RDprint->Fechar();
    // Marked printed only when pages went out.
    if (impressas > 0)
        MarcaManifestosImpressos(id);
}

// Narrows the list to one romaneio, on top of the company, state and period already in the SQL.
// The marker is an ordinary SQL comment until it is replaced, and FiltrarTipo rewrites only the
// ORDER BY, so the restriction lasts through later refreshes. A second call finds no marker and
// just binds the new value.
void TF_Fretes_CTRC::RestringeRomaneio(const QVariant& romaneio)
{
    SubstituiTextoSQL(*Q_Fretes, QStringLiteral("/*ROMANEIO*/"), QStringLiteral("AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    // The parameter exists only once the marker has been replaced, so the value cannot be bound
    // earlier.
    Q_Fretes->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio.toDouble());
}
