/*
 * Turns one coupon into CF-e text and takes it through sending, querying, cancelling and printing.
 * The `TSAT` constructor must succeed first: it picks the connection, reads the point of sale and
 * configures `api_`, which the later requests go through. `enviarCFESat` then runs the whole
 * chain: `GerarTX2Sat` builds the text from three queries by way of `TF_SAT::GerarTags`, the
 * answer is parsed, `ConsultarCFeSAT` writes the outcome to the coupon and `ImprimirCFE` prints
 * it. The parsed key, status, protocol and description stay in the `F...` fields, so the accessors
 * show the latest operation that set them. The coupon id doubles as the integration id, which is
 * how a later query finds what was sent.
 */
#include "edoc/pos/U_SAT.h"
#include "edoc/pos/ComumNFCe.h"
#include "edoc/pos/RetornoNFCe.h"

#include "framework/Componentes.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace edoc {

// Works one QChar at a time, so the result has as many characters as the input. An example: "Peça
// nº 5" becomes "Peca n. 5".
QString ReplaceCaracteres(const QString& value)
{
    // Built on the first call and shared by all later ones; C++ makes this initialisation
    // thread-safe, and the table is const from then on.
    static const QHash<QChar, QChar> troca = [] {
        QHash<QChar, QChar> t;
        // The letters are decoded as UTF-8, so this source has to stay saved in UTF-8; in another
        // encoding the keys would no longer match the text.
        const auto grupo = [&t](const char* letras, char por) {
            for (const QChar c : QString::fromUtf8(letras))
                t.insert(c, QLatin1Char(por));
        };
        grupo("áàâã", 'a');
        grupo("éèêë", 'e');
        grupo("íìî", 'i');
        grupo("óòôõ", 'o');
        grupo("úùûü", 'u');
        grupo("ç", 'c');
        grupo("ÁÀÂÃ", 'A');
        grupo("ÉÈÊË", 'E');
        grupo("ÍÌÎ", 'I');
        grupo("ÓÒÔÕ", 'O');
        grupo("ÚÙÛÜ", 'U');
        grupo("Ç", 'C');
        grupo("ºª", '.');
        return t;
    }();
    QString s = value;
    // `s` is a copy, so the caller's string is untouched. The second argument of `value` is the
    // fallback: a character without an entry is replaced by itself.
    for (QChar& c : s)
        c = troca.value(c, c);
    return s;
}

// The query's column order is the order of the lines, and each column alias is the tag name, so
// renaming or moving a column in the SQL changes the text sent. It reads only the current row and
// never moves the cursor; callers check for an empty result or loop over the rows themselves.
void TF_SAT::GerarTags(QStringList& arquivo, db::TDataSet* Q_Tags)
{
    for (int i = 0; i < Q_Tags->FieldCount(); ++i) {
        db::TField* f = Q_Tags->Fields(i);
        // Tested before the null check, so the marker ends the row whatever its value. Case is
        // ignored because Oracle folds unquoted aliases to upper case.
        if (f->FieldName().compare(QLatin1String("FIM"), Qt::CaseInsensitive) == 0)
            break;
        // Null and blank differ here: a column selected as NULL, such as xCpl_G04, leaves no line,
        // while one selected as ' ', such as IM_C13, is trimmed and still leaves its tag with
        // nothing after the "=".
        if (f->IsNull())
            continue;
        arquivo << f->FieldName() + u'=' + U_NORIX::JuntaLinhas(ReplaceCaracteres(f->AsString())).trimmed();
    }
}

