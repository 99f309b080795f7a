/*
 * Gives boleto tests a freshly seeded database and one issue window to run against it. The helpers
 * write through a single session, and the window works on the database object attached to that
 * session. `exec` and `banco` leave their rows uncommitted, while `titulo` and `armazenado`
 * commit, so a test that changes rows with `exec` commits before it runs. `gera` puts the keys in
 * the global clause list, then starts the run on the window that `janela` creates on first use.
 * That window lives until `TearDown`, so the fields a test sets on it carry over to its later
 * runs.
 */
#pragma once
// A database with what a boleto run reads: a company, a customer, banks 237 and 341 with an
// agency and a default account each, a collection species with its wallet, and receivable
// titles added by the tests; the issue window runs on it as the receivables screens run it.
#include <QDir>
#include <QFileInfo>

#include "boletos/U_EdocImpressaoBoleto.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace emissao {

class EmissaoTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF) "
             "VALUES (1, 'Comércio Exemplo Ltda', '12.345.678/0001-95', 'Rua XV de Novembro', '100', 'Centro', '80020310', "
             "'Curitiba', 'PR')");
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (1, 'Londrina', 'PR')");
        // The customer row names no city, so "Londrina" on a boleto comes through this CEP, stored
        // without the hyphen that the customer's CEP has.
        exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('86010000', 1)");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, TIPO_PESSOA, ENDERECO, NUMERO, BAIRRO, CEP) "
             "VALUES (10, 'Mercado Boa Vista Ltda', '98.765.432/0001-10', 'J', 'Avenida Higienópolis', '55', 'Centro', '86010-000')");
        exec("INSERT INTO NORIX_FIN.CARTEIRA (CODIGO_CARTEIRA, CARTEIRA_IMPRESSAO, ESPECIE_BOLETO) VALUES (9, '09', 'DM')");
        // The 2% fine and the daily rate serve titles that have no fine of their own: 2% of 1000
        // prints as 20,00 and 0.033 as 0,03.
        exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, CODIGO_CARTEIRA, MULTA, "
             "PERCENTUAL_MORA_DIARIA) VALUES (1, 'Boleto', 'CO', 9, 2, 0.033)");
        banco(237, 20, "Banco 237");
        banco(341, 30, "Banco 341");
        session_->commit();
    }
    void TearDown() override
    {
        // The window goes before the base teardown and before the members below are destroyed,
        // since it works on the attached database.
        core::FreeAndNil(janela_);
        gui::GuiTest::TearDown();
    }

    // Bind values follow the order in which the placeholders appear in the statement.
    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {}) { return support::rowsOf(*session_, sql, binds); }
    // No row gives an invalid QVariant, not an error.
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return rows(sql, binds).value(0).value(0); }

    // A bank with its agency and default account `conta`, numbered by the bank itself.
    void banco(int codigo, int conta, const QString& nome)
    {
        // The counter holds the last number used, so the first boleto of a bank gets 1.
        exec("INSERT INTO NORIX_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO, "
             "CODIGO_EMPRESA_BANCO, DIGITO_EMPRESA_BANCO) VALUES (:B, :N, :C, 'B', 0, '123456', '7')",
             {codigo, nome, conta});
        // `conta` is the key of both the agency and the account, so two banks must not share it.
        exec("INSERT INTO NORIX_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) "
             "VALUES (:A, :B, '1234', '5')",
             {conta, codigo});
        exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO, NOME, SEQUENCIAL_AGENCIA, "
             "CODIGO_EMPRESA, CODIGO_CEDENTE, DIGITO_CEDENTE, ID_TIPO_CONTA) VALUES (:C, '12345', '6', :N, :A, 1, '123456', '7', '01')",
             {conta, nome, conta});
    }
    // An open receivable title of customer 10, company 1.
    void titulo(int chave, int banco, double valor, const QString& numero = QString())
    {
        // Fine, discount and account stay null, which makes the run take the bank's default
        // account. Bank 0 stores a null bank, and an empty number becomes the key plus "-1", such
        // as "501-1".
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
             "ID_ESPECIE_COBRANCA, CODIGO_BANCO, NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, DATA_EMISSAO, "
             "DATA_VENCIMENTO, VALOR, MORA_DIARIA) VALUES (:T, 1, 1, 1, :B, :N, 10, 3, TO_DATE('01/12/2026', 'DD/MM/YYYY'), "
             "TO_DATE('30/12/2026', 'DD/MM/YYYY'), :V, 0.5)",
             {chave, banco == 0 ? QVariant() : QVariant(banco), numero.isEmpty() ? QString::number(chave) + "-1" : numero, valor});
        session_->commit();
    }
    // A boleto stored for the title before the run.
    void armazenado(int chave, const QByteArray& pdf, const QString& nome, const QString& criacao = "01/12/2026 10:00:00")
    {
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
             "BOLETO_IMPRESSO, DATA_CRIACAO, ORIGEM) VALUES (NORIX_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :T, :N, :P, "
             "TO_DATE(:D, 'DD/MM/YYYY HH24:MI:SS'), 'M')",
             {chave, nome, pdf, criacao});
        session_->commit();
    }
    void chaves(const QList<int>& titulos)
    {
        // The list is global, so it is emptied first; no titles leaves it empty, which is the "no
        // boletos" case.
        U_NORIX::LimpaClausulaIn(10);
        for (int t : titulos)
            U_NORIX::InsereClausulaIn(10, double(t));
    }
    TF_eDocImpressaoBoleto& janela()
    {
        if (!janela_)
            janela_ = core::Create<TF_eDocImpressaoBoleto>(ui::Application.operator->());
        return *janela_;
    }
    // A run as the boleto print window's show button makes it: new boletos, the merged file opened.
    bool gera(const QList<int>& titulos, int opcaoValor = 0, bool regerar = true,
              core::TDateTime base = core::TDateTime::fromDate(2026, 12, 20))
    {
        chaves(titulos);
        // Other window fields, such as Faturamento, keep what the test gave them.
        janela().Imprimir = 0;
        return janela().GerarBoleto("M", "V", opcaoValor, base, "Pedido do cliente", regerar, false, false);
    }
    QString pasta() { return janela().PastaArquivos(); }

    // Declared before `database_`, so it is destroyed after the object attached to it.
    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    TF_eDocImpressaoBoleto* janela_ = nullptr;
};

} // namespace emissao
