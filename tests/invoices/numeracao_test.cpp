// Species, series and number of an invoice from its order category, through a new invoice whose
// category is typed and which is then saved: every branch of the numbering, the number that ends
// in six zeros, and the number proposal of the species and series edits.
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

class Numeracao : public NotaAvulsaTest {
protected:
    // A new invoice of category `categoria` for customer 100, saved; its species, series and
    // number as stored.
    QVariantList novaNota(int categoria)
    {
        auto& l = lista ? *lista : listaAberta();
        user.onModal("TF_Nota_Avulsa_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<TF_Nota_Avulsa_Detalhe&>(f);
            gui::typeAndLeave(*d.DBEdit17, QString::number(categoria));
            gui::typeAndLeave(*d.DBEdit1, QStringLiteral("100"));
            gui::click(*d.B_Grava);
            return ui::mrNone;
        });
        gui::click(*l.B_Novo);
        const auto linhas = rows("SELECT ESPECIE, SERIE, NOTA_SAIDA, SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA "
                                 "WHERE SEQUENCIAL_NOTA_SAIDA = (SELECT MAX(SEQUENCIAL_NOTA_SAIDA) FROM NORIX_MAT.NOTA_SAIDA "
                                 "WHERE SEQUENCIAL_NOTA_SAIDA < 3000)");
        return linhas.isEmpty() ? QVariantList() : linhas.first();
    }
    void parametros(const QString& atribuicoes)
    {
        exec(QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET %1 WHERE CODIGO_EMPRESA = 1").arg(atribuicoes));
        commit();
    }
    // An invoice already numbered by the company (any origin), or an incoming one it issued.
    void numerada(int sequencial, const char* especie, const char* serie, int numero)
    {
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ESPECIE, SERIE, NOTA_SAIDA) "
             "VALUES (:1, 1, :2, :3, :4)",
             {sequencial, QString::fromLatin1(especie), QString::fromLatin1(serie), numero});
    }
    void entrada(int sequencial, const char* origem, const char* especie, const char* serie, int numero)
    {
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ORIGEM, ESPECIE, SERIE, "
             "NOTA_ENTRADA) VALUES (:1, 1, :2, :3, :4, :5)",
             {sequencial, QString::fromLatin1(origem), QString::fromLatin1(especie), QString::fromLatin1(serie), numero});
    }
};

// The next number over both invoice tables never ends in six zeros.
TEST_F(Numeracao, ANumberEndingInSixZerosIsSkipped)
{
    auto& l = listaOculta();
    const struct {
        int maior;
        double proximo;
    } casos[] = {{999998, 999999}, {999999, 1000001}, {1099999, 1100000}, {1999999, 2000001}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.maior);
        exec("DELETE FROM NORIX_MAT.NOTA_ENTRADA");
        entrada(1, "D", "NF", "1", c.maior);
        commit();
        EXPECT_EQ(l.ProximoNumero(1, QStringLiteral("nf"), QStringLiteral("1")), c.proximo);
    }
}