namespace {

// The coupon's point of sale, its SAT settings and the address of who it is issued to.
const QString kPontoDeVendaSAT = QStringLiteral(R"(/*PRG# 9070*/
SELECT C.SEQUENCIAL_PDV, C.NUMERO_CUPOM, C.CHAVE_ACESSO, C.SITUACAO, C.CRIACAO_USER, C.TIPO_EMISSAO_NFCE,
       P.NFCE_IMPRESSORA, P.SAT_DELIMITADOR, D.SAT_SERIE, D.SAT_PORTA, D.SAT_IP, P.CNPJ_SOFTWARE_HOUSE, D.SAT_VERSAO,
       D.SAT_ID_MODELO_DOCUMENTO, D.SAT_SIGN_AC, P.FORMA_IMPRESSAO,
       CASE WHEN C.CPF = '00000000000' THEN 0 ELSE 1 END INFORMADO_CLIENTE,
       TRIM(NVL2(C.ID_PROPRIEDADE_RURAL, PR.ENDERECO, CL.ENDERECO)) CLI_END,
       TRIM(NVL2(C.ID_PROPRIEDADE_RURAL, PR.BAIRRO, CL.BAIRRO)) CLI_BAIRRO,
       INITCAP(TRIM((SELECT MAX(CI.NOME) FROM NORIX_PDV.CIDADE CI
                      WHERE CI.CEP = NVL2(C.ID_PROPRIEDADE_RURAL, PR.CEP, CL.CEP)))) CLI_MUNI,
       TRIM(NVL2(C.ID_PROPRIEDADE_RURAL, PR.UF, CL.UF)) CLI_UF,
       P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA, NORIX_PDV.SO_NUMERO(E.CGC) CNPJ
  FROM NORIX_PDV.CUPOM C
  JOIN NORIX_PDV.PDV D ON D.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV
  JOIN NORIX_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  JOIN NORIX_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN NORIX_PDV.CLIENTE CL ON CL.ID_CLIENTE = C.ID_CLIENTE
  LEFT JOIN NORIX_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL
 WHERE C.ID_CUPOM = :ID_CUPOM)");

const QString kCabecalhoSAT = QStringLiteral(R"(/*PRG# 9070*/
SELECT TRIM(D.SAT_VERSAO) versaoDadosEnt_A03,
       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '22222222222222' ELSE P.CNPJ_SOFTWARE_HOUSE END CNPJ_B11,
       TRIM(D.SAT_SIGN_AC) signAC_B12,
       LPAD(TO_CHAR(C.SEQUENCIAL_PDV), 3, '0') numeroCaixa_B14,
       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '11111111111111'
            ELSE LPAD(NORIX_PDV.SO_NUMERO(E.CGC), 14, '0') END CNPJ_C02,
       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '111111111111'
            ELSE NVL(NORIX_PDV.SO_NUMERO(E.INSCRICAO_ESTADUAL), ' ') END IE_C12,
       ' ' IM_C13, ' ' cRegTribISSQN_C15, 'N' indRatISSQN_C16,
       CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL THEN
              CASE WHEN LENGTH(C.CPF) = 14 AND C.CPF <> '00000000000' AND NVL(CL.UF, ' ') <> 'EX' THEN C.CPF ELSE ' ' END
            WHEN C.CPF IS NULL THEN NULL
            ELSE NORIX_PDV.SO_NUMERO(PR.CNPJ_PROPRIEDADE) END CNPJ_E02,
       CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL AND LENGTH(C.CPF) < 14 AND C.CPF <> '00000000000'
             AND NVL(CL.UF, ' ') <> 'EX' THEN C.CPF END CPF_E03,
       CL.RAZAO_SOCIAL XNOME_E04,
       CASE WHEN C.CPF <> '00000000000' THEN TRIM(NVL2(C.ID_PROPRIEDADE_RURAL, PR.ENDERECO, CL.ENDERECO)) END xLgr_G02,
       CASE WHEN C.CPF <> '00000000000' THEN NVL(TRIM(NVL2(C.ID_PROPRIEDADE_RURAL, PR.NUMERO, CL.NUMERO)), 'S/N') END nro_G03,
       NULL xCpl_G04,
       CASE WHEN C.CPF <> '00000000000' THEN TRIM(NVL2(C.ID_PROPRIEDADE_RURAL, PR.BAIRRO, CL.BAIRRO)) END xBairro_G05,
       CASE WHEN C.CPF <> '00000000000' THEN
              INITCAP(TRIM((SELECT MAX(CI.NOME) FROM NORIX_PDV.CIDADE CI
                             WHERE CI.CEP = NVL2(C.ID_PROPRIEDADE_RURAL, PR.CEP, CL.CEP)))) END xMun_G06,
       CASE WHEN C.CPF <> '00000000000' THEN TRIM(NVL2(C.ID_PROPRIEDADE_RURAL, PR.UF, CL.UF)) END UF_G07,
       NORIX_PDV.FORMAT_VALOR_NFCE(
         (SELECT CASE WHEN NVL(SUM(I.VALOR_APROXIMADO_TRIBUTOS), 0) > 0 THEN SUM(I.VALOR_APROXIMADO_TRIBUTOS)
                      ELSE NVL(SUM(I.VALOR_TOTAL_TRIBUTOS), 0) END
            FROM NORIX_PDV.CUPOM_ITEM I WHERE I.ID_CUPOM = C.ID_CUPOM), 2) vCFeLei12741_W22,
       '#FIM TAGS#' FIM
  FROM NORIX_PDV.CUPOM C
  JOIN NORIX_PDV.PDV D ON D.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV
  JOIN NORIX_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  JOIN NORIX_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN NORIX_PDV.CLIENTE CL ON CL.ID_CLIENTE = C.ID_CLIENTE
  LEFT JOIN NORIX_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL
 WHERE C.ID_CUPOM = :ID_CUPOM)");

// nItem_H02 is numbered by the same two columns that sort the result, so the items come out as 1,
// 2, 3; change both orderings together. The tax code decides which tags exist, because a CASE
// without a match yields null and so no line. PIS code '01' with a rate of 1.65 hands 0.0165 to
// the formatter for pPIS_Q09 and leaves the quantity tags out; code '03' does the reverse; code
// '04' has neither. ICMS code '060' gives CST_N07 = 60 and no pICMS_N08.
const QString kItensSAT = QStringLiteral(R"(/*PRG# 9070*/
SELECT ROW_NUMBER() OVER (ORDER BY I.SEQUENCIAL_INS, I.ID_CUPOM_ITEM) nItem_H02,
       I.CODIGO_PRODUTO cProd_I02, NULL cEAN_I03, I.DESCRICAO_PRODUTO xProd_I04,
       CASE WHEN I.NCM = '99' THEN I.NCM ELSE LPAD(REPLACE(I.NCM, '.', ''), 8, '0') END NCM_I05,
       LPAD(REPLACE(I.CEST, '.', ''), 7, '0') CEST_I05C,
       TO_CHAR(I.CODIGO_NATUREZA_OPERACAO) CFOP_I06, I.UNIDADE_MEDIDA uCom_I07,
       NORIX_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 4) qCom_I08, NORIX_PDV.FORMAT_VALOR_NFCE(I.VALOR_UNITARIO, 2) vUnCom_I09,
       'A' indRegra_I11,
       CASE WHEN NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0) <> 0
            THEN NORIX_PDV.FORMAT_VALOR_NFCE(NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0), 2) END vDesc_I12,
       CASE WHEN NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0) <> 0
            THEN NORIX_PDV.FORMAT_VALOR_NFCE(NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0), 2) END vOutro_I13,
       NORIX_PDV.FORMAT_VALOR_NFCE(CASE WHEN NVL(I.VALOR_APROXIMADO_TRIBUTOS, 0) > 0 THEN I.VALOR_APROXIMADO_TRIBUTOS
                                        ELSE NVL(I.VALOR_TOTAL_TRIBUTOS, 0) END, 2) VITEM12741_M02,
       CASE WHEN I.ICMS_CST IN ('000','010','020','030','040','041','050','051','060','070','090','100','101','102',
                                '110','120','130','140','141','150','151','160','170','190','200','201','202','210',
                                '220','230','240','241','250','251','260','270','290','500','900')
            THEN CASE WHEN I.ORIGEM = 9 THEN '0' ELSE TO_CHAR(I.ORIGEM) END END Orig_N06,
       CASE WHEN I.ICMS_CST IN ('000','010','020','030','040','041','050','051','060','070','090','100','110','120',
                                '130','140','141','150','151','160','170','190','200','210','220','230','240','241',
                                '250','251','260','270','290')
            THEN SUBSTR(I.ICMS_CST, 2, 2) END CST_N07,
       CASE WHEN I.ICMS_CST IN ('000','010','020','051','070','090','100','110','120','151','170','190','200','210',
                                '220','251','270','290','900')
            THEN NORIX_PDV.FORMAT_VALOR_NFCE(I.ICMS_ALIQUOTA, 2) END pICMS_N08,
       CASE WHEN I.ICMS_CST IN ('101','102','201','202','500','900') THEN SUBSTR(I.ICMS_CST, 2, 2) END CSOSN_N10,
       I.PIS_CST CST_Q07,
       CASE WHEN I.PIS_CST IN ('01','02') OR I.PIS_CST NOT IN ('01','02','03','04','06','07','08','09')
            THEN NORIX_PDV.FORMAT_VALOR_NFCE(I.PIS_BASE, 2) END vBC_Q08,
       CASE WHEN I.PIS_CST IN ('01','02') OR I.PIS_CST NOT IN ('01','02','03','04','06','07','08','09')
            THEN NORIX_PDV.FORMAT_VALOR_NFCE(I.PIS_ALIQUOTA / 100, 4) END pPIS_Q09,
       CASE WHEN I.PIS_CST = '03' THEN TO_CHAR(I.QUANTIDADE) END qBCProd_Q11,
       CASE WHEN I.PIS_CST = '03' THEN NORIX_PDV.FORMAT_VALOR_NFCE(I.PIS_VALOR, 2) END vAliqProd_Q12,
       I.COFINS_CST CST_S07,
       CASE WHEN I.COFINS_CST IN ('01','02') OR I.COFINS_CST NOT IN ('01','02','03','04','06','07','08','09')
            THEN NORIX_PDV.FORMAT_VALOR_NFCE(I.COFINS_BASE, 2) END vBC_S08,
       CASE WHEN I.COFINS_CST IN ('01','02') OR I.COFINS_CST NOT IN ('01','02','03','04','06','07','08','09')
            THEN NORIX_PDV.FORMAT_VALOR_NFCE(I.COFINS_ALIQUOTA / 100, 4) END pCOFINS_S09,
       CASE WHEN I.COFINS_CST = '03' THEN NORIX_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 2) END qBCProd_S11,
       CASE WHEN I.COFINS_CST = '03' THEN NORIX_PDV.FORMAT_VALOR_NFCE(I.COFINS_VALOR, 2) END vAliqProd_S12,
       NULL vDeducISSQN_U02, NULL vAliq_U04, NULL cMunFG_U06, NULL cListServ_U07, NULL cServTribMun_U08,
       NULL cNatOp_U09, NULL indIncFisc_U10, NULL infAdProd_V01,
       '#FIM TAGS#' FIM
  FROM NORIX_PDV.CUPOM_ITEM I
 WHERE I.ID_CUPOM = :ID_CUPOM
 ORDER BY I.SEQUENCIAL_INS, I.ID_CUPOM_ITEM)");

