/*
 * Seeds a database, through an open session, with the rows the coupon tests start from. empresa
 * writes the company, its settings and the lookup rows; vendas then writes the sales through
 * cupom, item and recebimento. The sales refer to the lookup rows by fixed ids, such as payment
 * form 1 or operation 5405, so empresa belongs before vendas. Everything goes through exec, and
 * none of these functions calls commit itself.
 */
#pragma once
// Coupons of the point of sale for the NFC-e tag document: a shop in Maringá (company 1) issuing
// NFC-e 4.00 in production, and three sales: a consumer who did not identify, paid in cash with
// change; a customer with CPF paid by a Visa card through the TEF and by a typed-in debit; a farm
// with its own CNPJ under a marketplace category, with a CST 900 item.
#include "tests/support/Database.h"

namespace nfce_fixture {

// Each key repeats its coupon's data in the public 44-digit layout. In this one, 41 is the state,
// 2612 the year and month, then come the company's CNPJ 12345678000195, model 65, series 001,
// number 000007001, emission type 1, the code 00007001 and a check digit. A change to the date,
// series or number in the coupon row has to be matched here.
inline const QString kChaveConsumidor = QStringLiteral("41261212345678000195650010000070011000070014");
inline const QString kChaveCliente = QStringLiteral("41261212345678000195650010000070021000070025");
inline const QString kChaveFazenda = QStringLiteral("41261212345678000195650010000070031000070036");

// Runs a statement for its effect and drops the rows that rowsOf returns.
inline void exec(server::Session& s, const QString& sql, const QVariantList& binds = {})
{
    support::rowsOf(s, sql, binds);
}

inline void empresa(server::Session& s)
{
    // The CNPJ is stored with its mask, the street and city with blanks around them and the number
    // as null, so whatever reads this row meets raw values. The city in CIDADE has no such blanks
    // and equals this one only after trimming.
    exec(s, "INSERT INTO NORIX_PDV.EMPRESA (CODIGO_EMPRESA, CGC, RAZAO_SOCIAL, NOME_FANTASIA, ENDERECO, NUMERO, BAIRRO, "
            "CEP, CIDADE, UF, TELEFONE, INSCRICAO_ESTADUAL, REGIME_TRIBUTARIO) VALUES (1, '12.345.678/0001-95', "
            "'Norix Demonstração Ltda', 'Norix', ' Av. Brasil ', NULL, 'Centro', '87013-000', ' MARINGÁ ', 'PR', "
            "'(44) 3222-1111', '90.123.456-78', 3)");
    exec(s, "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, TIPO_PESSOA) "
            "VALUES (1, 'Norix Demonstração Ltda', '12.345.678/0001-95', 'J')");
    exec(s, "INSERT INTO NORIX_PDV.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFCE, VERSAO_XML_NFCE, VERSAO_XML, "
            "FORMA_IMPRESSAO, NFCE_IMPRESSORA, CNPJ_RESP_TECNICO, NOME_RESP_TECNICO, EMAIL_RESP_TECNICO, "
            "FONE_RESP_TECNICO) VALUES (1, 1, '4.00', '4.00', 'E', NULL, '11222333000181', 'Suporte Norix', "
            "'suporte@norix.com.br', '4430301000')");
    exec(s, "INSERT INTO NORIX_PDV.CIDADE (ID_CIDADE, NOME, UF, CEP, CODIGO_MUNICIPIO_IBGE) "
            "VALUES (1, 'MARINGÁ', 'PR', '87013-000', '4115200')");
    // Shares its CEP, 87300-000, with the farm that vendas writes.
    exec(s, "INSERT INTO NORIX_PDV.CIDADE (ID_CIDADE, NOME, UF, CEP, CODIGO_MUNICIPIO_IBGE) "
            "VALUES (2, 'CAMPO MOURÃO', 'PR', '87300-000', '4104303')");
    exec(s, "INSERT INTO NORIX_PDV.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (65, '65')");
    exec(s, "INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, DESCRICAO, NOME) "
            "VALUES (5102, 'Venda de mercadoria adquirida', 'VENDA DE MERCADORIA')");
    exec(s, "INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, DESCRICAO, NOME) "
            "VALUES (5405, 'Venda com ST', 'VENDA COM SUBSTITUICAO TRIBUTARIA')");
    exec(s, "INSERT INTO NORIX_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, "
            "DESC_MEIO_PAGAMENTO_SEFAZ) VALUES (1, 'Dinheiro', '01', 'Dinheiro')");
    exec(s, "INSERT INTO NORIX_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, "
            "DESC_MEIO_PAGAMENTO_SEFAZ) VALUES (2, 'Cartão de crédito', '03', 'Cartão de Crédito')");
    exec(s, "INSERT INTO NORIX_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, "
            "DESC_MEIO_PAGAMENTO_SEFAZ) VALUES (3, 'Cartão de débito', '04', 'Cartão de Débito')");
    // None of the sales in vendas is paid with form 4; it is there for a test to switch a receipt
    // to.
    exec(s, "INSERT INTO NORIX_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, "
            "DESC_MEIO_PAGAMENTO_SEFAZ) VALUES (4, 'PIX', '17', 'Pagamento Instantâneo')");
    // Reached from a TEF receipt in two steps: the receipt holds card operator 1, and the operator
    // row holds entity 880, which carries the CNPJ.
    exec(s, "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF) VALUES (880, 'Cielo S.A.', "
            "'01.027.058/0001-91', 'SP')");
    exec(s, "INSERT INTO NORIX_PDV.OPERADORA_CARTAO (ID_OPERADORA_CARTAO, DESCRICAO, REDE_CARTAO, ID_ENTIDADE) "
            "VALUES (1, 'Visa Crédito', 'CIELO', 880)");
}

// Writes a coupon in typing ('D') with emission type 1. Arguments left out are bound as null, so a
// plain sale has no customer, farm, category, change or e-mail.
inline void cupom(server::Session& s, int id, int numero, const QString& chave, const QVariant& cpf,
                  const QVariant& cliente = {}, const QVariant& fazenda = {}, const QVariant& categoria = {},
                  const QVariant& troco = {}, const QVariant& email = {})
{
    // Placeholders are matched by number, not by position: :3 fills both the coupon and the
    // document number from a single bind.
    exec(s, "INSERT INTO NORIX_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, ID_MODELO_DOCUMENTO_EFD, TIPO_CUPOM, "
            "SITUACAO, CHAVE_ACESSO, SENHA_CHAVE_ACESSO, NUMERO_CUPOM, SERIE, SERIE_NFE, NUMERO_DOCUMENTO, "
            "DATA_EMISSAO, TIPO_EMISSAO_NFCE, CPF, ID_CLIENTE, ID_PROPRIEDADE_RURAL, SEQUENCIAL_CATEGORIA_PEDIDO, "
            "VALOR_TROCO, EMAIL, OBSERVACOES) VALUES (:1, 1, 1, 65, 'NFCE', 'D', :2, '00007001', :3, '1', '2', :3, "
            "TO_DATE('2026-12-15 14:30:00', 'YYYY-MM-DD HH24:MI:SS'), 1, :4, :5, :6, :7, :8, :9, "
            "'Volte sempre.\nTroca em 7 dias.')",
         {id, chave, numero, cpf, cliente, fazenda, categoria, troco, email});
}

// Filled by brace lists in declaration order, so a field added or moved shifts the values in
// vendas. The ICMS figures are stored as given, not calculated; the two defaulted fields stay last
// so that a list can omit them.
struct Item {
    int id, seq;
    const char* codigo;
    const char* descricao;
    const char* cst;
    double quantidade, unitario, icmsBase, icmsAliquota, icmsValor;
    int natureza = 5102;
    double desconto = 0;
};

inline void item(server::Session& s, int idCupom, const Item& i)
{
    // PIS, COFINS and the approximate taxes are taken on this gross value, before the discount.
    // For 1 x 25.90 with 1.90 off, PIS is 25.90 x 0.0165 = 0.43 and COFINS 25.90 x 0.076 = 1.97.
    const double bruto = i.quantidade * i.unitario;
    exec(s, "INSERT INTO NORIX_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, CODIGO_PRODUTO, "
            "DESCRICAO_PRODUTO, CODIGO_BARRA, NCM, CEST, CODIGO_NATUREZA_OPERACAO, UNIDADE_MEDIDA, QUANTIDADE, "
            "VALOR_UNITARIO, VALOR_BRUTO, VALOR_DESCONTO, ORIGEM, ICMS_CST, ICMS_MODALIDADE, ICMS_BASE, ICMS_ALIQUOTA, "
            "ICMS_VALOR, IPI_VALOR, PIS_CST, PIS_BASE, PIS_ALIQUOTA, PIS_VALOR, COFINS_CST, COFINS_BASE, "
            "COFINS_ALIQUOTA, COFINS_VALOR, VALOR_APROXIMADO_TRIBUTOS, VALOR_TOTAL_TRIBUTOS) VALUES (:1, :2, :3, :4, "
            ":5, '7891234567895', '2202.10.00', '03.007.00', :6, 'UN', :7, :8, :9, :10, 9, :11, 3, :12, :13, :14, "
            "0, '01', :9, 1.65, ROUND(:9 * 0.0165, 2), '01', :9, 7.6, ROUND(:9 * 0.076, 2), ROUND(:9 * 0.31, 2), "
            "ROUND(:9 * 0.28, 2))",
         {i.id, idCupom, i.seq, i.codigo, i.descricao, i.natureza, i.quantidade, i.unitario, bruto, i.desconto, i.cst,
          i.icmsBase, i.icmsAliquota, i.icmsValor});
}

// With tef false the operator, network, card name and authorisation stay null, which is how a
// typed-in card differs from one paid through the TEF.
inline void recebimento(server::Session& s, int id, int idCupom, int forma, double valor, const QString& origem,
                        bool tef = false)
{
    exec(s, "INSERT INTO NORIX_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, VALOR, ORIGEM, "
            "ID_OPERADORA_CARTAO, REDE_CARTAO, NOME_ADM_CARTAO, PROTOCOLO_AUTORIZACAO) VALUES (:1, :2, :3, :4, :5, "
            ":6, :7, :8, :9)",
         {id, idCupom, forma, valor, origem, tef ? QVariant(1) : QVariant(), tef ? QVariant("CIELO") : QVariant(),
          tef ? QVariant("VISA") : QVariant(), tef ? QVariant("123456") : QVariant()});
    // The operation reuses the receipt's id as its own, so one bind serves both columns.
    if (tef)
        exec(s, "INSERT INTO NORIX_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TIPO) VALUES (:1, :1, 'CRT')",
             {id});
}

// The three sales.
inline void vendas(server::Session& s)
{
    cupom(s, 7001, 7001, kChaveConsumidor, "00000000000", {}, {}, {}, 4.5);
    item(s, 7001, {70011, 1, "1001", "Refrigerante cola 2L", "000", 2, 8.75, 17.5, 18, 3.15});
    item(s, 7001, {70012, 2, "1002", "Cerveja lata 350ml", "060", 6, 4.0, 0, 0, 0, 5405});
    recebimento(s, 70011, 7001, 1, 37.0, "M");

    // Customer 50 is shared by coupons 7002 and 7003; the CPF is not in this row but passed to
    // each coupon.
    exec(s, "INSERT INTO NORIX_PDV.CLIENTE (ID_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, ENDERECO, NUMERO, BAIRRO, CEP, UF, "
            "TELEFONE, INSCRICAO_ESTADUAL) VALUES (50, 'Maria da Silva', 'F', 'Rua das Flores', '', 'Zona 7', "
            "'87013-000', 'PR', '(44) 99988-7766', 'ISENTO')");
    cupom(s, 7002, 7002, kChaveCliente, "12345678909", 50, {}, {}, {}, "maria@exemplo.com.br");
    // 25.90 less the 1.90 discount leaves 24.00, which the two receipts below cover as 14.00 +
    // 10.00. Change one of these amounts and the others must follow.
    item(s, 7002, {70021, 1, "2001", "Café torrado 500g", "000", 1, 25.9, 25.9, 18, 4.66, 5102, 1.9});
    recebimento(s, 70021, 7002, 2, 14.0, "T", true);
    recebimento(s, 70022, 7002, 3, 10.0, {});

    exec(s, "INSERT INTO NORIX_PDV.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CNPJ_INTERMEDIADOR, "
            "IDENTIFICACAO_PERFIL, UTILIZA_INTERMEDIADOR) VALUES (77, 'Marketplace', '99888777000166', 'loja-norix', 1)");
    exec(s, "INSERT INTO NORIX_PDV.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, CNPJ_PROPRIEDADE, ENDERECO, NUMERO, BAIRRO, "
            "CEP, UF, TELEFONE) VALUES (9, '55.666.777/0001-88', 'Estrada do Campo, km 4', NULL, 'Zona Rural', "
            "'87300-000', 'PR', '(44) 3525-0000')");
    cupom(s, 7003, 7003, kChaveFazenda, "98765432100", 50, 9, 77);
    // ICMS is 12% of 389.90, 46.788 rounded to 46.79; the single receipt equals the item's value,
    // so no change is passed.
    item(s, 7003, {70031, 1, "3001", "Arame farpado 500m", "900", 1, 389.9, 389.9, 12, 46.79});
    recebimento(s, 70031, 7003, 1, 389.9, "M");
}

} // namespace nfce_fixture
