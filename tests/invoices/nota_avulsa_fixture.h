/*
 * Builds the state each invoice window test starts from and takes it down again in reverse. The
 * base fixture opens a session, attaches it for the windows, collects error texts, creates the
 * search dialogs, lets the derived class insert its rows and then sets company 1. The derived
 * fixture supplies those rows, adds invoices on request and opens the list, through which the
 * detail window is reached. Helpers and windows work on the same session, so a test prepares rows,
 * drives a window and reads the result back with SQL. The list has to go before the database it
 * reads.
 */
#pragma once
// The stand-alone invoice windows on a fresh database with the shared connection "Data_Base": two
// companies, a category of each kind, active, inactive and blocked customers and carriers, and
// invoices added row by row by each test.
#include <QCoreApplication>
#include <QDir>
#include <functional>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace notatest {

// Where the tests leave the pictures of the windows they show, to be looked at.
inline QString foto(const QString& nome)
{
    // The folder is fixed and mkpath also succeeds when it already exists, so later runs use the
    // same path for a picture of the same name.
    const QString pasta = QDir::temp().filePath(QStringLiteral("norix_invoice_pictures"));
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(nome);
}

// Order categories of the fixture, one of each kind a stand-alone invoice meets.
enum Categoria {
    // The values are the keys in CATEGORIA_PEDIDO. Some SQL texts repeat them as literals, such as
    // 10 in nota() and 17, 18 and 19 in preenche(), so a renumbering must change both places.
    Venda = 10,
    Remessa = 11,
    Complemento = 12,
    Cupom = 13,
    Exportacao = 14,
    TransferenciaIcms = 15,
    ForaDoSistema = 16,
    Inativa = 17,
    SemNotaAvulsa = 18,
    SoEmpresa2 = 19,
    ProdutorRural = 20,
    Servico = 21,
    SerieEspecifica = 22,
    SemValidadeFiscal = 23,
    InformaOS = 24,
    ReferenciaNFe = 25,
    ComplementoECupom = 26,
};

// A fresh database attached as "Data_Base", the search dialogs, and the error window's texts
// collected in `erros`; `preenche` puts the rows in before the session's company is set.
class JanelasTest : public gui::GuiTest {
protected:
    // The order matters: the session must exist before it is attached, and preenche() needs the
    // session to insert through. Calling preenche() and abreBanco() here and not in a constructor
    // lets the overrides of derived classes run.
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = abreBanco();
        database = support::attachDataBase(*session_);
        // An exception that arrives here only adds a text to erros and fails nothing by itself, so
        // a test that must run without errors has to check that erros is empty. The cast gives
        // null for exceptions of other types, whose what() is then read as UTF-8.
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal2);
        preenche();
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        // The preenche() below does not commit, so its rows are committed here together with the
        // company setting.
        session_->commit();
    }
    void TearDown() override
    {
        // The dialogs are global pointers; setting them to null keeps the next test from meeting a
        // pointer to a freed form.
        core::FreeAndNil(F_PesquisaGlobal);
        core::FreeAndNil(F_PesquisaGlobal2);
        // The handler captured this fixture, so it must not stay installed once the fixture is
        // gone.
        ui::Application->OnException = nullptr;
        // Released by hand because session_ is declared after database and C++ would therefore
        // destroy the session first, while the database attached to it still existed.
        database.reset();
        gui::GuiTest::TearDown();
    }
    virtual void preenche() = 0;
    // The database the windows work on: a fresh one in memory unless a test needs a file.
    virtual std::unique_ptr<server::Session> abreBanco() { return support::freshDatabase(); }
    // The first value of binds fills :1, the second :2, and a number may recur in the SQL: ":1,
    // :1" takes a single value. It does not commit; callers do that with commit().
    void exec(const QString& sql, const QVariantList& binds = {}) { session_->execute(sql, binds); }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return session_->selectValue(sql, binds); }
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {})
    {
        return support::rowsOf(*session_, sql, binds);
    }
    server::Session& session() { return *session_; }
    void commit() { session_->commit(); }

    core::Owned<db::TDatabase> database;
    QStringList erros;

private:
    std::unique_ptr<server::Session> session_;
};