// Card receipts through the TEF (sold, not cancelled), then the typed ones, both without cash,
// then the cash with the change the customer got back.
const QString kPagamentosSAT = QStringLiteral(R"(/*PRG# 9070*/
SELECT cMP_WA03, vMP_WA04, cAdmC_WA05, FIM FROM (
SELECT 1 GRUPO, R.ID_CUPOM_RECEBIMENTO ORDEM, F.CODIGO_FORMA_PGTO_SEFAZ cMP_WA03,
       NORIX_PDV.FORMAT_VALOR_NFCE(R.VALOR, 2) vMP_WA04, NULL cAdmC_WA05, '#FIM TAGS#' FIM
  FROM NORIX_PDV.CUPOM_RECEBIMENTO R JOIN NORIX_PDV.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO
 WHERE R.ID_CUPOM = :ID_CUPOM AND R.ORIGEM = 'T' AND F.CODIGO_FORMA_PGTO_SEFAZ <> '01'
   AND EXISTS (SELECT 1 FROM NORIX_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CRT')
   AND NOT EXISTS (SELECT 1 FROM NORIX_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CNC')
UNION ALL
SELECT 2, R.ID_CUPOM_RECEBIMENTO, F.CODIGO_FORMA_PGTO_SEFAZ, NORIX_PDV.FORMAT_VALOR_NFCE(R.VALOR, 2), NULL, '#FIM TAGS#'
  FROM NORIX_PDV.CUPOM_RECEBIMENTO R JOIN NORIX_PDV.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO
 WHERE R.ID_CUPOM = :ID_CUPOM AND NVL(R.ORIGEM, 'M') = 'M' AND F.CODIGO_FORMA_PGTO_SEFAZ <> '01'
UNION ALL
SELECT 3, R.ID_CUPOM_RECEBIMENTO, F.CODIGO_FORMA_PGTO_SEFAZ,
       NORIX_PDV.FORMAT_VALOR_NFCE(R.VALOR + NVL(C.VALOR_TROCO, 0), 2), NULL, '#FIM TAGS#'
  FROM NORIX_PDV.CUPOM_RECEBIMENTO R JOIN NORIX_PDV.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO
  JOIN NORIX_PDV.CUPOM C ON C.ID_CUPOM = R.ID_CUPOM
 WHERE R.ID_CUPOM = :ID_CUPOM AND NVL(R.ORIGEM, 'M') = 'M' AND F.CODIGO_FORMA_PGTO_SEFAZ = '01'
) ORDER BY GRUPO, ORDEM)");

} // namespace

// A connection passed in wins over `tipoConexao`. Without one, tcBDE looks up the shared
// connection, while tcDBE has nothing to fall back on and ends in the exception below. The id is
// formatted with 'f' and no decimals because the default format would turn 12345678 into
// "1.23457e+07", which could not serve as an integration id.
TSAT::TSAT(double id_cupom, TTipoConexao tipoConexao, db::TDatabase* conexao)
    : dono_(new core::TComponent(nullptr)),
      conexao_(conexao ? conexao
                       : (tipoConexao == TTipoConexao::tcBDE ? db::TDatabase::FindDatabase(QStringLiteral("Data_Base"))
                                                            : nullptr)),
      FIdCupom(QString::number(id_cupom, 'f', 0))
{
    // Has to come before the first query, since `consulta` hands this pointer to each one. It also
    // covers a shared connection that was not found.
    if (!conexao_)
        throw core::Exception(QStringLiteral("Atenção! A conexão do PDV não foi informada ao Gerenciador eDoc!"));
    db::TQuery* q = consulta(QStringLiteral("Q_PontoDeVendaSAT"), kPontoDeVendaSAT);
    q->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(id_cupom);
    q->Open();
    // Gives an empty string when the coupon has no row, so an unknown coupon does not fail here
    // but at the first required setting below, with the message about the communication
    // parameters.
    const auto valor = [q](const char* nome) {
        return q->IsEmpty() ? QString() : q->FieldByName(QLatin1String(nome))->AsString().trimmed();
    };
    FIpSat = valor("SAT_IP");
    FPortaSat = valor("SAT_PORTA");
    FSerie = valor("SAT_SERIE");
    FSequencialPDV = valor("SEQUENCIAL_PDV").toDouble();
    // Read without trimming, unlike the other settings, so the answer parsers get the separator
    // exactly as stored. The check below does trim, so a delimiter made only of blanks counts as
    // missing.
    FDelimitador = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("SAT_DELIMITADOR"))->AsString();
    FNumeroCupom = valor("NUMERO_CUPOM");
    FNomeImpressora = valor("NFCE_IMPRESSORA");
    FFormaImpressao = valor("FORMA_IMPRESSAO");
    struct Exigido { const char* campo; const char* mensagem; };
    // Checked in this order and stopped at the first gap, so the user sees one message at a time.
    // The port and the address share a text because they are set on the same screen.
    for (const Exigido& e : {
             Exigido{"SAT_PORTA", "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
             Exigido{"SAT_IP", "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
             Exigido{"SAT_DELIMITADOR", "O delimitador de campo utilizado na leitura do arquivo de retorno não está "
                                        "configurado na norix_pdv.parametros campo sat_delimitador."},
             Exigido{"CNPJ_SOFTWARE_HOUSE", "O CNPJ da Software House não está parametrizado."},
             Exigido{"SAT_VERSAO", "A versão do SAT utilizado não está parametrizada."},
             Exigido{"SAT_ID_MODELO_DOCUMENTO", "O modelo de documento utilizado para o SAT não está parametrizado."},
             Exigido{"SAT_SIGN_AC", "A assinatura do SAT não está parametrizada."}})
        if (valor(e.campo).isEmpty())
            throw core::Exception(QString::fromUtf8(e.mensagem));
    // INFORMADO_CLIENTE is 0 only when the coupon's CPF is eleven zeros; otherwise the address
    // must be complete before anything is sent. The values come from the rural property when the
    // coupon has one, else from the customer. The municipality is looked up by postal code, so an
    // unregistered code shows up here as a missing municipality.
    if (valor("INFORMADO_CLIENTE") == u"1") {
        for (const Exigido& e : {
                 Exigido{"CLI_UF", "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."},
                 Exigido{"CLI_MUNI", "O município do cliente não foi informado. Por favor verifique se o município está "
                                     "informado no cadastro do cliente."},
                 Exigido{"CLI_BAIRRO", "O bairro do cliente não foi informado. Por favor verifique se o bairro está "
                                       "informado no cadastro do cliente."},
                 Exigido{"CLI_END", "O endereço do cliente não foi informado. Por favor verifique se o endereço está "
                                    "informado no cadastro do cliente."}})
            if (valor(e.campo).isEmpty())
                throw core::Exception(QString::fromUtf8(e.mensagem));
    }
    // The SAT instance takes the company's manager credentials, from the point-of-sale parameters.
    api_.configura({FIpSat, FPortaSat, q->FieldByName(QStringLiteral("EDOC_GRUPO"))->Value(),
                    q->FieldByName(QStringLiteral("EDOC_USUARIO"))->Value(),
                    q->FieldByName(QStringLiteral("EDOC_SENHA"))->Value(), FDelimitador,
                    q->FieldByName(QStringLiteral("CNPJ"))->Value()});
    // Closed only now because the credentials and the CNPJ are read from this row while `api_` is
    // being configured.
    q->Close();
}

TSAT::~TSAT() = default;

// All SQL of this class is created here, which is what keeps it on the connection chosen in the
// constructor. The query comes back unopened and without parameter values; callers bind :ID_CUPOM
// before opening or executing it.
db::TQuery* TSAT::consulta(const QString& nome, const QString& sql)
{
    db::TQuery* q = CriaQuery(dono_.get(), nome, sql);
    q->SetDatabase(conexao_);
    return q;
}

// The same base serves sending, querying, cancelling and printing. Callers append the operation
// name directly, so the closing slash is needed.
QString TSAT::enderecoBase() const
{
    return QStringLiteral("/ManagerAPIWeb/nfce/");
}

// The nesting of the text is fixed: the three opening lines, the header tags, one
// INCLUIRITEM/SALVARITEM pair per item, one INCLUIRPARTE/SALVARPARTE pair per payment, the
// optional printer and the final SALVAR. It sends nothing and leaves the coupon unchanged, so it
// can be called by itself to see the text.
QStringList TSAT::GerarTX2Sat(db::TDataSet* q_Parametros)
{
    QStringList tx2{QStringLiteral("Formato=tx2"), QStringLiteral("IdIntegracao=") + FIdCupom, QStringLiteral("INCLUIR")};
    db::TQuery* cabecalho = consulta(QStringLiteral("Q_TagsSAT"), kCabecalhoSAT);
    cabecalho->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(FIdCupom.toDouble());
    cabecalho->Open();
    if (!cabecalho->IsEmpty())
        TF_SAT::GerarTags(tx2, cabecalho);
    db::TQuery* itens = consulta(QStringLiteral("Q_TagsSATItem"), kItensSAT);
    itens->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(FIdCupom.toDouble());
    for (itens->Open(); !itens->Eof(); itens->Next()) {
        tx2 << QStringLiteral("INCLUIRITEM");
        TF_SAT::GerarTags(tx2, itens);
        tx2 << QStringLiteral("SALVARITEM");
    }
    // Cash goes out as the amount handed over: a cash receipt of 30.00 on a coupon with
    // VALOR_TROCO 20.00 is written as 50.00. Card receipts and typed ones carry their own value.
    db::TQuery* pagamentos = consulta(QStringLiteral("Q_TagsSATPagamento"), kPagamentosSAT);
    pagamentos->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(FIdCupom.toDouble());
    for (pagamentos->Open(); !pagamentos->Eof(); pagamentos->Next()) {
        tx2 << QStringLiteral("INCLUIRPARTE=PAGAMENTO");
        TF_SAT::GerarTags(tx2, pagamentos);
        tx2 << QStringLiteral("SALVARPARTE=PAGAMENTO");
    }
    // A null, closed or empty dataset reads as an empty string, so the caller may pass nullptr and
    // simply gets no printer line.
    const auto parametro = [q_Parametros](const char* nome) {
        return q_Parametros && q_Parametros->Active() && !q_Parametros->IsEmpty()
                   ? q_Parametros->FieldByName(QLatin1String(nome))->AsString().trimmed()
                   : QString();
    };
    if (parametro("FORMA_IMPRESSAO") == u"E" && !parametro("NFCE_IMPRESSORA").isEmpty())
        tx2 << QStringLiteral("Impressora=") + parametro("NFCE_IMPRESSORA");
    tx2 << QStringLiteral("SALVAR");
    // `q` is a copy of each pointer: the objects are released, but the three named variables keep
    // their old addresses and must not be used after this loop.
    for (db::TQuery* q : {cabecalho, itens, pagamentos})
        core::FreeAndNil(q);
    return tx2;
}

// The inner steps raise their own messages and the outer catch puts the send's heading in front of
// them. A TRegistroNaoEncontrado from the query therefore leaves here as a plain core::Exception;
// code that needs to tell that case apart has to call `ConsultarCFeSAT` itself.
TRetornoManager TSAT::enviarCFESat(bool vExisteCST900, TNFCe& rCFe, db::TDataSet* q_Parametros, ui::TRichEdit* mmFita)
{
    Q_UNUSED(vExisteCST900);
    Q_UNUSED(mmFita);
    try {
        rCFe.NFCe = GerarTX2Sat(q_Parametros);
        // One string serves twice: URL-encoded as the request body and unencoded as the TXT2 of
        // the coupon.
        const QString texto = rCFe.NFCe.join(QStringLiteral("\r\n"));
        const QString retorno = api_.postCorpo(enderecoBase() + QStringLiteral("envia"), Rotinas::CodificaURL(texto).toLatin1());
        // Runs after the request but before the answer is looked at, so the coupon keeps the text
        // even when the SAT refuses it. If the request itself raises, TXT2 stays as it was.
        try {
            core::Owned<db::TQuery> q(consulta(QStringLiteral("Q_TX2SAT"), QStringLiteral(
                "UPDATE NORIX_PDV.CUPOM SET TXT2 = :TXT2 WHERE ID_CUPOM = :ID_CUPOM")));
            q->ParamByName(QStringLiteral("TXT2"))->SetValue(texto);
            q->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(FIdCupom.toDouble());
            q->ExecSQL();
            // With a transaction already open the commit is left to whoever opened it, and the
            // stored text stands or falls with that transaction.
            if (!conexao_->InTransaction())
                conexao_->Commit();
        } catch (const std::exception& e) {
            throw core::Exception(QStringLiteral("Erro ao atualizar o TX2!\r") + nfce::msg(e));
        }
        if (retorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive))
            lerEnvioSAT(retorno, FDelimitador);   // raises the instance's error
        // Checked before parsing so that silence from the device gets its own message.
        if (retorno.trimmed().isEmpty())
            throw core::Exception(QStringLiteral("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"));
        const RespostaSAT envio = lerEnvioSAT(retorno, FDelimitador);
        // Copied before the status test, so after a refusal the accessors still give the status
        // and description that came back.
        FProtocolo = envio.protocolo;
        FChave = envio.chave;
        FStat = envio.status;
        FDescricao = envio.descricao;
        if (FStat != u"06000")
            throw core::Exception(QStringLiteral("Problema ao Enviar CFe ao SAT: ") + retorno);
        // The returned result comes from this query, not from the send's answer. It overwrites the
        // key, status and description, while `FProtocolo` keeps the value of the send.
        TRetornoManager r = ConsultarCFeSAT();
        // Printing comes last, with the coupon already updated. A printing failure still reaches
        // the caller as a failed send, so an exception from this method does not prove that the
        // CF-e was not issued.
        ImprimirCFE(FChave);
        return r;
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r")
                              + nfce::msg(e));
    }
}