TEST_F(Numeracao, EachBranchGivesItsSpeciesSeriesAndNumber)
{
    struct Caso {
        const char* nome;
        QString parametros;
        QString configuracao;
        int categoria;
        QVariantList esperado;   // species, series, number; a number of -1 is the invoice's key
    } casos[] = {
        {"category's specific series", {}, {}, SerieEspecifica, {"NFE", "7", 41}},
        {"NF-e", "UTILIZA_NFE = 1", {}, Venda, {"NF", "1", 1501}},
        {"NF-e of a rural producer", "UTILIZA_NFE = 1", {}, ProdutorRural, {"NFP", "920", 13}},
        {"NF-e of a service", "UTILIZA_NFE = 1", {}, Servico, {"NFS", "5", 9}},
        {"number is the key", {}, "CALCULO_FATURAMENTO = 'METODO_A'", Venda, {"NF", {}, -1}},
        {"controlled numbering", "CONTROLA_NUMERACAO_NOTA = 1", "CALCULO_FATURAMENTO = 'METODO_B'", Venda,
         {"NF", "1", 61}},
        {"free numbering", {}, {}, Venda, {"NF", "1", 61}},
        {"free numbering, any series", {}, "CALCULO_FATURAMENTO = 'METODO_B'", Venda, {"NF", {}, 201}},
        {"without fiscal validity", {}, {}, SemValidadeFiscal, {"RP", "U", 4}},
    };
    numerada(3001, "NFE", "7", 40);
    numerada(3002, "NFE", "3", 1500);
    numerada(3003, "NFP", "920", 12);
    numerada(3004, "NFS", "5", 8);
    numerada(3005, "NF", "1", 55);
    numerada(3006, "NF", "2", 200);
    numerada(3007, "RP", "U", 3);
    entrada(1, "D", "NF", "1", 60);
    entrada(2, "E", "NF", "1", 90);
    commit();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA < 3000");
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0, CONTROLA_NUMERACAO_NOTA = 0 WHERE CODIGO_EMPRESA = 1");
        exec("UPDATE NORIX.CONFIG_NORIX SET CALCULO_FATURAMENTO = NULL");
        if (!c.parametros.isEmpty())
            parametros(c.parametros);
        if (!c.configuracao.isEmpty())
            exec(QStringLiteral("UPDATE NORIX.CONFIG_NORIX SET %1").arg(c.configuracao));
        commit();
        lista.reset();
        const QVariantList nota = novaNota(c.categoria);
        ASSERT_EQ(nota.size(), 4);
        EXPECT_EQ(nota[0].toString(), c.esperado[0].toString());
        EXPECT_EQ(nota[1].toString(), c.esperado[1].toString());
        EXPECT_EQ(nota[2].toInt(), c.esperado[2].toInt() == -1 ? nota[3].toInt() : c.esperado[2].toInt());
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Without a series in the sales parameters the category is refused, and no invoice is made.
TEST_F(Numeracao, AMissingSeriesInTheParametersStopsTheCategory)
{
    parametros(QStringLiteral("SERIE = NULL"));
    auto& l = listaAberta();
    user.onModal("TF_Nota_Avulsa_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Nota_Avulsa_Detalhe&>(f);
        user.expectMessage("É necessário informar a Série no Cadastro de Parâmetros de Vendas, na aba Faturamento, para "
                           "a empresa 1.")
            .withType(ui::mtError);
        gui::typeAndLeave(*d.DBEdit17, QString::number(Venda));
        EXPECT_EQ(d.ActiveControl(), d.DBEdit17);
        EXPECT_EQ(d.MainTable->FieldByName("ESPECIE")->AsString(), "NF");
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
        return ui::mrNone;
    });
    gui::click(*l.B_Novo);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA").toInt(), 0);
}

// A category left unchanged keeps the number; another renumbers the invoice, and a new number
// taken by another invoice meanwhile is refused by the save.
TEST_F(Numeracao, AnUnchangedCategoryKeepsTheNumberAndASecondNumberIsRefused)
{
    nota(2001);
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET NOTA_SAIDA = NULL WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    nota(2002);   // number 1002, series 1
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        gui::focus(*d.DBEdit17);
        gui::leave(*d.DBEdit17);
        EXPECT_TRUE(d.MainTable->FieldByName("NOTA_SAIDA")->IsNull());
        gui::typeAndLeave(*d.DBEdit17, QString::number(Remessa));
        EXPECT_EQ(d.MainTable->FieldByName("NOTA_SAIDA")->AsInteger(), 1003);
        // Another workstation takes 1003 before this invoice is saved.
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET NOTA_SAIDA = 1003 WHERE SEQUENCIAL_NOTA_SAIDA = 2002");
        commit();
        user.expectMessage("O número 1003 da espécie NF e série 1 já foi utilizado em outra nota da empresa! Por favor, "
                           "verifique!")
            .withType(ui::mtError);
        gui::click(*d.B_Grava);
        EXPECT_FALSE(d.ModalEnded());
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(coluna(2001, "NOTA_SAIDA").isNull());
}

// With the numbering controlled by the company, leaving species or series proposes the next
// number of the pair, and the opened pair gets its own number back.
TEST_F(Numeracao, LeavingSpeciesOrSeriesProposesTheNumber)
{
    parametros(QStringLiteral("CONTROLA_NUMERACAO_NOTA = 1"));
    nota(2001, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 16"));
    numerada(3001, "NF", "2", 999999);
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_FALSE(d.DBEdit5->Enabled());
        // A category that transmits its NF-e outside the system frees number, species and series.
        gui::focus(*d.DBEdit17);
        gui::leave(*d.DBEdit17);
        ASSERT_TRUE(d.DBEdit5->Enabled());
        gui::typeAndLeave(*d.DBEdit5, QStringLiteral("2"));
        EXPECT_EQ(d.MainTable->FieldByName("NOTA_SAIDA")->AsInteger(), 1000001);
        gui::typeAndLeave(*d.DBEdit5, QStringLiteral("1"));
        EXPECT_EQ(d.MainTable->FieldByName("NOTA_SAIDA")->AsInteger(), 1001);
        gui::click(*d.B_Sair);
    });
}

} // namespace
