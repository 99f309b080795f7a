#pragma once
// The purchase-returns list on a fresh database with the shared connection "Data_Base": companies,
// their parameters and returns added row by row by each test.
#include <QCoreApplication>
#include <QDir>

#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "returns/U_Devolucao_Nota_Entrada.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace returnstest {

// Where the tests leave the pictures of the windows they show, to be looked at: a temporary
// folder, never the source tree.
inline QString foto(const QString& nome)
{
    const QString pasta = QDir::temp().filePath(QStringLiteral("norix_returns_pictures"));
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(nome);
}

class DevolucaoTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = abreBanco();
        database = support::attachDataBase(*session_);
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
        exec("INSERT INTO NORIX.CONFIG_NORIX (CODIGO_PAIS_EMPRESA) VALUES (1058)");
        exec("INSERT INTO NORIX_FIS.PAIS (ID_PAIS, CODIGO_PAIS) VALUES (1, 55)");
        exec("INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (1, 'Real')");
        exec("INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (1, 'Compras')");
        exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF) VALUES (500, 'Metalúrgica Rita', 'PR')");
        exec("INSERT INTO NORIX_MAT.MOTIVO_DEVOLUCAO_COMPRA (CODIGO_MOTIVO_DEVOLUCAO_COMPRA, DESCRICAO) VALUES (1, 'Avaria')");
        exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, OPERACAO) "
             "VALUES (40, 'Devolução de compra', 1, 'D')");
        empresa(1, "Comercial Exemplo");
        empresa(2, "Frigorífico Exemplo");
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        session_->commit();
    }
    void TearDown() override
    {
        lista.reset();
        F_Devolucao_Nota_Entrada = nullptr;
        ui::Application->OnException = nullptr;
        database.reset();
        gui::GuiTest::TearDown();
    }
    // The database the windows work on: a fresh one in memory unless a test needs a file.
    virtual std::unique_ptr<server::Session> abreBanco() { return support::freshDatabase(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { session_->execute(sql, binds); }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return session_->selectValue(sql, binds); }
    server::Session& session() { return *session_; }

    // A company with NF-e off, numbering free and financial settings that allow returns.
    void empresa(int codigo, const QString& nome)
    {
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, ID_PAIS) VALUES (:1, :2, 'PR', 1)",
             {codigo, nome});
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR, "
             "SERIE_DEVOLUCAO_ENTRADA, ESPECIE_DEVOLUCAO_ENTRADA, CONTROLA_NUMERACAO_NOTA) VALUES (:1, 0, 2, 2, '1', 'NF', 0)",
             {codigo});
        exec("INSERT INTO NORIX_MAT.PARAMETRO_MATERIAIS (ID_PARAMETRO_MATERIAIS, CODIGO_EMPRESA, "
             "ABATIMENTO_TITULO_DEVOLUCAO) VALUES (:1, :2, 1)",
             {codigo, codigo});
    }
    // A return with its outgoing invoice (status `situacao`, emitted `dias` days before the server
    // date) and, when `nfe` is set, the invoice's NF-e.
    void devolucao(int id, int empresa, const QString& situacao, int dias = 5, int nfe = 0)
    {
        if (nfe) {
            exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA) "
                 "VALUES (:1, 'A', 1, :2)", {nfe, empresa});
        }
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
             "ESPECIE, SERIE, SITUACAO, DATA_EMISSAO, VALOR_TOTAL, ORIGEM, CODIGO_INDICE) "
             "VALUES (:1, :2, :3, :4, 'NF', '1', :5, TRUNC(SYSDATE) - :6, 100, 'M', 1)",
             {1000 + id, empresa, nfe ? QVariant(nfe) : QVariant(), 500 + id, situacao, dias});
        exec("INSERT INTO NORIX_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, CODIGO_FORNECEDOR, NUMERO_NOTA_SAIDA, DATA_EMISSAO, "
             "SEQUENCIAL_NOTA_SAIDA, CODIGO_OBJETO_CUSTO, CODIGO_MOTIVO_DEVOLUCAO_COMPRA, SEQUENCIAL_CATEGORIA_PEDIDO, "
             "TIPO_DEVOLUCAO, DEVOLUCAO_FINANCEIRA_DEFAULT) "
             "VALUES (:1, 500, :2, TRUNC(SYSDATE) - :3, :4, 1, 1, 40, 'S', 'AT')",
             {id, 500 + id, dias, 1000 + id});
        session_->commit();
    }

    TF_Devolucao_Nota_Entrada& abreLista()
    {
        lista.reset(core::Create<TF_Devolucao_Nota_Entrada>(nullptr));
        F_Devolucao_Nota_Entrada = lista.get();
        lista->Show();
        QCoreApplication::processEvents();
        return *lista;
    }
    // The ids of the listed returns, in list order.
    QList<int> listados()
    {
        QList<int> out;
        db::TQuery* q = lista->Q_Devolucao;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->AsInteger();
        q->First();
        return out;
    }
    void posiciona(int id)
    {
        ASSERT_TRUE(lista->Q_Devolucao->Locate(QStringLiteral("ID_NOTA_DEVOLUCAO"), id));
    }

    core::Owned<db::TDatabase> database;
    core::Owned<TF_Devolucao_Nota_Entrada> lista;
    QStringList erros;

private:
    std::unique_ptr<server::Session> session_;
};

} // namespace returnstest
