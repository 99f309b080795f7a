/*
 * Seeds an Oracle schema with one company and its CT-e, then lets tests read back what the window
 * or the tag builder made of them. SetUp stores the data shared by the CT-e; cte() then inserts a
 * complete one, and veiculo() and motorista() attach rows to it by its id. The key from chaveCTe
 * ties a stored CT-e to the local manager's answers, so both sides must derive it from the same
 * number. The seeding helpers commit their own work, while cteRow() and linhas() only look at the
 * result.
 */
#pragma once
// CT-e of the manager window's company as the server side leaves them in NORIX_FIS.CTE and its
// child tables, closed and in typing: the parties, route, values and ICMS of a road freight, each
// on the layout it names. Tests add the vehicles, drivers and documents their case needs.
#include "edoc/cte/TagsCTe.h"
#include "tests/edoc/EDocWindow.h"

namespace ctetest {

// The key of CT-e number `numero`: Paraná, 12/2026, the company's CNPJ, model 57, series 1,
// emission 1, a numeric code and its check digit.
inline QString chaveCTe(int numero)
{
    // Builds 43 digits: 26 fixed, 8 of the number, 7 fixed and 2 of the number. The last fixed
    // zero of the first part is the leading digit of the nine-digit number, which therefore starts
    // at offset 25. Padding never cuts, so a number above 99999999 would make the key too long.
    const QString base = QStringLiteral("41261212345678000195570010") + QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'))
                         + QStringLiteral("1000000") + QStringLiteral("%1").arg(numero % 100, 2, 10, QLatin1Char('0'));
    // Modulo 11 from the rightmost digit, with weights 2 to 9 repeating. Number 31 gives a sum of
    // 502, remainder 7 and check digit 11 - 7 = 4.
    int soma = 0, peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += base.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    return base + QString::number(resto < 2 ? 0 : 11 - resto);
}

class CTeWindow : public edoctest::EDocWindow {
protected:
    // The base SetUp must run first. Company 1, category 1, entity 500 and material 7001 are the
    // ids that cte() writes into its rows, so changing one here means changing it there.
    void SetUp() override
    {
        EDocWindow::SetUp();
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        exec("INSERT INTO NORIX_MAT.ESTADO (UF, NOME, FUSO_HORARIO) VALUES ('PR', 'Paraná', '-03:00')");
        exec("UPDATE NORIX_NFE.PARAMETROS SET CNPJ_RESP_TECNICO = '11222333000181', NOME_RESP_TECNICO = 'Suporte Norix', "
             "EMAIL_RESP_TECNICO = 'suporte@norix.com.br', FONE_RESP_TECNICO = '4430301000', REGIME_TRIBUTARIO = 3, "
             "VERSAO_CTE_MODAL = '3.00' WHERE CODIGO_EMPRESA = 1");
        exec("INSERT INTO NORIX_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA) "
             "VALUES (1, 'Próprio', 0)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) "
             "VALUES (500, 5000, 'Metalúrgica Santa Rita Ltda', '12.345.678/0001-90', 'J')");
        // The address the sends are expected to carry as emaildestinatario, once per CT-e.
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
             "VALUES (1, 500, 'FA', 'fiscal@santarita.com.br')");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (7001, 'Frete peso sobre a mercadoria')");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (7002, 'Pedágio')");
        session_->commit();
    }

    // Changes only the company's parameter. Each CT-e keeps the layout given to cte(), so a test
    // on 4.00 sets both.
    void versaoEmpresa(const QString& versao)
    {
        exec("UPDATE NORIX_NFE.PARAMETROS SET VERSAO_CTE_MODAL = :1 WHERE CODIGO_EMPRESA = 1", {versao});
        session_->commit();
    }

    // A closed road CT-e in typing on layout `versao`: sender and addressee in Paraná, São Paulo
    // as destination, CST 00, the sender takes the service; one component and one cargo line.
    void cte(int id, int numero, const QString& versao)
    {
        // The values agree with one another: 12% of the base 1250.75 is the ICMS of 150.09, and
        // the single component below equals the service total. The last bind, the number padded to
        // eight digits, matches the numeric code inside the key for numbers below 100.
        exec(R"(INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,
  FORMA_EMISSAO, CATEGORIA, DOCUMENTO_MANUAL, FECHADO, CHAVE_ACESSO, EMITENTE_CNPJ, EMITENTE_ID_ENTIDADE, VERSAO_MODAL,
  CCT, CFOP, NATUREZA_OPERACAO, DATA_EMISSAO, TIPO_IMPRESSAO, TIPO_AMBIENTE, TIPO_CTE, TIPO_SERVICO,
  PROCESSO_EMISSAO_CTE, PROCESSO_EMISSAO_CTE_VERSAO, MODAL, CIDADE_INI_CMUN, CIDADE_INI_XMUN, CIDADE_INI_UF,
  CIDADE_FIM_CMUN, CIDADE_FIM_XMUN, CIDADE_FIM_UF, RETIRA, FORMA_PAGAMENTO, TOMADOR_PAPEL,
  EMITENTE_RAZAO_SOCIAL, EMITENTE_INSCRICAO_ESTADUAL, EMITENTE_NOME_FANTASIA, EMITENTE_FONE, EMITENTE_LOGRADOURO,
  EMITENTE_NUMERO, EMITENTE_BAIRRO, EMITENTE_CIDADE_CODIGO_IBGE, EMITENTE_CIDADE, EMITENTE_CEP, EMITENTE_UF,
  EMITENTE_UF_CODIGO_IBGE,
  REMETENTE_ID_ENTIDADE, REMETENTE_CNPJ, REMETENTE_INSCRICAO_ESTADUAL, REMETENTE_RAZAO_SOCIAL, REMETENTE_FONE,
  REMETENTE_LOGRADOURO, REMETENTE_NUMERO, REMETENTE_BAIRRO, REMETENTE_CIDADE_CODIGO_IBGE, REMETENTE_CIDADE,
  REMETENTE_CEP, REMETENTE_UF, REMETENTE_PAIS_CODIGO_IBGE, REMETENTE_PAIS, REM_NAOCONTRIBUINTE_ICMS,
  DESTINATARIO_ID_ENTIDADE, DESTINATARIO_CNPJ, DESTINATARIO_INSCRI_ESTADUAL, DESTINATARIO_RAZAO_SOCIAL,
  DESTINATARIO_LOGRADOURO, DESTINATARIO_NUMERO, DESTINATARIO_BAIRRO, DESTINATARIO_CIDADE_COD_IBGE,
  DESTINATARIO_CIDADE, DESTINATARIO_CEP, DESTINATARIO_UF, DESTINATARIO_PAIS_CODIGO_IBGE, DESTINATARIO_PAIS,
  VALOR_TOTAL_CARGA, VALOR_PRESTACAO_SERVICO_TOTAL, VALOR_PRESTACAO_SERV_RECEBER, ICMS_CST, ICMS_BASE_CALCULO,
  ICMS_ALIQUOTA, ICMS_VALOR, PRODUTO_PREDOMINANTE, MRODO_RNTRC, OBSERVACOES_GERAIS)
VALUES (:1, 1, '57', 'CTe', '1', :2, 'D', 1, 1, 0, 1, :3, '12345678000195', 70, :4,
  :5, 5353, 'Prestação de serviço de transporte', TO_DATE('18/12/2026 14:30:00', 'DD/MM/YYYY HH24:MI:SS'), 1, 2, 0, 0,
  0, 'Norix 1.0', '01', 4115200, 'MARINGÁ', 'PR', 3550308, 'SÃO PAULO', 'SP', 1, 0, 0,
  'Norix Transportes Ltda', '9012345678', 'Norix Transportes', '4430301234', 'Avenida Brasil',
  '1500', 'Centro', 4115200, 'MARINGÁ', '87013000', 'PR', 41,
  500, '12345678000190', '9087654321', 'Metalúrgica Santa Rita Ltda', '4432325555',
  'Rua das Indústrias', '200', 'Parque Industrial', 4115200, 'MARINGÁ', '87065000', 'PR', 1058, 'BRASIL', 0,
  500, '12345678000190', 'ISENTO', 'Comercial Paulista Ltda', 'Rua Augusta', '900', 'Consolação', 3550308,
  'SÃO PAULO', '01305000', 'SP', 1058, 'BRASIL',
  15000.5, 1250.75, 1250.75, '00', 1250.75, 12, 150.09, 'Peças de metal', '12345678', 'Entregar em horário comercial')
)",
             {id, numero, ctetest::chaveCTe(numero), versao, QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'))});
        // Child rows take id * 10 as their own key, 8110 for CT-e 811, so extra rows a test adds
        // to these tables need other keys.
        exec("INSERT INTO NORIX_FIS.CTE_SERVICO_COMPONENTE (ID_CTE_SERVICO_COMPONENTE, ID_CTE, CODIGO_MATERIAL, VALOR) "
             "VALUES (:1, :2, 7001, 1250.75)",
             {id * 10, id});
        exec("INSERT INTO NORIX_FIS.CTE_CARGA (ID_CTE_CARGA, ID_CTE, UNIDADE, TIPO_MEDIDA, QUANTIDADE) "
             "VALUES (:1, :2, '01', 'PESO BRUTO', 12500.125)",
             {id * 10, id});
        exec("INSERT INTO NORIX_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO, CHAVE_ACESSO_NFE) "
             "VALUES (:1, :2, '55', '41261212345678000190550010000012341000012345')",
             {id * 10, id});
        session_->commit();
    }

    // The capacity is a QVariant so that a test can also store a null one.
    void veiculo(int id, int id_cte, const QString& placa, const QString& rodado, const QVariant& capacidade = 30000,
                 const QString& uf = QStringLiteral("PR"))
    {
        exec("INSERT INTO NORIX_FIS.CTE_VEICULO (ID_CTE_VEICULO, ID_CTE, PLACA, UF, RENAVAM, TIPO_RODADO, TIPO_CARROCERIA, "
             "CODIGO_EQUIPAMENTO, TARA, CAPACIDADE_KG, TIPO_PROPRIEDADE_VEICULO) VALUES (:1, :2, :3, :4, '1234567', :5, '02', "
             ":6, 8000, :7, 'P')",
             {id, id_cte, placa, uf, rodado, QStringLiteral("V%1").arg(id), capacidade});
        session_->commit();
    }

    void motorista(int id, int id_cte, const QString& nome, const QString& cpf)
    {
        exec("INSERT INTO NORIX_FIS.CTE_MOTORISTA (ID_CTE_MOTORISTA, ID_CTE, NOME, CPF) VALUES (:1, :2, :3, :4)",
             {id, id_cte, nome, cpf});
        session_->commit();
    }

    QVariantList cteRow(int id, const QString& colunas)
    {
        // The columns are pasted into the SQL, so expressions such as NVL2 or TO_CHAR work too. A
        // missing CT-e gives an empty list, on which value(0) is harmless but [0] is out of range.
        const QList<QVariantList> r = rows(QStringLiteral("SELECT %1 FROM NORIX_FIS.CTE WHERE ID_CTE = %2").arg(colunas).arg(id));
        return r.isEmpty() ? QVariantList() : r.first();
    }

    // The tag lines of one CT-e as the send builds them (e-mail line and stored text left out).
    QStringList linhas(int id)
    {
        // Only the id is filled in, so the CT-e must already be stored. Fresh objects on each call
        // keep lines of an earlier CT-e out of the result.
        edoc::TagsCTe tags;
        TCTe c;
        c.id_cte = id;
        tags.gerarTX2CTe(c);
        return c.CTe;
    }
};

} // namespace ctetest