// Finds the CF-e by the IdIntegracao that `GerarTX2Sat` wrote, so it needs no access key and also
// works on a fresh object after an interrupted send.
TRetornoManager TSAT::ConsultarCFeSAT()
{
    const QString retorno = api_.get(enderecoBase() + QStringLiteral("consultaoffline"),
                                     {{QStringLiteral("consulta"), QStringLiteral("sat")},
                                      {QStringLiteral("filtro"), QStringLiteral("idintegracao=") + FIdCupom}});
    if (retorno.trimmed().isEmpty())
        throw core::Exception(QStringLiteral("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"));
    // Recognised by its text and raised as a type of its own before parsing, so a direct caller
    // can tell a coupon that was never issued from a failed query.
    if (retorno.contains(QLatin1String("Nenhum registro foi encontrado"), Qt::CaseInsensitive))
        throw TRegistroNaoEncontrado(QStringLiteral("O Cupom Consultado não foi encontrado no SAT."));
    const RespostaSAT resposta = lerConsultaSAT(retorno, FDelimitador);
    FChave = resposta.chave;
    FStat = resposta.status;
    FDataEmissao = resposta.data;
    FHoraEmissao = resposta.hora;
    FNumeroCupomConsulta = resposta.numero;
    FDescricao = resposta.descricao;

    TRetornoManager r;
    r.id_documento = FIdCupom.toDouble();
    r.numero_documento = FNumeroCupomConsulta;
    r.chaveAcesso = FChave;
    // Translates the SAT status into the coupon's own: 06000 becomes "A" with code 100, 07000
    // becomes "C" with code 101. With any other status `situacao` stays empty and the caller gets
    // only the id, number and key.
    if (FStat == u"06000") {
        r.situacao = QStringLiteral("A");
        r.codigoRetorno = QStringLiteral("100");
        r.descricaoRetorno = QStringLiteral("Autorizado o uso da CFe pelo SAT.");
    } else if (FStat == u"07000") {
        r.situacao = QStringLiteral("C");
        r.codigoRetorno = QStringLiteral("101");
        r.descricaoRetorno = QStringLiteral("Cancelamento Homologado pelo SAT.");
    }
    if (r.situacao.isEmpty())
        return r;   // nothing the coupon could take
    try {
        const bool autorizada = r.situacao == u"A";
        // The condition on `situacao` makes a repeated query harmless: a coupon already in that
        // state matches no row. The authorisation date is added only for "A", and the nvl keeps a
        // date that is already there, so a cancelled coupon retains its original one.
        core::Owned<db::TQuery> q(consulta(QStringLiteral("Q_AtualizaCupomSAT"),
                                           QStringLiteral("UPDATE NORIX_PDV.CUPOM SET situacao = :situacao, "
                                                          "chave_Acesso = :chave_acesso, numero_documento = :numero_documento, "
                                                          "serie_nfe = :serie_nfe")
                                               + (autorizada ? QStringLiteral(", data_autorizacao = nvl(data_autorizacao, "
                                                                              "TO_DATE(:data_autorizacao, 'DD/MM/YYYY HH24:MI:SS'))")
                                                             : QString())
                                               + QStringLiteral(" WHERE situacao <> :situacao and id_cupom = :ID_CUPOM")));
        q->ParamByName(QStringLiteral("situacao"))->SetValue(r.situacao);
        q->ParamByName(QStringLiteral("chave_acesso"))->SetValue(FChave);
        q->ParamByName(QStringLiteral("numero_documento"))->SetValue(FNumeroCupomConsulta);
        q->ParamByName(QStringLiteral("serie_nfe"))->SetValue(FSerie);
        // This parameter exists only in the authorised form of the statement, hence the same
        // condition as above. Date and hour are joined by one blank to fit the TO_DATE mask; with
        // both missing, the trim leaves an empty string and not a lone blank.
        if (autorizada)
            q->ParamByName(QStringLiteral("data_autorizacao"))->SetValue((FDataEmissao + u' ' + FHoraEmissao).trimmed());
        q->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(FIdCupom.toDouble());
        q->ExecSQL();
        if (!conexao_->InTransaction())
            conexao_->Commit();
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Falha ao atualizar o cupom! ") + nfce::msg(e));
    }
    return r;
}

