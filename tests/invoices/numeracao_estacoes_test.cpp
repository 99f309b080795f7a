// Two workstations on one database file save an invoice of one series at once, under each way the
// invoice is numbered: the other station has taken the number this one was proposed and is still
// saving it when this one saves.
#include <QTemporaryDir>
#include <latch>
#include <thread>

#include "tests/invoices/nota_nova_fixture.h"

namespace {

class NumeracaoEstacoes : public notatest::NotaNovaDemoTest {
protected:
    std::unique_ptr<server::Session> abreBanco() override { return server::Session::openFile(arquivo()); }
    QString arquivo() const { return pasta.filePath(QStringLiteral("estacoes.db")); }

    // The other station saves an invoice with `numero`: it holds the invoice tables, as a save
    // does, until this station's save has started; then it commits.
    std::thread outraEstacaoGrava(const QVariant& numero, const QString& especie, const QString& serie, std::latch& pronta)
    {
        return std::thread([this, numero, especie, serie, &pronta] {
            auto outra = server::Session::openFile(arquivo());
            outra->execute(QStringLiteral("LOCK TABLE NORIX_MAT.NOTA_SAIDA, NORIX_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE"));
            outra->execute(QStringLiteral(
                               "INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, "
                               "SERIE, ORIGEM, DATA_EMISSAO, DATA_SAIDA, TOTAL_PRODUTOS, VALOR_TOTAL, CODIGO_INDICE, "
                               "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE) "
                               "VALUES (NORIX_MAT.SQ_NOTA_SAIDA.NEXTVAL, 1, :1, :2, :3, 'M', TRUNC(SYSDATE), TRUNC(SYSDATE), "
                               "0, 0, 1, 50, 101)"),
                           {numero, especie, serie});
            pronta.count_down();
            // Long enough for this station's save to reach the lock while the other holds it; a
            // slower save finds the number already taken, which ends the same way.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            outra->commit();
        });
    }

    QTemporaryDir pasta;
};

TEST_F(NumeracaoEstacoes, TheSecondStationGetsTheNextNumberOrARefusalNamingIt)
{
    const struct {
        const char* modo;
        const char* parametros;
        int categoria;
        bool renumera;
    } casos[] = {
        {"NF-e in homologation, numbered by the company", "", 50, true},
        {"NF-e in production", "IDENTIFICACAO_AMBIENTE_NFE = 1, CONTROLA_NUMERACAO_NOTA = 0", 50, true},
        {"numbered by the company without NF-e", "UTILIZA_NFE = 0", 50, true},
        {"a document without fiscal validity", "", 68, true},
        {"a number the user may type", "UTILIZA_NFE = 0, CONTROLA_NUMERACAO_NOTA = 0", 50, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 1, IDENTIFICACAO_AMBIENTE_NFE = 2, CONTROLA_NUMERACAO_NOTA = 1 "
             "WHERE CODIGO_EMPRESA = 1");
        if (*c.parametros)
            exec(QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET %1 WHERE CODIGO_EMPRESA = 1").arg(QLatin1String(c.parametros)));
        commit();
        lista.reset();
        QVariant nota, proposto;
        QString especie, serie;
        novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
            cabecalho(d, c.categoria, 100);
            nota = d.MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA")->Value();
            proposto = d.MainTable->FieldByName("NOTA_SAIDA")->Value();
            especie = d.MainTable->FieldByName("ESPECIE")->AsString();
            serie = d.MainTable->FieldByName("SERIE")->AsString();
            std::latch pronta(1);
            std::thread outra = outraEstacaoGrava(proposto, especie, serie, pronta);
            pronta.wait();
            if (!c.renumera)
                user.expectMessage(QStringLiteral("O número %1 da espécie %2 e série %3 já foi utilizado em outra nota da "
                                                  "empresa! Por favor, verifique!")
                                       .arg(proposto.toString(), especie, serie));
            gui::click(*d.B_Grava);
            outra.join();
            if (!c.renumera) {
                EXPECT_FALSE(d.ModalEnded());
                user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
                gui::click(*d.B_Sair);
            }
        });
        const QList<QVariantList> numeros = rows(
            "SELECT NOTA_SAIDA, COUNT(*) FROM NORIX_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = 1 AND ESPECIE = :1 AND SERIE = :2 "
            "GROUP BY NOTA_SAIDA HAVING COUNT(*) > 1",
            {especie, serie});
        EXPECT_TRUE(numeros.isEmpty()) << "numbers taken twice: " << numeros.size();
        if (c.renumera)
            EXPECT_EQ(coluna(nota.toInt(), "NOTA_SAIDA").toLongLong(), proposto.toLongLong() + 1);
        else
            EXPECT_TRUE(coluna(nota.toInt(), "NOTA_SAIDA").isNull());
    }
    semErros();
}

} // namespace
