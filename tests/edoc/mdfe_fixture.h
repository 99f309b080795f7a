/*
 * Fills the database with three manifests in typing and gives tests the means to open the manager
 * window on some of them and read the result. On top of the base window fixture, SetUp stores the
 * shared records, creates each header row with mdfe(), hangs child rows on it by manifest id,
 * counts the documents and commits. A test then names its manifests with listaMDFe, which rewrites
 * key list 16, and calls abreMDFe afterwards, which runs the test's callback on the opened window.
 * The smaller insert helpers do not commit, so whoever calls them must.
 */
#pragma once
// Manifests (MDF-e) of the manager window's company, one of each shape, prepared as the server
// side leaves them in NORIX_FIS.MDFE and its child tables: 701 with a CIOT, trailers, a third
// party's truck, NF-e, a CT-e and paper notes unloaded in two cities, insurance and payment in
// instalments; 702 with a toll voucher and a paper CT; 703 with a contracting party and payment
// in cash by PIX. Each carries one load (301, 302, 303) whose invoices the send checks.
#include "tests/edoc/EDocWindow.h"

namespace mdfetest {

// The key of manifest number `numero`: Paraná, 12/2026, the company's CNPJ, model 58, series 1,
// emission 1, a numeric code and its check digit.
inline QString chaveMDFe(int numero)
{
    // Gives 43 digits: 26 fixed ones, the number padded to 8, 7 more fixed ones and the last two
    // digits of the number. The 26th fixed digit is a zero that widens the number to the nine
    // places of the key. A number above 99999999 would not be cut by the padding and would make
    // the key too long.
    const QString base = QStringLiteral("41261212345678000195580010") + QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'))
                         + QStringLiteral("1000000") + QStringLiteral("%1").arg(numero % 100, 2, 10, QLatin1Char('0'));
    // Modulo 11 from the right, with weights running 2 to 9 and starting over. For number 43 the
    // sum is 526, the remainder 9 and the digit 11 - 9 = 2; numbers 41 and 42 end in 1 and 7.
    int soma = 0, peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += base.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    return base + QString::number(resto < 2 ? 0 : 11 - resto);
}

// A whole 44-digit key written out, with model 55 where chaveMDFe puts 58. Note 9002 below is
// stored under it.
const QString kChaveNFeContingencia = QStringLiteral("41261212345678000195550010000005021500010023");

// Base for tests of the manifest window. Derived classes that override SetUp must call this one
// before touching manifests 701 to 703.
class MDFeWindow : public edoctest::EDocWindow {
protected:
    void SetUp() override
    {
        EDocWindow::SetUp();
        // Selects company 1 in the database package; the manifests, loads and CT-e inserted below
        // all carry that same company code.
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        exec("UPDATE NORIX_NFE.PARAMETROS SET CNPJ_RESP_TECNICO = '11222333000181', NOME_RESP_TECNICO = 'Suporte Norix', "
             "EMAIL_RESP_TECNICO = 'suporte@norix.com.br', FONE_RESP_TECNICO = '4430301000' WHERE CODIGO_EMPRESA = 1");
        // 10 and 20 are the ids that documents use as unloading city, while CODIGO_IBGE is the
        // public code. Loading places below store the public code directly, so the two must not be
        // mixed up.
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (10, 'MARINGÁ', 'PR', 4115200)");
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (20, 'SÃO PAULO', 'SP', 3550308)");
        exec("INSERT INTO NORIX_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (5, '7318.16.00')");
        // Entity 80 is a company and 81 an individual, both stored with punctuation in CPF_CNPJ;
        // the manifest tables below hold the same numbers as bare digits.
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) "
             "VALUES (80, 800, 'Transportes Rápidos Ltda', '98.765.432/0001-10', 'J')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) "
             "VALUES (81, 810, 'João da Silva', '123.456.789-09', 'F')");
        // An FS-DA note and a CT-e the manifests carry.
        nota(9002, "A", 5, kChaveNFeContingencia);
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET VALOR_TOTAL = 1500.75, VALOR_ICMS = 180.09, DATA_EMISSAO = "
             "TO_DATE('15/12/2026', 'DD/MM/YYYY') WHERE ID_NOTA_FISCAL = 9002");
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, SERIE, NUMERO_DOCUMENTO, SITUACAO, CHAVE_ACESSO) "
             "VALUES (601, 1, '57', '1', 31, 'A', '41261212345678000195570010000000311000000319')");

        // The headers come before everything that follows: the UPDATE below needs the row of 701
        // to exist, and the child rows refer to these ids.
        mdfe(701, 41, 301);
        mdfe(702, 42, 302);
        mdfe(703, 43, 303);
        // 701: a third party's truck, two trailers, a CIOT (the contracting party stays out).
        exec("UPDATE NORIX_FIS.MDFE SET VEICULO1_OUTRO_PROPRIETARIO = 1, VEICULO1_PROPRIETARIO_TIPO = 'J', "
             "VEICULO1_PROPRIETARIO_DOC = '98765432000110', VEICULO1_PROPRIETARIO_RNTRC = '4455', "
             "VEICULO1_PROPRIETARIO_NOME = 'Transportes Rápidos Ltda', VEICULO1_PROPRIETARIO_IE = '9012345678', "
             "VEICULO1_PROPRIETARIO_UF = 'PR', "
             "VEICULO2_CODIGO = 'R1', VEICULO2_PLACA = 'BCD2E34', VEICULO2_TARA = 7000, VEICULO2_CAPACIDADE_KG = 30000, "
             "VEICULO2_CAPACIDADE_M3 = 90, VEICULO2_TIPO_CARROCERIA = '02', VEICULO2_UF = 'PR', "
             "VEICULO2_OUTRO_PROPRIETARIO = 1, VEICULO2_PROPRIETARIO_TIPO = 'F', VEICULO2_PROPRIETARIO_DOC = '12345678909', "
             "VEICULO2_PROPRIETARIO_RNTRC = '7788', VEICULO2_PROPRIETARIO_NOME = 'João da Silva', "
             "VEICULO2_PROPRIETARIO_IE = 'ISENTO', VEICULO2_PROPRIETARIO_UF = 'PR', "
             "VEICULO4_CODIGO = 'R3', VEICULO4_PLACA = 'CDE3F45', VEICULO4_TARA = 6500, VEICULO4_CAPACIDADE_KG = 28000, "
             "VEICULO4_CAPACIDADE_M3 = 80, VEICULO4_TIPO_CARROCERIA = '03', VEICULO4_UF = 'SC', "
             "VEICULO4_OUTRO_PROPRIETARIO = 0 WHERE ID_MDFE = 701");
        exec("INSERT INTO NORIX_FIS.MDFE_CIOT (ID_MDFE_CIOT, ID_MDFE, REGISTRO_CIOT, CNPJ_RESPONSAVEL_CIOT) "
             "VALUES (1, 701, '123456789', '98765432000110')");
        // This second CIOT has no responsible party, so the column is NULL, beside the first one
        // that has it.
        exec("INSERT INTO NORIX_FIS.MDFE_CIOT (ID_MDFE_CIOT, ID_MDFE, REGISTRO_CIOT) VALUES (2, 701, '5555')");
        // Stored although 701 has a CIOT: the row is there to show that the contracting party is
        // left out in that case. The same holds for the toll voucher of 702.
        exec("INSERT INTO NORIX_FIS.MDFE_CONTRATANTE (ID_MDFE_CONTRATANTE, ID_MDFE, CNPJ, NOME) "
             "VALUES (1, 701, '12345678000190', 'Metalúrgica Santa Rita Ltda')");
        // Documents 1 to 3 unload in city 10 and document 4 in city 20, so that grouping by city
        // has two groups, the first mixing two NF-e with a CT-e.
        documento(1, 701, 3, 10, 9001);
        documento(2, 701, 3, 10, 9002);
        exec("INSERT INTO NORIX_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, MUNICIPIO_DESCARREGAMENTO_ID, "
             "ID_CTE) VALUES (3, 701, 1, 10, 601)");
        // A paper note has no record to point to, so its issuer, series, number, date and value
        // are kept in the document row itself.
        exec("INSERT INTO NORIX_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, MUNICIPIO_DESCARREGAMENTO_ID, "
             "CNPJ, SERIE, NUMERO, DATA_EMISSAO, VALOR, EMITENTE_PIN_SUFRAMA) VALUES (4, 701, 4, 20, '12345678000190', '2', "
             "8812, TO_DATE('14/12/2026', 'DD/MM/YYYY'), 2300.5, '123456789')");
        exec("INSERT INTO NORIX_FIS.MDFE_LOCAL_CARREGAMENTO (ID_MDFE_LOCAL_CARREGAMENTO, ID_MDFE, MUNICIPIO_CODIGO, "
             "MUNICIPIO_NOME) VALUES (1, 701, 4115200, 'MARINGÁ')");
        // The same city as row 1 on purpose of the data: two loading rows with one municipality
        // code.
        exec("INSERT INTO NORIX_FIS.MDFE_LOCAL_CARREGAMENTO (ID_MDFE_LOCAL_CARREGAMENTO, ID_MDFE, MUNICIPIO_CODIGO, "
             "MUNICIPIO_NOME) VALUES (2, 701, 4115200, 'MARINGÁ')");
        // Id 2 is inserted before id 1, so the order of insertion differs from the order of the
        // ids; the route reads PR, SP when sorted by id.
        exec("INSERT INTO NORIX_FIS.MDFE_UF_PERCURSO (ID_MDFE_UF_PERCURSO, ID_MDFE, UF) VALUES (2, 701, 'SP')");
        exec("INSERT INTO NORIX_FIS.MDFE_UF_PERCURSO (ID_MDFE_UF_PERCURSO, ID_MDFE, UF) VALUES (1, 701, 'PR')");
        exec("INSERT INTO NORIX_FIS.MDFE_LACRE (ID_MDFE_LACRE, ID_MDFE, NUMERO_LACRE) VALUES (1, 701, 'LC-0099')");
        exec("INSERT INTO NORIX_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF) "
             "VALUES (900, 701, 81, 'João da Silva', '12345678909')");
        exec("INSERT INTO NORIX_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL_SEGURO, CNPJ_RESPONSAVEL, "
             "NOME_SEGURADORA, CNPJ_SEGURADORA, NUMERO_APOLICE) VALUES (1, 701, 4, '12345678000195', 'Seguradora Sul', "
             "'33444555000166', 'AP-2026-01')");
        exec("INSERT INTO NORIX_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO) "
             "VALUES (1, 1, 'AV-001')");
        // Two blanks are not NULL in Oracle, unlike an empty string, so this row passes an IS NOT
        // NULL test and shows as blank only when trimmed.
        exec("INSERT INTO NORIX_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO) "
             "VALUES (2, 1, '  ')");
        // The amounts agree: the advance of 1000 plus two instalments of 1750 make the contract
        // value of 4500. Change one and the others must follow.
        exec("INSERT INTO NORIX_FIS.MDFE_PAGAMENTO_FRETE (ID_MDFE_PAGAMENTO_FRETE, ID_MDFE, ID_ENTIDADE_RESPONSAVEL, "
             "VALOR_CONTRATO, TRANSPORTE_ALTO_DESEMPENHO, TIPO_PAGAMENTO, CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, "
             "VALOR_ADIANTAMENTO, PERMITE_ANTECIPAR_ADIANTAMENTO) VALUES (1, 701, 80, 4500, 1, 1, 1, '1234', '5', 1000, 1)");
        exec("INSERT INTO NORIX_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_COMPONENTES_PAG_FRETE, ID_MDFE_PAGAMENTO_FRETE, "
             "TIPO_COMPONENTE, VALOR, DESCRICAO) VALUES (1, 1, 1, 250.4, 'Pedágio da rota')");
        // A component type that its own description calls unknown, next to the ordinary type 1.
        exec("INSERT INTO NORIX_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_COMPONENTES_PAG_FRETE, ID_MDFE_PAGAMENTO_FRETE, "
             "TIPO_COMPONENTE, VALOR, DESCRICAO) VALUES (2, 1, 7, 10, 'Tipo desconhecido')");
        exec("INSERT INTO NORIX_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_PRAZO, ID_MDFE_PAGAMENTO_FRETE, "
             "DATA_VENCIMENTO, VALOR_CONTRATO) VALUES (1, 1, TO_DATE('15/02/2027', 'DD/MM/YYYY'), 1750)");
        // Due in January while instalment 1 is due in February, so sorting by id and sorting by
        // due date give opposite orders.
        exec("INSERT INTO NORIX_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_PRAZO, ID_MDFE_PAGAMENTO_FRETE, "
             "DATA_VENCIMENTO, VALOR_CONTRATO) VALUES (2, 1, TO_DATE('15/01/2027', 'DD/MM/YYYY'), 1750)");

        // 702: a toll voucher (the contracting party stays out), a paper CT.
        exec("INSERT INTO NORIX_FIS.MDFE_VALE_PEDAGIO (ID_MDFE_VALE_PEDAGIO, ID_MDFE, CNPJ_FORNECEDOR, CNPJ_PAGADOR, "
             "NUMERO_COMPRA, VALOR, TIPO, COMBINACAO_VEICULAR) VALUES (1, 702, '11111111000111', '12345678000195', "
             "'VP-77', 89.9, '01', 5)");
        // Unlike the first voucher this one names no payer, and it has another type and vehicle
        // combination.
        exec("INSERT INTO NORIX_FIS.MDFE_VALE_PEDAGIO (ID_MDFE_VALE_PEDAGIO, ID_MDFE, CNPJ_FORNECEDOR, NUMERO_COMPRA, "
             "VALOR, TIPO, COMBINACAO_VEICULAR) VALUES (2, 702, '11111111000111', 'VP-78', 12, '02', 7)");
        exec("INSERT INTO NORIX_FIS.MDFE_CONTRATANTE (ID_MDFE_CONTRATANTE, ID_MDFE, CNPJ, NOME) "
             "VALUES (2, 702, '12345678000190', 'Metalúrgica Santa Rita Ltda')");
        // A paper CT, kind 2, with no issuer CNPJ, unlike the paper note of 701.
        exec("INSERT INTO NORIX_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, MUNICIPIO_DESCARREGAMENTO_ID, "
             "SERIE, NUMERO, DATA_EMISSAO, VALOR) VALUES (5, 702, 2, 20, '3', 120, TO_DATE('13/12/2026', 'DD/MM/YYYY'), 990)");

        // 703: a contracting party with its contract, payment in cash by PIX.
        exec("INSERT INTO NORIX_FIS.MDFE_CONTRATANTE (ID_MDFE_CONTRATANTE, ID_MDFE, CPF, NOME, NUMERO_CONTRATO, "
             "VALOR_GLOBAL_CONTRATO) VALUES (3, 703, '12345678909', 'João da Silva', 'CT-2026/9', 15000)");
        // Payment type 0 with a NULL contract value and no instalments, against type 1 with both
        // in 701. The advance and the PIX key are filled in.
        exec("INSERT INTO NORIX_FIS.MDFE_PAGAMENTO_FRETE (ID_MDFE_PAGAMENTO_FRETE, ID_MDFE, ID_ENTIDADE_RESPONSAVEL, "
             "VALOR_CONTRATO, TIPO_PAGAMENTO, CHAVE_PIX, CODIGO_BANCO, AGENCIA, VALOR_ADIANTAMENTO) "
             "VALUES (2, 703, 81, NULL, 0, 'joao@pix.com.br', 341, '0001', 100)");
        // Note 9001 is also document 1 of 701, so a search for documents by note alone finds two
        // manifests.
        documento(6, 703, 3, 10, 9001);
        // Runs after the last document is inserted, since the totals are stored numbers that do
        // not follow later inserts.
        contaDocumentos();
        session_->commit();
    }

    // The documents of each manifest counted by kind, as the server side leaves them.
    void contaDocumentos()
    {
        // Recounts every manifest, with kinds 1 to 4 being CT-e, paper CT, NF-e and paper note.
        // For 701 this gives 1, 0, 2 and 1. COUNT yields 0, not NULL, for a kind with no
        // documents. A test that adds documents has to call this again.
        exec("UPDATE NORIX_FIS.MDFE M SET "
             "TOTAL_QUANTIDADE_CTE = (SELECT COUNT(*) FROM NORIX_FIS.MDFE_DOCUMENTO D WHERE D.ID_MDFE = M.ID_MDFE "
             "AND D.MODELO_TIPO = 1), "
             "TOTAL_QUANTIDADE_CT = (SELECT COUNT(*) FROM NORIX_FIS.MDFE_DOCUMENTO D WHERE D.ID_MDFE = M.ID_MDFE "
             "AND D.MODELO_TIPO = 2), "
             "TOTAL_QUANTIDADE_NFE = (SELECT COUNT(*) FROM NORIX_FIS.MDFE_DOCUMENTO D WHERE D.ID_MDFE = M.ID_MDFE "
             "AND D.MODELO_TIPO = 3), "
             "TOTAL_QUANTIDADE_NF = (SELECT COUNT(*) FROM NORIX_FIS.MDFE_DOCUMENTO D WHERE D.ID_MDFE = M.ID_MDFE "
             "AND D.MODELO_TIPO = 4)");
    }

    // A manifest of the company ready for sending ('D'), with its issuer, route, cargo and truck.
    void mdfe(int id, int numero, int romaneio, const QString& situacao = QStringLiteral("D"))
    {
        // The load is created here, so each call needs a romaneio number not yet used.
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (:1, 1)", {romaneio});
        // The six binds follow the order of the list at the end: id, number, situation, key, load
        // and check digit. The digit is taken from the last place of the same key, so CHAVE_ACESSO
        // and CHAVE_ACESSO_DIGITO cannot disagree. Everything else is the same for each manifest,
        // and tests rely on some of it, such as the text 'Carga paletizada'.
        exec(R"(INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE,
  SITUACAO_FECHAMENTO, FORMA_EMISSAO, TIPO_EMITENTE, MODELO_CODIGO_DOCUMENTO, CHAVE_ACESSO, EMITENTE_CNPJ,
  SEQUENCIAL_ROMANEIO, DATA_EMISSAO, TOTAL_VALOR_MERCADORIA_TRANSP, TIPO_AMBIENTE, TIPO_TRANSPORTADOR,
  CHAVE_ACESSO_DIGITO, MODALIDADE_TRANSPORTE, PROCESSO_EMISSAO, PROCESSO_EMISSAO_VERSAO, UF_CARREGAMENTO_INICIAL,
  UF_DESCARREGAMENTO_FINAL, EMITENTE_UF_CODIGO_IBGE, EMITENTE_INSCRICAO_ESTADUAL, EMITENTE_RAZAO_SOCIAL,
  EMITENTE_NOME_FANTASIA, EMITENTE_ENDERECO, EMITENTE_ENDERECO_NUMERO, EMITENTE_BAIRRO, EMITENTE_MUNICIPIO_CODIGO,
  EMITENTE_MUNICIPIO_NOME, EMITENTE_CEP, EMITENTE_UF, EMITENTE_FONE, EMITENTE_EMAIL, TOTAL_UNIDADE_MEDIDA_CARGA,
  TOTAL_PESO_BRUTO_CARGA, INFORMACAO_COMPLEMENTAR, TIPO_CARGA, PRODUTO_PREDOMINANTE, ID_CLASSIFICACAO_FISCAL,
  CEP_INICIAL, CEP_FINAL, RNTRC, VEICULO1_CODIGO, VEICULO1_PLACA, VEICULO1_TARA, VEICULO1_CAPACIDADE_KG,
  VEICULO1_CAPACIDADE_M3, VEICULO1_TIPO_RODADO, VEICULO1_TIPO_CARROCERIA, VEICULO1_UF, VEICULO1_OUTRO_PROPRIETARIO)
VALUES (:1, 1, :2, '1', :3, 'F', 1, 2, '58', :4, '12345678000195', :5,
  TO_DATE('15/12/2026 14:30:00', 'DD/MM/YYYY HH24:MI:SS'), 43210.5, 2, 'ETC', :6, 1, 0, 'NORIX 2.1', 'PR', 'SP',
  41, '9012345678', 'Norix Demonstração Ltda', 'Norix', 'Av. Brasil', '100', 'Centro', 4115200, 'MARINGÁ',
  '87013-000', 'PR', '4432221111', 'fiscal@norix.com.br', '01', 12500.5, 'Carga paletizada', 5,
  'Parafusos e arruelas', 5, '87013-000', '01001-000', '1234567', 'T1', 'ABC1D23', 9500, 18000, 60, '03', '02', 'PR',
  0))",
             {id, numero, situacao, chaveMDFe(numero), romaneio, chaveMDFe(numero).right(1).toInt()});
    }

    // A document of the system (an NF-e by its id) carried by a manifest, unloaded in `cidade`.
    void documento(int id, int mdfe, int tipo, int cidade, int nota)
    {
        // Sets just the link to the note; series, number, date and value stay NULL. Documents
        // linked to a CT-e or on paper need their own INSERT, as in SetUp.
        exec("INSERT INTO NORIX_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, MUNICIPIO_DESCARREGAMENTO_ID, "
             "ID_NOTA_FISCAL) VALUES (:1, :2, :3, :4, :5)",
             {id, mdfe, tipo, cidade, nota});
    }

    // The notes in force for the company's manifests in homologation: all or none.
    void notasTecnicas(bool vigentes)
    {
        // Clearing first makes the call repeatable: true twice does not double the rows, and false
        // leaves none for model 58 while other models are untouched.
        exec("DELETE FROM NORIX_PDV.NOTA_TECNICA WHERE MODELO_DOCUMENTO = '58'");
        if (vigentes)
            for (const auto& [codigo, versao] : std::initializer_list<std::pair<const char*, double>>{
                     {"2021.001", 1.01}, {"2021.002", 1.02}, {"2022.001", 1}})
                exec("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA) "
                     "VALUES (:1, :2, '58', 'H', TO_DATE('01/06/2022', 'DD/MM/YYYY'))",
                     {QString::fromUtf8(codigo), versao});
        session_->commit();
    }

    // The manifests the window opens on (key list 16), as the caller leaves them.
    void listaMDFe(const QList<int>& ids)
    {
        // Replaces the list instead of adding to it, so one test can open the window several times
        // on different manifests. An empty list leaves no keys at all.
        exec("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 16");
        for (int id : ids)
            exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, :1)", {id});
        // Ends the test's own transaction, so that a later check of inTransaction() tells what the
        // window left open.
        session_->commit();
    }

    // Opens the manager on the manifests of key list 16; `acao` acts as the user while it is shown.
    void abreMDFe(const std::function<void(TF_eDoc&)>& acao)
    {
        // The first function puts the window in manifest mode, the second is the test's. Expected
        // messages and dialogs must be set up before this call, because the test's clicks happen
        // within it.
        abreCom([](TF_eDoc& e) { e.gerenciarMDFe(); }, acao);
    }

    // The column text is spliced into the SQL, as names cannot be bound, so pass literal column
    // lists. Values come back in the order of the columns; an unknown id gives an empty list, not
    // an error.
    QVariantList mdfeRow(int id, const QString& colunas)
    {
        return rows("SELECT " + colunas + " FROM NORIX_FIS.MDFE WHERE ID_MDFE = " + QString::number(id)).value(0);
    }
};

} // namespace mdfetest