// A refusal is not raised: `situacao` stays empty and `descricaoRetorno` carries the status and
// reason, so callers have to test `situacao` for "C". Nothing is written to the coupon here;
// `ConsultarCFeSAT` does that once the SAT reports 07000. `FChave` is left alone, whatever key was
// passed in.
TRetornoManager TSAT::CancelarCFESAT(const QString& Chave_Acesso, const QString& justificativa)
{
    Q_UNUSED(justificativa);   // the device takes no justification
    const QString retorno = api_.postCorpo(enderecoBase() + QStringLiteral("cancela"),
                                           Rotinas::CodificaURL(QStringLiteral("chavenota=") + Chave_Acesso).toLatin1());
    const RespostaSAT cancelamento = lerCancelamentoSAT(retorno, FDelimitador);
    FProtocolo = cancelamento.protocolo;
    FStat = cancelamento.status;
    FDescricao = cancelamento.descricao;
    TRetornoManager r;
    r.id_documento = FIdCupom.toDouble();
    r.protocoloCancelamento = FProtocolo;
    if (FStat == u"07000") {
        r.situacao = QStringLiteral("C");
        r.descricaoRetorno = FDescricao;
    } else {
        r.descricaoRetorno = QStringLiteral("\r Problema ao Cancelar CFe pelo SAT. \r") + FStat + QStringLiteral(": ") + FDescricao;
    }
    return r;
}