// Holds one list at a time: lista owns it and the global F_Nota_Avulsa points to the same object,
// so the two have to change together.
class NotaAvulsaTest : public JanelasTest {
protected:
    void TearDown() override
    {
        // The list goes while the database is still attached, and the global is cleared because it
        // would otherwise point to the freed list.
        lista.reset();
        F_Nota_Avulsa = nullptr;
        JanelasTest::TearDown();
    }
    void preenche() override
    {
        exec("INSERT INTO NORIX.CONFIG_NORIX (CODIGO_PAIS_EMPRESA, MOEDA_NACIONAL) VALUES (1058, 1)");
        // Both companies refer to this country through ID_PAIS = 1; a test that needs a company
        // abroad inserts another country and points the company to it.
        exec("INSERT INTO NORIX_FIS.PAIS (ID_PAIS, CODIGO_PAIS) VALUES (1, 55)");
        exec("INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (1, 'Real')");
        exec("INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (2, 'Dólar')");
        exec("INSERT INTO NORIX_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, VALIDA_CFOP) "
             "VALUES (1, '55', 'Nota Fiscal Eletrônica', 1)");
        exec("INSERT INTO NORIX_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (0, 'Emitente')");
        exec("INSERT INTO NORIX_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (1, 'Destinatário')");
        exec("INSERT INTO NORIX_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (5, 'Próprio remetente')");
        exec("INSERT INTO NORIX_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (9, 'Sem frete')");
        empresa(1, "Comercial Exemplo", "COM");
        empresa(2, "Frigorífico Exemplo", "FRIG");
        // Whether a customer or carrier is active is held here and not in its own row: 901 and 911
        // are the inactive ones, and the CLIENTE and TRANSPORTADORA rows below link to these by
        // ID_ENTIDADE.
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (900, 'Atacado Paranaense', 1)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (901, 'Mercado Fechado', 0)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (902, 'Devedor Bloqueado', 1)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (910, 'Transportes Rodovia', 1)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (911, 'Transportes Parados', 0)");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, ID_ENTIDADE) "
             "VALUES (100, 'Atacado Paranaense Ltda', 'PR', 900)");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, ID_ENTIDADE) "
             "VALUES (101, 'Mercado Fechado Ltda', 'SP', 901)");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, ID_ENTIDADE) "
             "VALUES (102, 'Devedor Bloqueado Ltda', 'SC', 902)");
        // Customer 102 has an active entity, so this row alone sets it apart as blocked.
        exec("INSERT INTO NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO_CLIENTE, CODIGO_CLIENTE, DATA, TIPO) "
             "VALUES (1, 102, TRUNC(SYSDATE) - 10, 'B')");
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) "
             "VALUES (1, 'Transportes Rodovia Ltda', 910)");
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) "
             "VALUES (2, 'Transportes Parados Ltda', 911)");
        // Key 70 and code 30 differ on purpose of use: a check that mixes up the two columns
        // cannot pass by chance.
        exec("INSERT INTO NORIX_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_CONDICAO_PAGAMENTO, "
             "DESCRICAO) VALUES (70, 30, '30 dias')");
        exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (3, 'Boleto', 'CO')");
        exec("INSERT INTO NORIX_VEN.PORTO (SEQUENCIAL_PORTO, DESCRICAO) VALUES (1, 'Porto de Paranaguá')");
        exec("INSERT INTO NORIX_MAT.CODIGO_ATIVIDADE (CODIGO, DESCRICAO) VALUES ('1401', 'Manutenção de máquinas')");
        // The two texts of a row are matching SQL lists: colunas names the extra columns and
        // valores gives their literals in the same order and number, as in SerieEspecifica with
        // three of each. A column already in the INSERT below must not be named again.
        const struct {
            int codigo;
            const char* descricao;
            const char* colunas;
            const char* valores;
        } categorias[] = {
            {Venda, "Venda de mercadoria", "OPERACAO", "'V'"},
            {Remessa, "Remessa para conserto", "OPERACAO", "'O'"},
            {Complemento, "Complemento de preço", "NOTA_COMPLEMENTO", "1"},
            {Cupom, "Nota de cupom fiscal", "CUPOM_FISCAL_REFERENCIADO", "1"},
            {Exportacao, "Exportação", "SUB_OPERACAO", "'EXP'"},
            {TransferenciaIcms, "Transferência de crédito de ICMS", "NOTA_TRANSFERENCIA_ICMS", "1"},
            {ForaDoSistema, "Emitida em outro emissor", "NFE_TRANSMITIDA_FORA_SISTEMA", "1"},
            {SoEmpresa2, "Só da empresa 2", "OPERACAO", "'V'"},
            {ProdutorRural, "Produtor rural", "NFE_PRODUTOR_RURAL", "1"},
            {Servico, "Serviço", "NOTA_SERVICO_ELETRONICA", "1"},
            {SerieEspecifica, "Série própria", "UTILIZA_SERIE_ESPECIFICA, SERIE_ESPECIFICA, ESPECIE_ESPECIFICA",
             "1, '7', 'NFE'"},
            {SemValidadeFiscal, "Romaneio sem validade", "GERA_DOC_SEM_VALIDADE_FISCAL, ESPECIE, SERIE", "1, 'RP', 'U'"},
            {InformaOS, "Serviço de terceiros", "INFORMAR_OS_TERCEIRO", "1"},
            {ReferenciaNFe, "Devolução com NF-e", "INFORMAR_REF_NFE", "1"},
            {ComplementoECupom, "Complemento de cupom", "NOTA_COMPLEMENTO, CUPOM_FISCAL_REFERENCIADO", "1, 1"},
        };
        // Column names cannot be bound, so %1 and %2 are pasted into the SQL while the key and
        // description are bound. Remessa, for example, ends its column list with OPERACAO and its
        // values with 'O'.
        for (const auto& c : categorias)
            exec(QStringLiteral("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, "
                                "PERMITE_NOTA_AVULSA, PERMISSAO_EMPRESA, ID_MODELO_DOCUMENTO_EFD, %1) "
                                "VALUES (:1, :2, 1, 1, 0, 1, %2)")
                     .arg(QLatin1String(c.colunas), QLatin1String(c.valores)),
                 {c.codigo, QString::fromUtf8(c.descricao)});
        // Fills in the categories whose row above left OPERACAO out: Complemento becomes 'V' while
        // Remessa keeps 'O'. Categories 17 and 18 are inserted afterwards, so this does not reach
        // them.
        exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET OPERACAO = 'V' WHERE OPERACAO IS NULL");
        exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, PERMITE_NOTA_AVULSA, "
             "PERMISSAO_EMPRESA) VALUES (17, 'Categoria inativa', 0, 1, 0)");
        exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, PERMITE_NOTA_AVULSA, "
             "PERMISSAO_EMPRESA) VALUES (18, 'Só pedidos', 1, 0, 0)");
        // The loop gave its categories PERMISSAO_EMPRESA 0; category 19 is raised to 1 and the
        // next row ties it to company 2.
        exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET PERMISSAO_EMPRESA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 19");
        exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO_EMPRESA (SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_EMPRESA) VALUES (19, 2)");
    }

    // A company with NF-e off, numbering free, species "NF" series "1"; its other series are those of
    // service invoices ("5") and of a rural producer's NF-e ("920").
    void empresa(int codigo, const QString& nome, const QString& ramo)
    {
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, UF, ID_PAIS) "
             "VALUES (:1, :2, :3, 'PR', 1)",
             {codigo, nome, ramo});
        // The list already knows the NF-e settings once created, so a test that wants other values
        // updates this row before it opens the list.
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR, "
             "ESPECIE, SERIE, ESPECIE_NFSE, SERIE_NFSE, ESPECIE_NFE_SAI_PRODUTOR_RURAL, SERIE_NFE_SAI_PRODUTOR_RURAL, "
             "CONTROLA_NUMERACAO_NOTA, UTILIZA_SELO_FISCAL) VALUES (:1, 0, 2, 2, 'NF', '1', 'NFS', '5', 'NFP', '920', 0, 0)",
             {codigo});
    }

    // An open stand-alone invoice `sequencial` of company 1, category "Venda", customer 100, number
    // `sequencial` - 1000, series "1", total 100, issued yesterday; `mais` sets other columns.
    void nota(int sequencial, const QString& mais = {}, const QVariantList& binds = {})
    {
        // Invoice 2001 gets number 1001. SITUACAO is not set here, so a test that needs a given
        // situation passes it in mais.
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, "
             "DATA_EMISSAO, DATA_SAIDA, TOTAL_PRODUTOS, VALOR_TOTAL, CODIGO_INDICE, SEQUENCIAL_CATEGORIA_PEDIDO, "
             "CODIGO_CLIENTE, TIPO_FRETE, FINALIDADE_EMISSAO, NOTA_MANUAL, ORIGEM) "
             "VALUES (:1, 1, :2, 'NF', '1', TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) - 1, 100, 100, 1, 10, 100, 'C', '1', 0, 'M')",
             {sequencial, sequencial - 1000});
        // With mais "SITUACAO = 'G'" and key 2003 this sets the situation of that one invoice. The
        // key is pasted in and not bound, which leaves :1 onwards free for the binds of mais.
        // Since the second arg() also searches the pasted text, mais must not hold a percent sign
        // followed by a digit. An empty mais would leave SET without a column, hence the test.
        if (!mais.isEmpty())
            exec(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET %1 WHERE SEQUENCIAL_NOTA_SAIDA = %2")
                     .arg(mais)
                     .arg(sequencial),
                 binds);
        commit();
    }
    QVariant coluna(int sequencial, const char* nome)
    {
        // Reads the table through the session and not the window's dataset, so it shows what was
        // written. The column name is pasted in because it cannot be bound.
        return value(QStringLiteral("SELECT %1 FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1")
                         .arg(QLatin1String(nome)),
                     {sequencial});
    }

    // The list as another window opens it: created without being shown.
    TF_Nota_Avulsa& listaOculta()
    {
        // The new list is created before the one held so far is replaced. References returned by
        // earlier calls must not be used afterwards.
        lista.reset(core::Create<TF_Nota_Avulsa>(nullptr));
        F_Nota_Avulsa = lista.get();
        return *lista;
    }
    // The list shown, as its own window.
    TF_Nota_Avulsa& listaAberta()
    {
        listaOculta();
        lista->Show();
        // Handles the events that Show() left queued, so the test meets a window that has settled.
        QCoreApplication::processEvents();
        return *lista;
    }
    // Opens invoice `sequencial` in the detail window through the list's change button, as the
    // returns window does; `age` acts as the user and closes the window or leaves it with Sair.
    void abre(int sequencial, const std::function<void(TF_Nota_Avulsa_Detalhe&)>& age, int empresa = 1)
    {
        // A list the test has already opened is kept, along with its state; otherwise a hidden one
        // is enough.
        if (!lista)
            listaOculta();
        // A failed ASSERT leaves only this function, so the calling test carries on without age
        // having run.
        ASSERT_TRUE(lista->AbreNota(sequencial, empresa));
        bool aberta = false;
        // Registered before the click, because the modal window runs inside Click() and the
        // handler has to be waiting by then. The flag catches a window that never opened, when the
        // checks in age would be skipped without a failure.
        user.onModal("TF_Nota_Avulsa_Detalhe", [&](ui::TForm& f) {
            aberta = true;
            age(static_cast<TF_Nota_Avulsa_Detalhe&>(f));
            return ui::mrCancel;
        });
        lista->B_Altera->Click();
        EXPECT_TRUE(aberta);
    }
    // Shows a tab as a click on it does.
    static void aba(TF_Nota_Avulsa_Detalhe& d, ui::TTabSheet* tab) { d.PageControl1->ClickTab(tab); }
    // The user's rights on the screens: 1 takes the right away.
    void direitos(int insere, int altera, int exclui)
    {
        // Deleting first leaves one row for the user however often this is called. For example,
        // direitos(0, 1, 1) leaves inserting allowed and takes away changing and deleting.
        exec("DELETE FROM NORIX.USUARIO_PERMISSAO WHERE USUARIO = USER");
        exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (USER, :1, :2, :3)",
             {insere, altera, exclui});
        commit();
    }

    core::Owned<TF_Nota_Avulsa> lista;
};

} // namespace notatest