// With "E" the manager prints by itself and its answer is returned. In any other mode it is asked
// for the address of a PDF, which is downloaded, saved and printed from this machine, and that
// address is returned.
QString TSAT::ImprimirCFE(const QString& chaveAcesso)
{
    if (FFormaImpressao == u"E") {
        net::Fields f{{QStringLiteral("ChaveNota"), chaveAcesso},
                      {QStringLiteral("Url"), QStringLiteral("0")},
                      {QStringLiteral("ModoImpressao"), QStringLiteral("impressora")}};
        // Without a configured name the field is left out altogether, not sent empty.
        if (!FNomeImpressora.isEmpty())
            f.append({QStringLiteral("Impressora"), FNomeImpressora});
        f.append({QStringLiteral("quantidade"), QStringLiteral("1")});
        return api_.get(enderecoBase() + QStringLiteral("imprime"), f);
    }
    const QString endereco = api_.get(enderecoBase() + QStringLiteral("imprime"),
                                      {{QStringLiteral("ChaveNota"), chaveAcesso},
                                       {QStringLiteral("Url"), QStringLiteral("1")},
                                       {QStringLiteral("ModoImpressao"), QStringLiteral("PDF")}});
    QString nome;
    // Keeps only ASCII letters and digits, so no separator from the key can reach the path:
    // "CFe-12/3" gives "CFe123". A key with nothing usable falls back to "cfe". Printing the same
    // key again overwrites its file.
    for (const QChar ch : chaveAcesso)
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            nome += ch;
    const QString arquivo = QDir::tempPath() + u'/' + (nome.isEmpty() ? QStringLiteral("cfe") : nome) + QStringLiteral(".pdf");
    const QByteArray pdf = api_.baixar(endereco.trimmed());
    // An error text in place of the document is stopped here, before it is saved and sent to the
    // printer.
    if (!pdf.startsWith("%PDF"))
        throw core::Exception(QStringLiteral("O SAT não devolveu um PDF do cupom ") + chaveAcesso);
    QFile f(arquivo);
    // A short write, as on a full disk, counts as a failure just like a file that cannot be
    // opened.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf) != pdf.size())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    // Closing flushes the buffered bytes; printing earlier could pick up an incomplete file.
    f.close();
    U_NORIX::ImprimeArquivo(arquivo);
    return endereco;
}

} // namespace edoc
